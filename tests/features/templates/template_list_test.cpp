/*
 * Runs the template list page on the configuration of a printing rig and checks the JSON that ends
 * up stored. The usual path is makePage(), choosing a tab, adding or opening a template and saving
 * through the page's editor. Saves and dialog tasks may finish later through the event loop, so
 * their results are awaited before they are read. Some tests make writes fail to see that the
 * stored templates stay as they were. The last one goes on through a restart to the ticket a
 * loopback printer receives.
 */
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/printing/kds_print_content.h"
#include "engine/printing/printing_rig.h"
#include "features/templates/template_editor_controller.h"
#include "features/templates/template_list_controller.h"
#include "log_capture.h"
#include "test_registry.h"

#include <QBuffer>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kds;

namespace {

QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QStringList namesOf(const QVariantList &cards)
{
    QStringList names;
    for (const QVariant &c : cards)
        names.append(c.toMap().value(u"name"_s).toString());
    return names;
}

} // namespace

// init() renews the rig, dialogs, texts and router before each test, but not the page. A test
// calls makePage() once the stored templates are as it wants them, because the tab the page opens
// on depends on them.
class TemplateListTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::PrintingRig> rig;
    std::unique_ptr<DialogService> dialogs;
    std::unique_ptr<KdsTexts> texts;
    std::unique_ptr<Router> router;
    std::unique_ptr<TemplateListController> page;

    void makePage()
    {
        page = std::make_unique<TemplateListController>(ScreenTools{*router, *dialogs, *texts, {}}, *rig->config,
                                                        rig->configStore.preferences, rig->clock);
    }
    PrintTemplateMap stored() const
    {
        return PrintTemplateManager::templatesFromJson(rig->config->state().printTemplateJson);
    }
    // A purpose that is not in the map gives a null pointer and so an empty list here. The map is
    // held in a local because templatesOf returns a pointer that is read until the loop ends.
    QStringList storedNames(const QString &purpose) const
    {
        QStringList names;
        const PrintTemplateMap map = stored();
        if (const QList<PrintTemplate> *list = PrintTemplateManager::templatesOf(map, purpose))
            for (const PrintTemplate &t : *list)
                names.append(t.name);
        return names;
    }
    void setStored(const QString &json)
    {
        rig->setConfig([&json](KdsConfig &c) { c.printTemplateJson = json; });
    }

