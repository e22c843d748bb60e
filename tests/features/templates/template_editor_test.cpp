/*
 * Calls the template editor the way a page would, then reads back its lines, property panel, area
 * tiles and preview rows. open() puts a new editor around a template, and the test then selects,
 * edits and compares. The selection ties the steps together: it decides where a new line lands,
 * what the property setters change and which element takes a picture, so the order of taps and
 * edits matters. Refusals are read from the dialog service and the captured log. The last two
 * tests use static layout and preview calculations and need no editor.
 */
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "features/templates/template_editor_controller.h"
#include "features/templates/template_preview_rows.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "test_registry.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kds;

namespace {

// Encodes a plain white picture in memory. The fill is needed because a new QImage has
// uninitialised pixels, which would otherwise end up in the encoded bytes.
QByteArray imageBytes(int width, int height, const char *format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

PrintTemplateLine textLine(const QString &text)
{
    PrintTemplateLine l;
    l.type = PrintLineType::text;
    l.text = text;
    return l;
}

} // namespace

// Nothing resets clock, dialogs or router between tests; open() replaces only the texts and the
// editor. A test that reads a notice therefore has to trigger it itself.
class TemplateEditorTest : public QObject
{
    Q_OBJECT

    kdstest::ManualClock clock;
    DialogService dialogs{clock};
    std::unique_ptr<KdsTexts> texts;
    Router router{clock, [] { return true; }};
    std::unique_ptr<TemplateEditorController> editor;

    // Gives the test a new editor, so no selection or edit carries over. The texts come first
    // because the editor's tools are built from them, and the locale decides the language of the
    // wording.
    void open(PrintTemplate tpl, QLocale locale = QLocale(QLocale::Chinese, QLocale::China))
    {
        texts = std::make_unique<KdsTexts>(locale);
        editor = std::make_unique<TemplateEditorController>(ScreenTools{router, dialogs, *texts, {}}, std::move(tpl));
    }
    // Sixteen lines with the first separator at index 8, and no header or footer elements. The
    // indexes checked below depend on this layout.
    PrintTemplate defaults() { return PrintTemplateManager::defaultTemplate(u"t1"_s, u"出品单"_s, 80); }
    // A line without a field key reads as an empty string, so a comparison fails with a readable
    // value. The index must lie inside the list.
    QString fieldAt(int i) const { return editor->lines().at(i).field.value_or(QString()); }

private Q_SLOTS:
    // A new line goes after the selected body line. With no body line selected, a header field
    // goes before the first separator and a footer field to the end. The inserted line becomes the
    // selection, so further insertions continue below it.
    void insertionRules()
    {
        open(defaults());
        editor->insertHeaderField(1); // 店名, nothing selected: before the first separator
        QCOMPARE(editor->lines().size(), 17);
        QCOMPARE(fieldAt(8), u"storeName"_s);
        QCOMPARE(editor->lines().at(8).label, std::optional<QString>(u"店名"_s));
        QCOMPARE(editor->selIndex(), std::optional<int>(8));
        QCOMPARE(editor->panel()->title(), u"行 9"_s);
        QCOMPARE(editor->panel()->subtitle(), u"字段（storeName）"_s);

        editor->tapPreview(2, -1); // body line 3 selected: the next chip goes after it
        editor->insertFooterField(3); // 茶位费
        QCOMPARE(fieldAt(3), u"ttlTeaAmt"_s);
        QCOMPARE(editor->selIndex(), std::optional<int>(3));

        editor->selectArea(true, 0); // an element selected acts as nothing selected
        editor->insertFooterField(3);
        QCOMPARE(fieldAt(int(editor->lines().size()) - 1), u"ttlTeaAmt"_s);
        QCOMPARE(editor->selKind(), TemplateEditorController::SelKind::line);

        editor->tapPreview(int(editor->lines().size()) - 1, -1);
        editor->insertQuick(1);
        QCOMPARE(editor->lines().last().type, PrintLineType::separator);
        QCOMPARE(editor->selIndex(), std::optional<int>(int(editor->lines().size()) - 1));
    }

    // A header field has no separator to go before here, so it falls back to the end: index 2
    // after two text lines.
    void headerField_withoutSeparator_isAppended()
    {
        PrintTemplate t = defaults();
        t.lines = {textLine(u"a"_s), textLine(u"b"_s)};
        open(t);
        editor->insertHeaderField(0);
        QCOMPARE(fieldAt(2), u"title"_s);
    }

