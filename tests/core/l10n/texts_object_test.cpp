// The display's text object: it follows the configured language and QML bindings that read it follow
// every change of locale.
#include "app_entry.h"
#include "core/l10n/kds_texts.h"
#include "core/l10n/qt_translations.h"
#include "test_registry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// Compiles the text under a made-up qrc URL and hands the root object to the caller. A compile or
// creation error gives null after a warning, and that warning already fails a test whose init()
// armed failOnWarning. The engine has to outlive the returned object, so callers declare it first.
std::unique_ptr<QObject> createQml(QQmlEngine &engine, const QByteArray &qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(u"qrc:/l10n_test/Probe.qml"_s));
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}

// The bindings read through Texts, so they can be re-evaluated on a locale change without
// rebuilding the object. minutes is a plain value that feeds wait, which lets a test change an
// argument separately from the language.
const QByteArray kProbe = "import QtQml\n"
                          "import Kds\n"
                          "QtObject {\n"
                          "    property string cancel: Texts.t(\"cancel\")\n"
                          "    property string wait: Texts.t(\"kds_wait_minutes\", [minutes])\n"
                          "    property string locale: Texts.locale\n"
                          "    property var labels: Texts.langsetLabels\n"
                          "    property int minutes: 5\n"
                          "}\n";

} // namespace

class KdsTextsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The pattern matches whatever the message says, so an unexpected warning, such as a QML
    // binding error, fails the test. QtTest drops the pattern after each test function, hence
    // arming it here and not once per class.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void followsTheDevice_untilALanguageIsConfigured()
    {
        // The device locale names a territory and no script, yet Taiwan has to lead to the
        // Traditional table.
        KdsTexts texts(QLocale(u"zh_TW"_s));
        QCOMPARE(texts.localeCode(), u"zh_Hant"_s);
        QCOMPARE(texts.current().text(tk::cancel), u"取消"_s);
        QCOMPARE(texts.current().text(tk::confirm), u"確認"_s);

        // The count is cumulative from here on: 1 after English, still 1 for the second English
        // langset, then 2 and 3.
        QSignalSpy changed(&texts, &KdsTexts::localeChanged);
        texts.setLangset(u"en-GB"_s);
        QCOMPARE(texts.localeCode(), u"en"_s);
        QCOMPARE(changed.count(), 1);
        // Another langset of the same locale keeps the table: no rebuild.
        texts.setLangset(u"en-US"_s);
        QCOMPARE(texts.langset(), u"en-US"_s);
        QCOMPARE(changed.count(), 1);
        // Back to following the device.
        texts.setLangset(QString());
        QCOMPARE(texts.localeCode(), u"zh_Hant"_s);
        QCOMPARE(changed.count(), 2);
        // A langset without a table gives Simplified Chinese, not the device's language. The
        // Traditional device makes the two cases distinguishable, and the move from zh_Hant to zh
        // counts as a third change.
        texts.setLangset(u"xx-YY"_s);
        QCOMPARE(texts.localeCode(), u"zh"_s);
        QCOMPARE(changed.count(), 3);
    }

    void deviceWithoutATable_showsSimplifiedChinese()
    {
        // The C locale names no language, so the fallback applies, while de_DE loses its territory
        // and finds the de table.
        KdsTexts texts(QLocale::c());
        QCOMPARE(texts.localeCode(), u"zh"_s);
        KdsTexts german(QLocale(u"de_DE"_s));
        QCOMPARE(german.localeCode(), u"de"_s);
    }

    void qmlBindings_followTheLocale()
    {
        QQmlEngine engine;
        // The module must be registered before the component is compiled, because that is when
        // "import Kds" is resolved. The text object must be installed before the first binding
        // reads Texts, or the engine would use one of its own.
        kdsRegisterQmlModule(&engine);
        KdsTexts texts(QLocale::c());
        KdsTexts::install(&engine, &texts);
        const std::unique_ptr<QObject> probe = createQml(engine, kProbe);
        QVERIFY(probe);
        QCOMPARE(probe->property("cancel").toString(), u"取消"_s);
        QCOMPARE(probe->property("wait").toString(), u"等5分"_s);
        QCOMPARE(probe->property("locale").toString(), u"zh"_s);
        QCOMPARE(probe->property("labels").toStringList().first(), u"随系统语言"_s);

        // The probe is not created again: the same object's properties have to change through
        // their bindings.
        texts.setLangset(u"en-GB"_s);
        QCOMPARE(probe->property("cancel").toString(), u"Cancel"_s);
        QCOMPARE(probe->property("wait").toString(), u"Wait 5m"_s);
        QCOMPARE(probe->property("locale").toString(), u"en"_s);
        const QStringList labels = probe->property("labels").toStringList();
        QCOMPARE(labels.size(), 16);
        // The first label is translated along with the display, while the last keeps its own
        // script even in English.
        QCOMPARE(labels.first(), u"Follow System"_s);
        QCOMPARE(labels.last(), u"繁體中文"_s);

        // Arguments still drive the binding as usual.
        probe->setProperty("minutes", 12);
        // Setting minutes from C++ replaces a plain value and leaves the binding on wait in place,
        // so 12 reaches the text in the current language.
        QCOMPARE(probe->property("wait").toString(), u"Wait 12m"_s);
    }

    void qmlArguments_numbersInPlainDecimal()
    {
        KdsTexts texts(QLocale::c());
        // A number from QML can arrive as a double. It must come out neither as 1.23457e+06 nor
        // with grouping separators.
        QCOMPARE(texts.text(u"print_fail_count"_s, {QVariant(1234567.0)}), u"打印失败 1234567"_s);
        // A string argument is inserted unchanged, so the caller's formatting survives, here the
        // trailing zero of 0.80.
        QCOMPARE(texts.text(u"voice_volume"_s, {QVariant(u"0.80"_s)}), u"音量（0.80）"_s);
        QCOMPARE(texts.text(u"print_job_copies"_s, {QVariant(2)}), u"×2 份"_s);
        // An invalid variant, which is what an undefined QML value becomes, counts as no langset
        // configured.
        QCOMPARE(texts.langsetLabel(QVariant()), u"随系统语言"_s);
        QCOMPARE(texts.langsetLabel(u"ja-JP"_s), u"日本語"_s);
    }

    void qmlUnknownKey_showsTheKeyAndWarns()
    {
        QQmlEngine engine;
        kdsRegisterQmlModule(&engine);
        KdsTexts texts(QLocale::c());
        KdsTexts::install(&engine, &texts);
        // Must be set before the probe is created, since the binding runs during creation. It
        // takes the expected warning out of reach of failOnWarning, and the test also fails if the
        // warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"unknown text key.*cancle"_s));
        const std::unique_ptr<QObject> probe =
            createQml(engine, "import QtQml\nimport Kds\nQtObject { property string text: Texts.t(\"cancle\") }\n");
        QVERIFY(probe);
        QCOMPARE(probe->property("text").toString(), u"cancle"_s);
    }

    // An engine that was given no text object gets one of its own that follows the device.
    void engineWithoutInstall_getsItsOwnObject()
    {
        QQmlEngine engine;
        kdsRegisterQmlModule(&engine);
        const std::unique_ptr<QObject> probe = createQml(engine, kProbe);
        QVERIFY(probe);
        // The system's language differs between machines, so the expected code is computed with
        // the resolver, and the text below is merely checked for not being empty.
        QCOMPARE(probe->property("locale").toString(),
                 KdsLocaleHelper::resolve(std::nullopt, QLocale::system()).code());
        QVERIFY(!probe->property("cancel").toString().isEmpty());
    }

    // Qt's own texts (the file dialog's buttons) follow the display's language: Chinese in Chinese, back to
    // English in English, English for a language Qt has no catalogue of; nothing stays installed after.
    void qtOwnTexts_followTheLocale()
    {
        // Looked up afresh on each call. Without an installed translator that knows the text,
        // translate() returns the source text "Cancel".
        const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
        KdsTexts texts(QLocale(QLocale::English, QLocale::UnitedStates));
        {
            // Lives in an inner scope so that its destruction can be observed while texts still
            // exists.
            QtTranslations qt(texts);
            QCOMPARE(cancel(), u"Cancel"_s);
            texts.setLangset(u"zh-cmn-Hans"_s);
            QVERIFY(qt.loaded());
            QCOMPARE(cancel(), u"取消"_s);
            texts.setLangset(u"ja-JP"_s);
            QCOMPARE(cancel(), u"キャンセル"_s);
            texts.setLangset(u"en-GB"_s);
            QCOMPARE(cancel(), u"Cancel"_s);
            texts.setLangset(u"th-TH"_s);
            QCOMPARE(cancel(), u"Cancel"_s);
            texts.setLangset(u"zh-cmn-Hans"_s);
            QCOMPARE(cancel(), u"取消"_s);
        }
        // The configured language is still Chinese here, so the English text shows that the
        // catalogue was removed with the object.
        QCOMPARE(cancel(), u"Cancel"_s);
    }
};

KDS_TEST_CLASS(KdsTextsTest)
#include "texts_object_test.moc"