private Q_SLOTS:
    void init()
    {
        rig = std::make_unique<kdstest::PrintingRig>();
        dialogs = std::make_unique<DialogService>(rig->clock);
        texts = std::make_unique<KdsTexts>(QLocale(QLocale::Chinese, QLocale::China));
        router = std::make_unique<Router>(rig->clock, [] { return true; });
    }
    void cleanup()
    {
        // The page goes first, since it was built on the rig's config, preferences and clock.
        page.reset();
        rig.reset();
    }

    void builtIns_openOnTheLabelTab()
    {
        makePage();
        QCOMPARE(page->tabs(), (QStringList{u"出品标签"_s, u"制作单"_s, u"出品单"_s}));
        QCOMPARE(page->currentTab(), 0);
        QCOMPARE(namesOf(page->cards()), QStringList{u"出品标签"_s});
        // The three lines of the label template on the sample order: the item row repeats per dish.
        QStringList drawn;
        // A set, because several rows can come from one template line: the five rows below have
        // just the indexes 0 and 1, as repeats of the item row share theirs.
        QSet<int> sources;
        for (const QVariant &line : page->cards().first().toMap().value(u"lines"_s).toList()) {
            drawn.append(line.toMap().value(u"content"_s).toString());
            sources.insert(line.toMap().value(u"sourceIndex"_s).toInt());
        }
        QCOMPARE(sources, (QSet<int>{0, 1}));
        QCOMPARE(drawn.first(), u"桌/牌: 大堂 08 桌"_s);
        QCOMPARE(drawn.size(), 5); // the table, three dishes and the first dish's remark
        page->selectTab(1);
        QCOMPARE(page->cards().size(), 1);
        QCOMPARE(page->addText(), u"新增制作单模板"_s);
        QCOMPARE(page->columnsFor(1000), 3);
        QCOMPARE(page->columnsFor(100), 1);
    }

    // Only "kitchen" stored: the kitchen tab opens; adding a label takes the plain name and 80 mm.
    void onlyKitchenStored_opensOnKitchen_andAddsAPlainLabel()
    {
        // The label purpose is absent from this map, so its tab has no cards and no existing name
        // that would call for a number.
        PrintTemplateMap map;
        map.append({u"kitchen"_s, {PrintTemplateManager::defaultTemplate(u"k1"_s, u"制作单"_s, 58)}});
        setStored(PrintTemplateManager::templatesToJson(map));
        makePage();
        QCOMPARE(page->currentTab(), 1);
        page->selectTab(0);
        QVERIFY(page->cards().isEmpty());
        page->addTemplate();
        QVERIFY(page->editor());
        QCOMPARE(page->editor()->buildResult().name, u"出品标签"_s);
        QCOMPARE(page->editor()->buildResult().paperWidth, 80);
    }

    // Adding proposes the name with the next free number; back from the editor writes nothing; save
    // appends the template and stores the map.
    void add_namesThenSavesOnlyWhenTheEditorReturns()
    {
        makePage();
        page->selectTab(1);
        page->addTemplate();
        QCOMPARE(page->editor()->buildResult().name, u"制作单2"_s);
        const QString before = rig->config->state().printTemplateJson;
        // Cancelling gives up the proposed number too, so the next add proposes 制作单2 again.
        page->editor()->cancel();
        QVERIFY(!page->editor());
        QCOMPARE(rig->config->state().printTemplateJson, before);
        QCOMPARE(page->cards().size(), 1);

        page->addTemplate();
        page->editor()->save();
        QTRY_COMPARE(storedNames(u"kitchen"_s), (QStringList{u"制作单"_s, u"制作单2"_s}));
        page->addTemplate();
        QCOMPARE(page->editor()->buildResult().name, u"制作单3"_s);
    }

    // A save the disk refuses: the editor stays with its edits, the person reads why in the screen's words,
    // the failure is logged with its reason, and the list and the tickets keep what is stored (nothing in
    // effect that a restart would lose); the next save goes through.
    void save_refusedByTheDisk_keepsTheEditorAndSaysSo()
    {
        auto logs = kdstest::LogCapture::install();
        makePage();
        page->selectTab(1);
        const QString before = rig->config->state().printTemplateJson;
        // Counts the changes published from here on. A refused save must publish none, or whatever
        // listens to the config would take up a template that was never stored.
        QSignalSpy published(rig->config.get(), &KdsConfigNotifier::changed);
        page->addTemplate();
        page->editor()->setName(u"夜班"_s);
        rig->configStore.preferences.setFailWrites(true);
        page->editor()->save();
        QTRY_COMPARE(dialogs->noticeText(), u"模板保存失败，请检查磁盘空间后重试"_s);
        QVERIFY(dialogs->noticeIsError());
        QVERIFY(page->editor());
        QCOMPARE(page->editor()->nameText(), u"夜班"_s);
        QCOMPARE(page->cards().size(), 1);
        QCOMPARE(rig->config->state().printTemplateJson, before);
        QCOMPARE(published.count(), 0);
        const QList<merrow::LogRecord> failed = logs->matching(u"[打印机] 打印模板保存失败"_s);
        QCOMPARE(failed.size(), 1);
        QVERIFY(failed.first().data);
        QCOMPARE(failed.first().data->at("error").get<QString>(), u"writes refused"_s);

        // The same editor is saved again without retyping, so the name stored below proves that
        // the edit survived the refusal.
        rig->configStore.preferences.setFailWrites(false);
        page->editor()->save();
        QTRY_VERIFY(!page->editor());
        QCOMPARE(storedNames(u"kitchen"_s), (QStringList{u"制作单"_s, u"夜班"_s}));
        QVERIFY(rig->config->state().printTemplateJson != before);
    }

    // Names are bounded as typed, in the editor and in the rename dialog.
    void names_areBounded()
    {
        makePage();
        page->selectTab(1);
        page->addTemplate();
        // 500 has to stay above maxNameLength, or the clipping would not be exercised.
        page->editor()->setName(QString(500, u'名'));
        QCOMPARE(page->editor()->nameText().size(), TemplateEditorController::maxNameLength);
        TemplateNameDialog field(u"x"_s, u"名称"_s, TemplateEditorController::maxNameLength);
        field.setText(QString(500, u'名'));
        QCOMPARE(field.text().size(), TemplateEditorController::maxNameLength);
    }

    // Renames one template three times: to a taken name, to a free one, and while the disk refuses
    // writes. It is addressed by id, which a rename does not change, so one id serves throughout.
    void rename()
    {
        makePage();
        page->selectTab(1);
        page->addTemplate();
        page->editor()->setName(u"夜班"_s);
        page->editor()->save();
        QTRY_COMPARE(storedNames(u"kitchen"_s).size(), 2);
        const QString id = page->cards().at(1).toMap().value(u"id"_s).toString();

        // A name another template has: refused.
        auto taken = kdstest::shot(page->runRename(u"kitchen"_s, id));
        // The task has already reached its question when shot() returns, so the dialog can be used
        // without waiting.
        auto *field = qobject_cast<TemplateNameDialog *>(dialogs->current()->controller());
        QCOMPARE(field->text(), u"夜班"_s);
        // The spaces are trimmed before names are compared, so this counts as the name already in
        // use.
        field->setText(u"  制作单 "_s);
        dialogs->current()->answer(1);
        QTRY_VERIFY(taken.isCompleted());
        QCOMPARE(dialogs->noticeText(), u"同名模板已存在"_s);
        QCOMPARE(storedNames(u"kitchen"_s), (QStringList{u"制作单"_s, u"夜班"_s}));

        auto renamed = kdstest::shot(page->runRename(u"kitchen"_s, id));
        qobject_cast<TemplateNameDialog *>(dialogs->current()->controller())->setText(u" 早班 "_s);
        dialogs->current()->answer(1);
        QTRY_VERIFY(renamed.isCompleted());
        QCOMPARE(storedNames(u"kitchen"_s), (QStringList{u"制作单"_s, u"早班"_s}));

        // A rename the disk refuses: the list shows the stored name again, which is what prints.
        rig->configStore.preferences.setFailWrites(true);
        auto refusedRename = kdstest::shot(page->runRename(u"kitchen"_s, id));
        qobject_cast<TemplateNameDialog *>(dialogs->current()->controller())->setText(u"晚班"_s);
        dialogs->current()->answer(1);
        QTRY_VERIFY(refusedRename.isCompleted());
        QCOMPARE(dialogs->noticeText(), u"模板保存失败，请检查磁盘空间后重试"_s);
        QCOMPARE(namesOf(page->cards()), (QStringList{u"制作单"_s, u"早班"_s}));
        QCOMPARE(storedNames(u"kitchen"_s), (QStringList{u"制作单"_s, u"早班"_s}));
    }

    // The rule that a purpose keeps one template comes before the question, so deleting the only
    // one gives a notice and opens no dialog. Once a second exists, the same id can be deleted
    // after confirming.
    void delete_keepsOneAndAsksFirst()
    {
        makePage();
        page->selectTab(1);
        const QString only = page->cards().first().toMap().value(u"id"_s).toString();
        auto refused = kdstest::shot(page->runDelete(u"kitchen"_s, only));
        QTRY_VERIFY(refused.isCompleted());
        QCOMPARE(dialogs->openCount(), 0);
        QCOMPARE(dialogs->noticeText(), u"该用途至少保留一个模板"_s);

        page->addTemplate();
        page->editor()->save();
        QTRY_COMPARE(page->cards().size(), 2);
        auto deleted = kdstest::shot(page->runDelete(u"kitchen"_s, only));
        QCOMPARE(dialogs->current()->text(), u"确认删除模板「制作单」？此操作不可恢复。"_s);
        dialogs->current()->answer(1);
        QTRY_VERIFY(deleted.isCompleted());
        QCOMPARE(storedNames(u"kitchen"_s), QStringList{u"制作单2"_s});
    }

    // A template is added first so that there is something to undo. Afterwards the whole stored
    // map must equal the built-ins, while the tab that was open stays selected.
    void restoreAll_bringsBackTheBuiltIns()
    {
        makePage();
        page->selectTab(2);
        page->addTemplate();
        page->editor()->save();
        QTRY_COMPARE(storedNames(u"production"_s).size(), 2);
        auto restored = kdstest::shot(page->runRestoreAll());
        dialogs->current()->answer(1);
        QTRY_VERIFY(restored.isCompleted());
        QCOMPARE(page->currentTab(), 2);
        QCOMPARE(stored(), PrintTemplateManager::defaultTemplates());
    }

    // A stored text that could not be read in full is kept aside before the first save writes over it.
    void unreadableText_isBackedUpBeforeTheFirstSave()
    {
        // This is valid JSON, but paperWidth is a word where a number belongs, so the template
        // cannot be read in full.
        const QString broken = uR"({"kitchen":[{"id":"k1","name":"K","paperWidth":"wide","lines":[]}]})"_s;
        setStored(broken);
        makePage();
        page->selectTab(1);
        page->addTemplate();
        page->editor()->save();
        QTRY_VERIFY(rig->config->state().printTemplateJson != broken);
        // The backup must be the original text, character for character. It can be read as soon as
        // the config has changed because it is written before the new templates are.
        QCOMPARE(rig->configStore.preferences.getString(QString::fromLatin1(KdsPrintService::templateBackupKey)),
                 std::optional<QString>(broken));
    }

    // Edit a template (a field, a size, a header picture), save, start the holder again and print: the
    // stored JSON and the ticket on a loopback printer carry the new layout.
    void roundTrip_editSaveRestartPrint()
    {
        makePage();
        page->selectTab(2);
        page->openTemplate(page->cards().first().toMap().value(u"id"_s).toString());
        // The page owns the editor and drops it when a save succeeds, so this pointer is used only
        // up to save().
        TemplateEditorController *editor = page->editor();
        // Nothing is selected yet, so the field goes to the end of the lines and does not shift
        // index 6, which is tapped next.
        editor->insertField(u"footer"_s, u"channel"_s, u"来源"_s);
        editor->tapPreview(6, -1); // the order number
        editor->setFontSize(1);
        editor->addAreaChip(1);
        // The picture is 320 pixels wide for a width of 40 mm. At 8 dots per millimetre that is
        // 320 dots, the width expected on the ticket.
        editor->applyImage(pngOf(320, 112));
        editor->setWidthText(u"40"_s);
        const PrintTemplate edited = editor->buildResult();
        QVERIFY(!edited.header.elements.first().data.isEmpty());
        editor->save();
        QTRY_VERIFY(PrintTemplateManager::templatesOf(stored(), u"production"_s)->first() == edited);
        const QString json = rig->config->state().printTemplateJson;
        // The exact text fixes the format: the key order, sizes as numbers, and unset values
        // written as null instead of left out.
        QVERIFY(json.contains(
            uR"({"type":"field","field":"channel","label":"来源","text":null,"align":"left","fontSize":0,"attrFontSize":null,"addFontSize":null,"remarkFontSize":null,"showRemark":true,"showPrice":false,"bold":false})"_s));
        // Writing the parsed map again must give the same text, so loading and saving does not
        // alter templates nobody edited.
        QCOMPARE(PrintTemplateManager::templatesToJson(stored()), json); // compact and in order

        // The service and the page were built on the old config holder, so both go before it is
        // replaced. The store survives, and the new holder has to read the templates back from it.
        rig->service.reset();
        page.reset();
        rig->config = rig->configStore.start();
        rig->service = std::make_unique<KdsPrintService>(
            KdsPrintService::Deps{*rig->config, rig->state, rig->jobs, rig->status, rig->sender, rig->hub, *rig->db,
                                  rig->configStore.preferences, rig->logQueue, rig->clock});
        QCOMPARE(rig->config->state().printTemplateJson, json);

        kdstest::FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        const Printer local = kdstest::networkPrinter(u"A"_s, printer, {u"production"_s});
        rig->setPrinters({local});
        SalesDetail line;
        line.id = u"1"_s;
        line.salesNo = u"NO-1"_s;
        line.itemName = u"鱼"_s;
        line.currCrossoutNum = 1;
        line.channel = u"meituan"_s; // an empty field prints no line
        const KdsPrintOutcome outcome = kdstest::finishTask(
            rig->clock, rig->service->printCrossItem({line}, KdsPrintType::production, local, u"出品单"_s),
            kdstest::kLoopbackPace);
        QVERIFY(outcome.ok);
        // The ticket arrives through a socket, so it is awaited even though the task has already
        // reported success.
        QTRY_COMPARE(printer.tickets().size(), 1);
        const kdstest::EscPosDocument ticket = printer.tickets().first();
        QVERIFY(ticket.lines.first().isImage());
        QCOMPARE(ticket.lines.first().image.width(), 320);
        // Stays 0 if no line shows the order number, so a missing line fails the comparison with 2
        // below.
        int orderNoMag = 0;
        QString lastText;
        for (const kdstest::EscPosLine &l : ticket.lines) {
            if (l.isImage())
                continue;
            if (l.text.contains(u"NO-1"_s))
                orderNoMag = l.widthMag;
            // Overwritten until the last line with visible text, which passes over blank lines at
            // the end of the ticket.
            if (!l.text.trimmed().isEmpty())
                lastText = l.text;
        }
        // Font size 1, medium, prints at double width.
        QCOMPARE(orderNoMag, 2);
        // The field was added at the end, so it must be the last text, with the channel code
        // turned into its display name. A failure prints the line that was found instead.
        QVERIFY2(lastText.startsWith(u"来源"_s) && lastText.contains(u"美团"_s), qPrintable(lastText));
    }
};

KDS_TEST_CLASS(TemplateListTest)
#include "template_list_test.moc"
