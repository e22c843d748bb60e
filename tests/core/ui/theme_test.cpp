// The colour presets, the settings holder and the theme built from the chosen colour.
#include "core/theme/app_settings.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_color_presets.h"
#include "core/theme/tonal_palette.h"
#include "platform_fakes/fake_system.h"
#include "test_registry.h"

#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// Writes each save into a list the test owns, because the notifier takes the repository itself
// over through a unique_ptr. Only a reference is kept, so the list must outlive the notifier.
class CountingRepository final : public SettingsRepository
{
public:
    explicit CountingRepository(QList<AppSettings> &saved)
        : m_saved(saved)
    { }
    // The body awaits nothing, so a save has no point at which it could stay pending; the test
    // relies on this when it asks for isReady() straight after a change.
    merrow::Task<bool> saveSettings(AppSettings settings) override
    {
        m_saved.append(settings);
        co_return true;
    }

private:
    QList<AppSettings> &m_saved;
};

// Hues are angles, so the shorter way round the circle counts: 350 and 10 differ by 340, and the
// smaller of 340 and 20 gives 20. The result lies between 0 and 180.
double hueDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

} // namespace

// Each test builds its own notifier, theme or scheme, so the order in which they run does not
// matter. A slot ending in _data fills the table for the slot of the same name, which Qt Test then
// runs once per row.
class ThemeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void presets_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<uint>("color");
        QTest::newRow("orange") << u"orange"_s << 0xFFEF6C00u;
        QTest::newRow("blue") << u"blue"_s << 0xFF1565C0u;
        QTest::newRow("teal") << u"teal"_s << 0xFF00897Bu;
        QTest::newRow("purple") << u"purple"_s << 0xFF6A1B9Au;
        QTest::newRow("red") << u"red"_s << 0xFFC62828u;
        QTest::newRow("green") << u"green"_s << 0xFF2E7D32u;
        // The last three rows expect orange's colour: an id is matched exactly, case included, and
        // one that matches no preset falls back instead of failing.
        QTest::newRow("unknown id") << u"pink"_s << 0xFFEF6C00u;
        QTest::newRow("case matters") << u"Blue"_s << 0xFFEF6C00u;
        QTest::newRow("empty") << QString() << 0xFFEF6C00u;
    }
    void presets()
    {
        QFETCH(QString, id);
        QFETCH(uint, color);
        // The top byte of a QRgb is its alpha, so the FF that starts each expected value makes
        // full opacity part of the check.
        QCOMPARE(ThemeColorPresets::colorOf(id), QRgb(color));
    }

    void presets_inPickerOrderWithNames()
    {
        QStringList ids;
        QStringList names;
        for (const ThemeColorPreset &p : ThemeColorPresets::presets()) {
            ids.append(p.id);
            names.append(p.name);
        }
        // Whole lists are compared, so a preset that is added, dropped or moved fails here until
        // both lists are brought into line.
        QCOMPARE(ids, (QStringList{u"orange"_s, u"blue"_s, u"teal"_s, u"purple"_s, u"red"_s, u"green"_s}));
        QCOMPARE(names, (QStringList{u"暖橙"_s, u"商务蓝"_s, u"青碧"_s, u"雅紫"_s, u"中国红"_s, u"森绿"_s}));
    }

    void version_isFixed()
    {
        // Both texts are pinned as literals, so a new version number or display name has to be
        // entered here as well.
        QCOMPARE(readAppVersion(), u"1.0.3"_s);
        QCOMPARE(appDisplayName(), u"Vazzik辅助收银"_s);
    }

    void setThemeColorId_publishesAndSavesOnlyAChange()
    {
        // Declared before the notifier so that it is destroyed after it; the repository inside the
        // notifier refers to this list.
        QList<AppSettings> saved;
        SettingsNotifier settings(std::make_unique<CountingRepository>(saved));
        QCOMPARE(settings.state().themeColorId, u"orange"_s);
        QSignalSpy changed(&settings, &SettingsNotifier::changed);
        QVERIFY(settings.setThemeColorId(u"blue"_s).isReady());
        QCOMPARE(settings.state().themeColorId, u"blue"_s);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().themeColorId, u"blue"_s);
        // Choosing the current colour again still finishes at once but changes nothing: the signal
        // count and the number of saves both stay at 1.
        QVERIFY(settings.setThemeColorId(u"blue"_s).isReady());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(saved.size(), 1);
        // An unknown id is kept as given; the theme shows orange for it.
        QVERIFY(settings.setThemeColorId(u"pink"_s).isReady());
        QCOMPARE(settings.state().themeColorId, u"pink"_s);
    }

    void theme_followsTheChosenPreset()
    {
        SettingsNotifier settings;
        AppTheme theme(&settings);
        QCOMPARE(theme.seed(), QColor::fromRgba(0xFFEF6C00));
        // The primary is worked out from the seed rather than equal to it, so the test remembers
        // orange's and later asks only that blue's differs.
        const QColor orangePrimary = theme.primary();
        QSignalSpy changed(&theme, &AppTheme::changed);
        QVERIFY(settings.setThemeColorId(u"blue"_s).isReady());
        // One change of the setting must reach the theme's users as one signal, not one for each
        // colour that moves.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(theme.themeColorId(), u"blue"_s);
        QCOMPARE(theme.seed(), QColor::fromRgba(0xFF1565C0));
        QVERIFY(theme.primary() != orangePrimary);
        // Fixed parts do not move with the colour.
        QCOMPARE(theme.pageBackground(), QColor(0xF5, 0xF5, 0xF5));
        // These are read by property name, as QML reads them. A missing property gives an invalid
        // QVariant, whose toInt() is 0, so a renamed one fails too.
        QCOMPARE(theme.property("cardRadius").toInt(), 12);
        QCOMPARE(theme.property("buttonRadius").toInt(), 8);
        QCOMPARE(theme.property("animationMs").toInt(), 200);
        // A new object per start: orange again.
        SettingsNotifier fresh;
        // The first notifier still holds blue at this point, so orange here shows that the choice
        // is not shared between notifiers.
        QCOMPARE(AppTheme(&fresh).seed(), QColor::fromRgba(0xFFEF6C00));
    }

    // The scheme keeps the seed's hue, puts the primary at tone 40, its container at 90, text on it at 100.
    void scheme_tonesOfTheSeed_data()
    {
        QTest::addColumn<uint>("seed");
        // Rows come from the preset list itself, so a new preset is covered without a change here.
        for (const ThemeColorPreset &p : ThemeColorPresets::presets())
            QTest::newRow(qPrintable(p.id)) << uint(p.color);
    }
    void scheme_tonesOfTheSeed()
    {
        QFETCH(uint, seed);
        const LightColorScheme scheme = LightColorScheme::fromSeed(seed);
        const TonalPalette::Lch seedLch = TonalPalette::lchOf(seed);
        const TonalPalette::Lch primary = TonalPalette::lchOf(scheme.primary.rgba());
        // rgba() rounds to eight bits a channel, so the tone need not be exactly 40; anything
        // strictly between 39 and 41 passes.
        QVERIFY2(std::abs(primary.l - 40) < 1.0, qPrintable(QString::number(primary.l)));
        // Measured round the circle: a seed at 359 and a primary at 2 are 3 apart, within the
        // limit of 6.
        QVERIFY2(hueDistance(primary.h, seedLch.h) < 6, qPrintable(QString::number(primary.h)));
        QVERIFY(std::abs(TonalPalette::lchOf(scheme.primaryContainer.rgba()).l - 90) < 1.0);
        QCOMPARE(scheme.onPrimary, QColor(Qt::white));
        QVERIFY(TonalPalette::lchOf(scheme.surface.rgba()).l > 98);
        QVERIFY(TonalPalette::lchOf(scheme.onSurface.rgba()).l < 12);
    }

    // The theme's derived colours are exactly what the screens computed with Qt's colour functions before,
    // so that no pixel moves: each token beside the expression it stands for, over the named colours and
    // every preset's primary.
    void derivedColours_matchQtColourFunctions()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The expected values come from the QML engine itself. The derived list is a binding on
        // base, so setting base works it out again, while the fixed list depends on nothing.
        component.setData(R"(import QtQuick
QtObject {
    property color base
    readonly property var derived: [Qt.alpha(base, 0.12), Qt.rgba(base.r, base.g, base.b, 0.1),
        Qt.rgba(base.r, base.g, base.b, 0.08), Qt.alpha(base, 0.15), Qt.alpha(base, 0.2), Qt.alpha(base, 0.6),
        Qt.darker(base, 1.1), Qt.darker(base, 1.08)]
    readonly property var fixed: [Qt.rgba(0, 0, 0, 0), Qt.rgba(1, 1, 1, 0), Qt.rgba(1, 1, 1, 0.6),
        Qt.rgba(0, 0, 0, 0.7), Qt.lighter(Qt.color("#FF9800"), 1.8), Qt.lighter(Qt.color("#F44336"), 1.8)]
})"_qba,
                          QUrl());
        // create() returns null if the QML does not compile, and errorString() then says why. The
        // probe is declared after the engine and so is destroyed before it.
        std::unique_ptr<QObject> probe(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));
        // Reads the property at the moment of the call, so base has to be set before the derived
        // list is fetched.
        const auto colours = [&probe](const char *name) {
            QList<QColor> out;
            for (const QVariant &v : probe->property(name).toList())
                out.append(v.value<QColor>());
            return out;
        };
        QList<QColor> bases{AppTheme::orange(), AppTheme::red(),    AppTheme::blue(),
                            AppTheme::grey(),   AppTheme::purple(), AppTheme::green()};
        for (const ThemeColorPreset &preset : ThemeColorPresets::presets())
            bases.append(LightColorScheme::fromSeed(preset.color).primary);
        for (const QColor &base : bases) {
            probe->setProperty("base", base);
            const QList<QColor> expected = colours("derived");
            // Compared by position, so the order must follow the derived list: tint stands against
            // alpha 0.12, and pressedKey, the last, against darker 1.08.
            const QList<QColor> tokens{AppTheme::tint(base),       AppTheme::tintLight(base),
                                       AppTheme::tintFaint(base),  AppTheme::tintStrong(base),
                                       AppTheme::tintChosen(base), AppTheme::tintEdge(base),
                                       AppTheme::pressed(base),    AppTheme::pressedKey(base)};
            QCOMPARE(tokens, expected);
        }
        // None of these depends on a base colour, so one check outside the loop is enough. Black
        // and white at alpha 0 look alike but are different QColor values, so transparent and
        // whiteFade cannot be swapped.
        QCOMPARE((QList<QColor>{AppTheme::transparent(), AppTheme::whiteFade(), AppTheme::hintOnPrimary(),
                                AppTheme::captionBadge(), AppTheme::orangePale(), AppTheme::redPale()}),
                 colours("fixed"));
    }

    // Every colour of the screens comes from the theme (the crash screens' from their own palette): a
    // hex colour anywhere, or a colour name where a colour is set, is a literal that escaped it; a colour
    // worked out in an application page (Qt.rgba, Qt.alpha, Qt.lighter, ...) is a token that escaped it.
    void screens_holdNoColourLiteral()
    {
        static const QRegularExpression hex(u"\"#[0-9A-Fa-f]{3,8}\""_s);
        static const QRegularExpression colourFunction(u"\\bQt\\.(rgba|hsla|hsva|lighter|darker|tint|alpha)\\s*\\("_s);
        static const QRegularExpression quoted(u"\"([^\"]*)\""_s);
        // There is no word boundary in front, so borderColor counts as well as color; the one
        // behind keeps out longer words such as colors.
        static const QRegularExpression colourSetting(u"(color|tint|fill)\\b"_s,
                                                      QRegularExpression::CaseInsensitiveOption);
        QStringList files;
        QStringList literals;
        for (const QString &root : {u":/qt/qml/Kds"_s, u":/merrow/crash"_s}) {
            QDirIterator it(root, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // The crash screens' own palette is where their colours are defined, so literals
                // belong there.
                if (path.endsWith(u"/CrashPalette.qml"_s))
                    continue;
                // Keeps the bare file name for the check after the scan. A root that does not
                // exist yields no files and no error, so without that check an empty scan would
                // pass.
                files.append(path.section(u'/', -1));
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
                for (int n = 0; n < lines.size(); ++n) {
                    const QString &line = lines.at(n);
                    // The crash screens stand apart from the theme: their pressed shades are their own.
                    bool found = hex.match(line).hasMatch()
                        || (root == u":/qt/qml/Kds"_s && colourFunction.match(line).hasMatch());
                    // Names are looked up only where a colour is set, since a word such as "red"
                    // may be plain text elsewhere. Each quoted text on the line is tried until one
                    // is a colour name.
                    if (!found && colourSetting.match(line).hasMatch()) {
                        for (auto m = quoted.globalMatch(line); m.hasNext() && !found;)
                            found = QColor::isValidColorName(m.next().captured(1));
                    }
                    if (found)
                        literals.append(u"%1:%2: %3"_s.arg(path).arg(n + 1).arg(line.trimmed()));
                }
            }
        }
        // The scan saw the screens, the kit and the crash screens.
        for (const QString &name :
             {u"Main.qml"_s, u"KdsHomePage.qml"_s, u"DialogHost.qml"_s, u"StartupErrorPage.qml"_s})
            QVERIFY2(files.contains(name), qPrintable(name));
        // Findings are gathered and reported together, each with its path, its line counted from 1
        // and its text, so one run shows them all.
        QVERIFY2(literals.isEmpty(), qPrintable(literals.join(u'\n')));
    }
};

KDS_TEST_CLASS(ThemeTest)
#include "theme_test.moc"
