// The timeout colour picker: the sheet's marks, what a swatch, "恢复默认" and a dismissal report, and a
// chosen colour saved into the configuration as the settings screen saves it.
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "features/settings/timeout_color/kds_timeout_color_picker.h"
#include "manual_clock.h"
#include "shell_fakes/shell_fixture.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

std::optional<int> markedOf(const KdsTimeoutColorSheetController &sheet)
{
    std::optional<int> marked;
    const QVariantList swatches = sheet.swatches();
    for (int i = 0; i < swatches.size(); ++i) {
        if (swatches.at(i).toMap().value(u"marked"_s).toBool()) {
            if (marked)
                return -1; // more than one
            marked = i;
        }
    }
    return marked;
}

} // namespace

class TimeoutColorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void swatches()
    {
        KdsTimeoutColorSheetController sheet(0xFFE53935LL, 0xFFE53935LL);
        const QVariantList swatches = sheet.swatches();
        QCOMPARE(swatches.size(), 10);
        QCOMPARE(swatches.at(0).toMap().value(u"color"_s).value<QColor>(), QColor::fromRgba(0xFFFF8C00));
        QCOMPARE(swatches.at(9).toMap().value(u"color"_s).value<QColor>(), QColor::fromRgba(0xFF000000));
        QCOMPARE(markedOf(sheet), 1);
        // A colour outside the ten marks none; the control still shows it.
        KdsTimeoutColorSheetController outside(0xFF123456LL, 0xFFE53935LL);
        QCOMPARE(markedOf(outside), std::nullopt);
        ManualClock clock;
        DialogService dialogs(clock);
        KdsTimeoutColorPickerController picker(dialogs, 0xFF123456LL, 0xFFE53935LL, {});
        QCOMPARE(picker.color(), QColor::fromRgba(0xFF123456));
        // Alpha is the top byte; only the low 32 bits count, so a value stored as a signed 32-bit number
        // gives the same colour.
        QCOMPARE(argbColor(0x80FF0000LL).alpha(), 0x80);
        QCOMPARE(argbColor(qint64(qint32(0xFFFF8C00u))), QColor::fromRgba(0xFFFF8C00));
        QCOMPARE(argbColor(0x1FFFF8C00LL), QColor::fromRgba(0xFFFF8C00));
    }

    // What the picker reports: the tapped swatch (even the marked one), the default, or nothing.
    void choices_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("action"); // "swatch N", "restore", "dismiss"
        QTest::addColumn<qint64>("reported"); // -1: nothing
        QTest::newRow("another swatch") << qint64(0xFFFF8C00LL) << u"swatch 6"_s << qint64(0xFF4CAF50LL);
        QTest::newRow("the marked swatch") << qint64(0xFFE53935LL) << u"swatch 1"_s << qint64(0xFFE53935LL);
        QTest::newRow("restore the default") << qint64(0xFF000000LL) << u"restore"_s << qint64(0xFFE53935LL);
        QTest::newRow("dismissed") << qint64(0xFF000000LL) << u"dismiss"_s << qint64(-1);
    }
    void choices()
    {
        QFETCH(qint64, value);
        QFETCH(QString, action);
        QFETCH(qint64, reported);
        ManualClock clock;
        DialogService dialogs(clock);
        QStringList errors;
        KdsTimeoutColorPickerController picker(dialogs, value, 0xFFE53935LL,
                                               [&](std::exception_ptr) { errors.append(u"x"_s); });
        QSignalSpy chosen(&picker, &KdsTimeoutColorPickerController::colorChosen);
        picker.openSheet();
        QVERIFY(dialogs.current());
        QCOMPARE(dialogs.current()->kind(), u"超时颜色选择弹窗"_s);
        auto *sheet = qobject_cast<KdsTimeoutColorSheetController *>(dialogs.current()->controller());
        QVERIFY(sheet);
        QCOMPARE(sheet->selection(), value);
        if (action.startsWith(u"swatch"_s))
            sheet->choose(action.section(u' ', 1).toInt());
        else if (action == u"restore"_s)
            sheet->restoreDefault();
        else
            dialogs.current()->dismiss();
        QCOMPARE(dialogs.openCount(), 0);
        if (reported < 0) {
            QCOMPARE(chosen.size(), 0);
        } else {
            QCOMPARE(chosen.size(), 1);
            QCOMPARE(chosen.at(0).at(0).toLongLong(), reported);
        }
        // The picker itself stores nothing: its value changes only when its owner sets it.
        QCOMPARE(picker.value(), value);
        QVERIFY(errors.isEmpty());
    }

    // Wired as the settings screen wires it: the choice is saved and read back after a restart; restoring
    // the default saves the default.
    void choiceSaved_andRestored()
    {
        ManualClock clock;
        ShellConfig store(clock);
        std::unique_ptr<KdsConfigNotifier> config = store.start();
        DialogService dialogs(clock);
        KdsTimeoutColorPickerController picker(dialogs, config->state().timeoutColorL2,
                                               KdsConfig::initial().timeoutColorL2, {});
        QList<KdsConfigResult> saves;
        connect(&picker, &KdsTimeoutColorPickerController::colorChosen, this, [&](qint64 argb) {
            merrow::runDetached(
                [](KdsConfigNotifier &c, qint64 v, QList<KdsConfigResult> &out) -> merrow::Task<void> {
                    merrow::Task<KdsConfigResult> saving = c.edit([v](KdsConfig &next) { next.timeoutColorL2 = v; });
                    out.append(co_await std::move(saving));
                }(*config, argb, saves),
                {});
            picker.setValue(argb);
        });

        picker.openSheet();
        qobject_cast<KdsTimeoutColorSheetController *>(dialogs.current()->controller())->choose(7);
        QTRY_COMPARE(saves.size(), 1);
        QVERIFY(saves.at(0).ok());
        QCOMPARE(config->state().timeoutColorL2, 0xFF2196F3LL);
        QCOMPARE(picker.color(), QColor::fromRgba(0xFF2196F3));
        QCOMPARE(store.start()->state().timeoutColorL2, 0xFF2196F3LL);

        picker.openSheet();
        auto *sheet = qobject_cast<KdsTimeoutColorSheetController *>(dialogs.current()->controller());
        QCOMPARE(markedOf(*sheet), 7);
        sheet->restoreDefault();
        QTRY_COMPARE(saves.size(), 2);
        QCOMPARE(config->state().timeoutColorL2, 0xFFE53935LL);
        QCOMPARE(store.start()->state().timeoutColorL2, 0xFFE53935LL);
    }
};

KDS_TEST_CLASS(TimeoutColorTest)
#include "timeout_color_test.moc"