    void quickText_isInTheDisplayLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("zh") << QLocale(QLocale::Chinese, QLocale::China) << u"自定义文本"_s;
        QTest::newRow("en") << QLocale(QLocale::English, QLocale::UnitedStates) << u"Custom Text"_s;
    }
    void quickText_isInTheDisplayLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        open(defaults(), locale);
        editor->insertQuick(0);
        QCOMPARE(editor->lines().last().text, std::optional<QString>(text));
        QCOMPARE(editor->lines().last().type, PrintLineType::text);
    }

    // Starts with a single line, which is first and last at once and can move neither way.
    // Deleting down to an empty list must also leave the panel empty.
    void lineProperties_moveAndDelete()
    {
        PrintTemplate t = defaults();
        t.lines = {textLine(u"only"_s)};
        open(t);
        QCOMPARE(editor->panelKind(), u"none"_s);
        editor->tapPreview(0, -1);
        QVERIFY(!editor->panel()->canMoveUp());
        QVERIFY(!editor->panel()->canMoveDown());
        editor->setFieldText(u"新文本"_s);
        editor->setAlign(2);
        editor->setFontSize(1);
        editor->setBold(true);
        QCOMPARE(editor->lines().first().text, std::optional<QString>(u"新文本"_s));
        QCOMPARE(editor->lines().first().align, PrintAlign::right);
        QCOMPARE(editor->lines().first().fontSize, PrintFontSize::medium);
        QVERIFY(editor->lines().first().bold);
        // The key joins the kind of the selection and its index. A header element has h_ in front,
        // as in h_text_1 further down.
        QCOMPARE(editor->panel()->fieldKey(), u"text_0"_s);

        editor->insertQuick(3); // an item row after it
        QCOMPARE(editor->panel()->attrFont(), 0); // unset shows as normal
        editor->setRemarkFont(2);
        editor->setShowPrice(true);
        QCOMPARE(editor->lines().at(1).remarkFontSize, std::optional<PrintFontSize>(PrintFontSize::large));
        // Setting the remark size must not fill in the attribute size, which stays unset although
        // the panel shows it as 0.
        QVERIFY(!editor->lines().at(1).attrFontSize);
        QVERIFY(editor->lines().at(1).showPrice);
        // The item row moves from 1 to 0 and the selection moves with it, so the following steps
        // still act on that row.
        editor->moveUp();
        QCOMPARE(editor->lines().first().type, PrintLineType::itemRow);
        QCOMPARE(editor->selIndex(), std::optional<int>(0));
        editor->moveUp(); // at the top: nothing
        QCOMPARE(editor->lines().first().type, PrintLineType::itemRow);
        // The remaining line does not inherit the selection; it has to be tapped before another
        // delete can reach it.
        editor->deleteSelected();
        QCOMPARE(editor->lines().size(), 1);
        QCOMPARE(editor->panelKind(), u"none"_s);
        editor->tapPreview(0, -1);
        editor->deleteSelected();
        QVERIFY(editor->lines().isEmpty());
        QCOMPARE(editor->panelKind(), u"none"_s);
    }

    // The page binds to the panel object: it is announced when what it shows changes, not on every edit, and
    // never keeps showing a line that is gone.
    void panel_announcesOnlyWhatItShows()
    {
        PrintTemplate t = defaults();
        t.lines = {textLine(u"only"_s)};
        open(t);
        // The spy watches one panel object for the whole test, so the counts also require the
        // editor to keep that object instead of making a new one per selection.
        QSignalSpy panelChanged(editor->panel(), &TemplatePropertyPanel::changed);
        editor->tapPreview(0, -1);
        QCOMPARE(panelChanged.size(), 1);
        QCOMPARE(editor->panel()->fieldText(), u"only"_s);
        QVERIFY(editor->panel()->hasField());
        QVERIFY(!editor->panel()->isImage());

        editor->setName(u"新名称"_s); // the editor changed, the panel did not
        editor->toggleLibrary();
        QCOMPARE(panelChanged.size(), 1);

        editor->setBold(true);
        QCOMPARE(panelChanged.size(), 2);
        QVERIFY(editor->panel()->bold());

        editor->deleteSelected();
        QCOMPARE(panelChanged.size(), 3);
        QCOMPARE(editor->panel()->view(), TemplatePanelView());
    }

    void emptyFieldKey_showsOnlyTheType()
    {
        PrintTemplate t = defaults();
        PrintTemplateLine l;
        l.type = PrintLineType::field;
        // The optional is set but holds a null string, which differs from having no field. The
        // subtitle then drops the brackets that otherwise hold the key.
        l.field = QString();
        t.lines = {l};
        open(t);
        editor->tapPreview(0, -1);
        QCOMPARE(editor->panel()->subtitle(), u"字段"_s);
    }

    void areaElements_selectionFollowsDeletes()
    {
        open(defaults());
        editor->addAreaChip(1); // header image on a template without one
        QCOMPARE(editor->headerArea()->elements.size(), 1);
        QCOMPARE(editor->selKind(), TemplateEditorController::SelKind::header);
        QCOMPARE(editor->areaTiles().first().toMap().value(u"text"_s).toString(), u"图片（待上传）"_s);
        editor->addAreaChip(0);
        editor->addAreaChip(0);
        editor->addAreaChip(2); // a footer text: selected now
        // The header now holds image, text, text, and index 2 is the second text. Removing the
        // image at 0 moves that text to 1, and the selection must follow it. The footer delete
        // after that must not shift it.
        editor->selectArea(true, 2);
        editor->deleteAreaElement(true, 0);
        QCOMPARE(editor->selIndex(), std::optional<int>(1));
        editor->deleteAreaElement(false, 0);
        QCOMPARE(editor->selIndex(), std::optional<int>(1));
        QCOMPARE(editor->selKind(), TemplateEditorController::SelKind::header);
        editor->setFieldText(QString());
        QCOMPARE(editor->areaTiles().at(1).toMap().value(u"text"_s).toString(), u"文字：（空）"_s);
        QCOMPARE(editor->panel()->fieldKey(), u"h_text_1"_s);
        QVERIFY(!editor->panel()->canMoveDown());
        editor->moveUp();
        QCOMPARE(editor->selIndex(), std::optional<int>(0));
        // Selecting a body line replaces the area selection, so deleting a header element now must
        // leave index 4 alone.
        editor->tapPreview(4, -1);
        editor->deleteAreaElement(true, 0);
        QCOMPARE(editor->selKind(), TemplateEditorController::SelKind::line);
        QCOMPARE(editor->selIndex(), std::optional<int>(4));
        // Here the selected element itself is deleted, and the header has no other, so no
        // selection remains.
        editor->selectArea(true, 0);
        editor->deleteAreaElement(true, 0);
        QVERIFY(!editor->selIndex());
        QVERIFY(editor->headerArea()); // an emptied area stays
    }

    // A number above zero is stored as the width. Zero, negative, non-numeric and empty input
    // leave 40 mm, the width a new image element starts with.
    void imageWidth_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("50") << u"50"_s << 50.0;
        QTest::newRow("12.5") << u"12.5"_s << 12.5;
        QTest::newRow("0") << u"0"_s << 40.0;
        QTest::newRow("-3") << u"-3"_s << 40.0;
        QTest::newRow("letters") << u"abc"_s << 40.0;
        QTest::newRow("empty") << u""_s << 40.0;
    }
    void imageWidth()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        open(defaults());
        editor->addAreaChip(3);
        QCOMPARE(editor->panel()->widthText(), u"40.0"_s);
        editor->setWidthText(typed);
        QCOMPARE(editor->footerArea()->elements.first().widthMm, stored);
        QCOMPARE(editor->footerArea()->elements.first().heightMm, 14.0);
        QCOMPARE(editor->panel()->widthText(), typed); // the field keeps what was typed
    }

    // A picked picture is checked before it is stored; a wide one is scaled to the printable width. A refused
    // one is told and logged with its reason.
    void pickedImage_isChecked_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("storedWidth"); // 0: refused
        QTest::addColumn<QString>("notice"); // of a refusal
        QTest::addColumn<QString>("reason"); // logged for a refusal
        QTest::newRow("small png kept") << imageBytes(200, 80) << 200 << QString() << QString();
        QTest::newRow("jpeg kept") << imageBytes(100, 50, "JPEG") << 100 << QString() << QString();
        QTest::newRow("wide png scaled") << imageBytes(1200, 400) << 576 << QString() << QString();
        const QString unreadable = u"不是可识别的 PNG、JPG、BMP 或 GIF 图片"_s;
        QTest::newRow("not a picture") << QByteArray("not an image at all") << 0
                                       << u"图片无法识别，请选择 PNG、JPG、BMP 或 GIF 图片"_s << unreadable;
        QTest::newRow("svg is no printable picture")
            << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>") << 0
            << u"图片无法识别，请选择 PNG、JPG、BMP 或 GIF 图片"_s << unreadable;
        // This is just 50,000 pixels in all, but one side is over 4096: the limit applies to the
        // sides, not the area.
        QTest::newRow("too many pixels") << imageBytes(5000, 10) << 0 << u"图片尺寸过大（不超过 4096×4096 像素）"_s
                                         << u"尺寸超过 4096×4096 像素"_s;
        // These bytes are no picture either, yet the expected reason is the file size, so the size
        // has to be checked before the format.
        QTest::newRow("too large a file")
            << QByteArray(3 * 1024 * 1024, 'x') << 0 << u"图片文件过大（不超过 2 MB）"_s << u"文件超过 2 MB"_s;
    }
    void pickedImage_isChecked()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, storedWidth);
        QFETCH(QString, notice);
        QFETCH(QString, reason);
        const auto logs = kdstest::LogCapture::attach();
        open(defaults());
        // The new header image element is selected at once, and applyImage stores into the
        // selected element.
        editor->addAreaChip(1);
        editor->applyImage(bytes);
        const QString data = editor->headerArea()->elements.first().data;
        const QList<merrow::LogRecord> refusals = logs->matching(u"[打印机] 图片未采用"_s);
        if (storedWidth == 0) {
            QVERIFY(data.isEmpty());
            QVERIFY(dialogs.noticeIsError());
            QCOMPARE(dialogs.noticeText(), notice);
            QCOMPARE(editor->areaTiles().first().toMap().value(u"text"_s).toString(), u"图片（待上传）"_s);
            QCOMPARE(refusals.size(), 1);
            QVERIFY(refusals.first().data);
            QCOMPARE(refusals.first().data->at("reason").get<QString>(), reason);
            return;
        }
        QVERIFY(refusals.isEmpty());
        QImage image;
        // The stored text is base64 of an encoded picture. Decoding it shows that it can still be
        // read and gives the width after any scaling.
        QVERIFY(image.loadFromData(QByteArray::fromBase64(data.toLatin1())));
        QCOMPARE(image.width(), storedWidth);
        QVERIFY(editor->panel()->hasImage());
        QVERIFY(editor->panel()->imageSource().startsWith(u"data:image/"_s));
        QCOMPARE(editor->areaTiles().first().toMap().value(u"text"_s).toString(), u"图片"_s);
        // Clearing removes the data but keeps the element, whose tile again says the picture is
        // waiting for upload.
        editor->clearImage();
        QVERIFY(editor->headerArea()->elements.first().data.isEmpty());
        QCOMPARE(editor->areaTiles().first().toMap().value(u"text"_s).toString(), u"图片（待上传）"_s);
    }

    // A template holds at most five pictures: a sixth is refused with its notice before it is read, while a
    // picture held already may be replaced.
    void pickedImage_pastTheTemplatesBound_isRefused()
    {
        PrintTemplate t = defaults();
        PrintAreaElement picture;
        picture.type = PrintAreaElementType::image;
        picture.data = QString::fromLatin1(imageBytes(100, 40).toBase64());
        PrintArea header;
        // Three pictures here and two in the footer make five, so the bound has to count across
        // both areas. The third footer element is an image without data.
        header.elements = {picture, picture, picture};
        PrintArea footer;
        footer.elements = {picture, picture, PrintAreaElement{}};
        footer.elements.last().type = PrintAreaElementType::image;
        t.header = header;
        t.footer = footer;
        const auto logs = kdstest::LogCapture::attach();
        open(t);
        editor->selectArea(false, 2);
        editor->applyImage(imageBytes(200, 80));
        QVERIFY(dialogs.noticeIsError());
        QCOMPARE(dialogs.noticeText(), u"每个模板最多 5 张图片"_s);
        const QList<merrow::LogRecord> refusals = logs->matching(u"[打印机] 图片未采用"_s);
        QCOMPARE(refusals.size(), 1);
        QVERIFY(refusals.first().data);
        QCOMPARE(refusals.first().data->at("reason").get<QString>(), u"模板图片超过 5 张"_s);
        QVERIFY(editor->footerArea()->elements.last().data.isEmpty());
        // This element already has a picture, so the total stays at five. The width tells new from
        // old: 200 pixels against 100.
        editor->selectArea(true, 1);
        editor->applyImage(imageBytes(200, 80));
        QImage replaced;
        QVERIFY(replaced.loadFromData(QByteArray::fromBase64(editor->headerArea()->elements.at(1).data.toLatin1())));
        QCOMPARE(replaced.width(), 200);
    }

    // The lines and area elements come from the default again, while id, typed name and the 58 mm
    // stay. The selected header element disappears in the process, so the selection moves to the
    // first body line.
    void restoreDefault_keepsIdNameAndWidth()
    {
        PrintTemplate t = PrintTemplateManager::defaultTemplate(u"x"_s, u"旧名"_s, 58);
        t.lines = {textLine(u"a"_s)};
        t.header.elements = {PrintAreaElement{}};
        open(t);
        editor->setName(u"  新名  "_s);
        editor->selectArea(true, 0);
        editor->restoreDefault();
        const PrintTemplate r = editor->buildResult();
        QCOMPARE(r.id, u"x"_s);
        QCOMPARE(r.name, u"新名"_s);
        QCOMPARE(r.paperWidth, 58);
        QCOMPARE(r.lines.size(), 16);
        QVERIFY(r.header.elements.isEmpty());
        QCOMPARE(editor->selKind(), TemplateEditorController::SelKind::line);
        QCOMPARE(editor->selIndex(), std::optional<int>(0));
        QCOMPARE(dialogs.noticeText(), u"已恢复为默认模板样式"_s);
        // Only spaces are left of the name, which trims to nothing, so the result falls back to
        // the name the template was opened with.
        editor->setName(u"   "_s);
        QCOMPARE(editor->buildResult().name, u"旧名"_s);
    }

    // Preview rows carry the index of the template line they were drawn from, which links a tap to
    // its highlight. Opening the print preview dialog must not disturb the selection.
    void previewHighlightsTheSelection()
    {
        open(defaults());
        editor->tapPreview(2, -1);
        int highlighted = 0;
        for (const QVariant &row : editor->previewLines())
            if (row.toMap().value(u"highlighted"_s).toBool()) {
                ++highlighted;
                QCOMPARE(row.toMap().value(u"sourceIndex"_s).toInt(), 2);
            }
        QCOMPARE(highlighted, 1);
        editor->previewPrint();
        QVERIFY(dialogs.current());
        QCOMPARE(editor->selIndex(), std::optional<int>(2));
    }

    // Checks both sides of each breakpoint: 1000 and up is wide, 600 to 999 medium, below that
    // narrow, and wide actions start at 800. The library is taller than the preview at 400 but
    // lower at 1200.
    void layouts()
    {
        QCOMPARE(TemplateEditorController::layoutFor(1000), u"wide"_s);
        QCOMPARE(TemplateEditorController::layoutFor(999), u"medium"_s);
        QCOMPARE(TemplateEditorController::layoutFor(600), u"medium"_s);
        QCOMPARE(TemplateEditorController::layoutFor(599), u"narrow"_s);
        QVERIFY(TemplateEditorController::wideActions(800));
        QVERIFY(!TemplateEditorController::wideActions(799));
        QCOMPARE(TemplateEditorController::libraryHeightFor(400), 150.0);
        QCOMPARE(TemplateEditorController::previewHeightFor(400), 140.0);
        QCOMPARE(TemplateEditorController::libraryHeightFor(1200), 220.0);
        QCOMPARE(TemplateEditorController::previewHeightFor(1200), 320.0);
    }

    void previewImageScale()
    {
        RenderedPrintLine line;
        line.imageData = u"x"_s;
        line.widthMm = 40;
        line.heightMm = 40;
        QCOMPARE(TemplatePreviewRows::imageWidthShare(line, 80), 0.5); // 144 of 288 pixels
        QCOMPARE(TemplatePreviewRows::imageAspect(line), 1.0);
        line.widthMm.reset();
        QCOMPARE(TemplatePreviewRows::imageWidthShare(line, 80), 0.8);
        // The height is still set, but one missing size is enough for the fallback. 0.35 equals 14
        // divided by 40, the size of a new image element.
        QCOMPARE(TemplatePreviewRows::imageAspect(line), 0.35);
        QVERIFY(TemplatePreviewRows::imageSource(u"!!notbase64"_s).isEmpty());
    }
};

KDS_TEST_CLASS(TemplateEditorTest)
#include "template_editor_test.moc"
