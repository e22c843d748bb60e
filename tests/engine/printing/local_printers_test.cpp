// The local printers: a reload fills in the paper width of a printer that follows its template, a save makes
// a new printer's id, inserts or updates and says what it did, and the display state follows every write.
#include "engine/printing/local_printers.h"
#include "engine/printing/print_template.h"
#include "log_capture.h"
#include "printing_rig.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// A printer saved to follow its kitchen template "K58" (58 mm paper).
Printer followingItsTemplate(const std::optional<QString> &id, const QString &name)
{
    Printer p = kdstest::localPrinter(id.value_or(QString()), name, u"network"_s, {u"kitchen"_s});
    p.id = id;
    p.address = u"10.0.0.7"_s;
    p.paperWidth.reset();
    p.templateConfig = Json{{"kitchen", "K58"}};
    return p;
}

} // namespace

class LocalPrintersTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::PrintingRig> rig;
    std::unique_ptr<LocalPrinters> printers;

    QList<Printer> stored() { return kdstest::awaitTask(rig->db->getPrinters()); }
    LocalPrinterWrite save(Printer p) { return kdstest::awaitTask(printers->save(std::move(p))); }

private Q_SLOTS:
    void init()
    {
        rig = std::make_unique<kdstest::PrintingRig>();
        PrintTemplateMap templates;
        templates.append({u"kitchen"_s, {PrintTemplateManager::defaultTemplate(u"K58"_s, u"窄纸"_s, 58)}});
        rig->setConfig([&templates](KdsConfig &c) {
            c.printTemplateJson = PrintTemplateManager::templatesToJson(templates);
            c.sysModelType = SysModelType::kds;
            c.deviceId = u"DEV1"_s;
        });
        rig->state.updateStore(StoreInfo::fromMap(Json{{"storeSysCode", "ST9"}}));
        printers = std::make_unique<LocalPrinters>(
            LocalPrinters::Deps{*rig->db, rig->state, *rig->config, *rig->service, rig->clock});
    }
    void cleanup()
    {
        printers.reset();
        rig.reset();
    }

    // A printer without a width gets its template's, in the list, the display state and its row; one with a
    // width keeps it.
    void reload_fillsInTheTemplatesPaperWidth()
    {
        Printer fixed = followingItsTemplate(u"P2"_s, u"宽"_s);
        fixed.paperWidth = 80;
        (void)kdstest::awaitTask(rig->db->insertPrinter(followingItsTemplate(u"P1"_s, u"窄"_s)));
        (void)kdstest::awaitTask(rig->db->insertPrinter(fixed));
        const auto logs = kdstest::LogCapture::attach();
        const QList<Printer> loaded = kdstest::awaitTask(printers->reload());
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded[0].paperWidth, std::optional<qint64>(58));
        QCOMPARE(loaded[1].paperWidth, std::optional<qint64>(80));
        QCOMPARE(rig->state.state().localPrinterList, loaded);
        QCOMPARE(stored()[0].paperWidth, std::optional<qint64>(58));
        QCOMPARE(logs->starting(u"[KDS] 纸张宽度迁移完成 回填台数:1"_s).size(), 1);
    }

    // A new printer gets its id from the store, the mode and the device, is inserted, and is in the display
    // state at once with its template's width.
    void save_newPrinter_isInsertedWithItsIdAndWidth()
    {
        const auto logs = kdstest::LogCapture::attach();
        const LocalPrinterWrite written = save(followingItsTemplate(std::nullopt, u"后厨"_s));
        QVERIFY(written.ok());
        QVERIFY2(written.id.startsWith(u"ST9KDSDEV1@"_s), qPrintable(written.id));
        const QList<Printer> rows = stored();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].id, std::optional<QString>(written.id));
        QCOMPARE(rows[0].paperWidth, std::optional<qint64>(58));
        QCOMPARE(rig->state.state().localPrinterList, rows);
        QCOMPARE(logs->starting(u"[打印机] 新增模式 生成 ID: "_s + written.id).size(), 1);
        QCOMPARE(logs->starting(u"[打印机] 同步到内存 1 台"_s).size(), 1);
    }

    // Without the store's code or the device id no id can be made: nothing is written.
    void save_newPrinter_withoutThePartsOfItsId_writesNothing_data()
    {
        QTest::addColumn<QString>("storeCode");
        QTest::addColumn<QString>("deviceId");
        QTest::newRow("no store code") << QString() << u"DEV1"_s;
        QTest::newRow("no device id") << u"ST9"_s << QString();
    }
    void save_newPrinter_withoutThePartsOfItsId_writesNothing()
    {
        QFETCH(QString, storeCode);
        QFETCH(QString, deviceId);
        rig->state.updateStore(StoreInfo::fromMap(Json{{"storeSysCode", storeCode}}));
        rig->setConfig([&deviceId](KdsConfig &c) { c.deviceId = deviceId; });
        const auto logs = kdstest::LogCapture::attach();
        const LocalPrinterWrite written = save(followingItsTemplate(std::nullopt, u"后厨"_s));
        QCOMPARE(written.outcome, LocalPrinterWrite::Outcome::noId);
        QVERIFY(stored().isEmpty());
        QVERIFY(rig->state.state().localPrinterList.isEmpty());
        QCOMPARE(logs->starting(u"[打印机] 生成 ID 失败"_s).size(), 1);
    }

    // A printer with an id updates its row; one whose row went meanwhile fails and is not written again.
    void save_existingPrinter_updatesItsRow_orFailsWhenItIsGone()
    {
        (void)kdstest::awaitTask(rig->db->insertPrinter(followingItsTemplate(u"P1"_s, u"后厨"_s)));
        Printer edited = followingItsTemplate(u"P1"_s, u"前台"_s);
        const LocalPrinterWrite written = save(edited);
        QVERIFY(written.ok());
        QCOMPARE(written.id, u"P1"_s);
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored()[0].name, u"前台"_s);
        QCOMPARE(rig->state.state().localPrinterList.first().name, u"前台"_s);

        const QList<Printer> before = rig->state.state().localPrinterList;
        const LocalPrinterWrite gone = save(followingItsTemplate(u"P9"_s, u"已删"_s));
        QVERIFY(!gone.ok());
        QCOMPARE(gone.outcome, LocalPrinterWrite::Outcome::failed);
        QCOMPARE(gone.error, LocalPrinters::kGone);
        QCOMPARE(stored().size(), 1);
        QCOMPARE(rig->state.state().localPrinterList, before);
    }

    void remove_deletesTheRowAndReloads()
    {
        (void)kdstest::awaitTask(rig->db->insertPrinter(followingItsTemplate(u"P1"_s, u"后厨"_s)));
        (void)kdstest::awaitTask(printers->reload());
        QCOMPARE(rig->state.state().localPrinterList.size(), 1);
        QVERIFY(kdstest::awaitTask(printers->remove(u"P1"_s)).ok());
        QVERIFY(stored().isEmpty());
        QVERIFY(rig->state.state().localPrinterList.isEmpty());
    }

    // Names are compared ignoring case; a printer's own row is left out.
    void nameTaken_ignoresCaseAndTheOwnRow()
    {
        (void)kdstest::awaitTask(rig->db->insertPrinter(followingItsTemplate(u"P1"_s, u"Kitchen"_s)));
        QVERIFY(kdstest::awaitTask(printers->nameTaken(u"KITCHEN"_s, std::nullopt)));
        QVERIFY(!kdstest::awaitTask(printers->nameTaken(u"KITCHEN"_s, u"P1"_s)));
        QVERIFY(!kdstest::awaitTask(printers->nameTaken(u"Bar"_s, std::nullopt)));
    }
};
KDS_TEST_CLASS(LocalPrintersTest)

#include "local_printers_test.moc"
