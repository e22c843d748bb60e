/*
 * Checks how print templates are read, written and laid out as ticket lines, and how pictures
 * stored in them are held to limits. Templates come from JSON text or are built by small helpers,
 * go through the renderer with a data context, and the resulting lines are compared by content,
 * size, alignment and source index. Widths are counted in print columns, where a CJK character
 * takes two, so expected rows are spelled out with exact padding. Each test builds its own
 * templates and context, so no order between tests is needed. Slots ending in _data supply the
 * rows for the slot of the same name.
 */
#include "engine/config/print_image_check.h"
#include "engine/printing/kds_print_content.h"
#include "engine/printing/print_samples.h"
#include "engine/printing/print_template.h"
#include "engine/printing/print_template_renderer.h"
#include "features/templates/template_preview_rows.h"
#include "test_json.h"
#include "test_pictures.h"
#include "test_registry.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>
#include <limits>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// Padding between the left and right part of a row. The counts passed in are columns left over,
// not character counts: for 红烧肉 (6 columns) and "x1 份" (5) on a 48-column line it is 48 - 6 - 5 =
// 37.
QString spaces(int n)
{
    return QString(n, u' ');
}

// The card sample of the template list page for the kitchen purpose.
PrintDataContext sampleContext()
{
    PrintDataContext c;
    c.title = u"制作单"_s;
    c.storeName = u"Vazzik智能餐厅"_s;
    c.tabSerial = u"A001"_s;
    c.tabNameOrMealNo = u"大堂 08 桌"_s;
    c.areaName = u"大堂"_s;
    c.salesNo = u"20260815-001"_s;
    c.user = u"小王"_s;
    c.remark = u"不要香菜"_s;
    // Quantity and amount are ready-made texts that get printed as given. They are not the sum of
    // the items below, which would come to 4 pieces and 58 + 28 + 2 × 3 = 92, so a test that sees
    // 116.00 knows nothing was recalculated.
    c.salesQty = u"2"_s;
    c.salesAmt = u"116.00"_s;
    c.doPrintTime = u"2026-08-15 12:00:00"_s;
    // The order within a row is name, quantity, unit, price, remark, tastes, add-ons. Only the
    // first dish has a remark, so it is the only one that yields a second line on the ticket.
    c.items = {
        PrintItemRow{u"红烧肉"_s, 1, u"份"_s, 58, u"少油"_s, QString(), {}},
        PrintItemRow{u"清炒时蔬"_s, 1, u"份"_s, 28, QString(), QString(), {}},
        PrintItemRow{u"米饭"_s, 2, u"碗"_s, 3, QString(), QString(), {}},
    };
    return c;
}

// An item row stands for all dishes of the context, not for one: rendering repeats it for each
// entry in items. Members not set here keep their defaults, and tests change them on the returned
// copy.
PrintTemplateLine itemRow(PrintFontSize size = PrintFontSize::normal)
{
    PrintTemplateLine l;
    l.type = PrintLineType::itemRow;
    l.fontSize = size;
    return l;
}

// Header and footer stay empty, so every rendered line comes from the given lines and its source
// index is a position in that list.
PrintTemplate withLines(QList<PrintTemplateLine> lines, qint64 width = 80)
{
    PrintTemplate t;
    t.id = u"t"_s;
    t.paperWidth = width;
    t.lines = std::move(lines);
    return t;
}

// Has neither lines nor areas; the caller adds the one element it wants to test, which keeps the
// path of a refused picture predictable.
PrintTemplate withLinesForPictures()
{
    PrintTemplate t;
    t.id = u"k1"_s;
    t.name = u"厨房"_s;
    return t;
}

// Templates of one purpose holding one picture in the header.
QString templatesWithPicture(const QString &data)
{
    PrintTemplate t = withLinesForPictures();
    PrintAreaElement logo;
    logo.type = PrintAreaElementType::image;
    logo.data = data;
    t.header.elements = {logo};
    return PrintTemplateManager::templatesToJson(PrintTemplateMap{{u"kitchen"_s, {t}}});
}

// Keeps the texts only. Size, alignment, source index and the row flags are lost here and have to
// be checked on the rendered lines themselves.
QStringList contents(const RenderedPrint &r)
{
    QStringList out;
    for (const RenderedPrintLine &l : r.lines)
        out << l.content;
    return out;
}

} // namespace

class TemplateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Pictures of stored templates are held to the editor's limits whatever brought them: one past a limit is
    // left out (its element stays, empty) and named; a wide one is kept scaled to the print head; a text whose
    // pictures all pass is kept as it came.
    void storedPictures_heldToTheEditorsLimits_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("refusal"); // empty: kept
        QTest::addColumn<int>("storedWidth"); // 0: left out
        QTest::newRow("within the limits") << kdstest::pictureBase64(300, 120) << QString() << 300;
        QTest::newRow("at the print head") << kdstest::pictureBase64(576, 40) << QString() << 576;
        QTest::newRow("wider: scaled down") << kdstest::pictureBase64(1200, 100, "JPG") << QString() << 576;
        // This row and the next pin the limit from both sides: 4096 pixels wide is still accepted
        // and scaled to 576, one more is refused instead of being scaled.
        QTest::newRow("at the pixel limit") << kdstest::pictureBase64(4096, 40) << QString() << 576;
        QTest::newRow("past the pixel limit") << kdstest::pictureBase64(4097, 40) << u"too many pixels"_s << 0;
        // BMP stores its pixels uncompressed, so 1000 × 800 already makes a file of megabytes
        // while staying well under the width limit. That way the file size is what gets it
        // refused.
        QTest::newRow("past the file size") << kdstest::pictureBase64(1000, 800, "BMP") << u"file too large"_s << 0;
        QTest::newRow("no picture") << QString::fromLatin1(QByteArray("not an image").toBase64()) << u"unreadable"_s
                                    << 0;
        QTest::newRow("no Base64") << u"%%%"_s << u"unreadable"_s << 0;
    }
    void storedPictures_heldToTheEditorsLimits()
    {
        QFETCH(QString, picture);
        QFETCH(QString, refusal);
        QFETCH(int, storedWidth);
        const QString text = templatesWithPicture(picture);
        QStringList refused;
        const QString stored = printTemplatesWithCheckedImages(text, &refused);
        // The element is copied out by value within this one statement, because the parsed
        // templates are a temporary that is gone at its end. Keeping a pointer or reference from
        // templatesOf would leave it dangling.
        const PrintAreaElement logo =
            PrintTemplateManager::templatesOf(PrintTemplateManager::templatesFromJson(stored), u"kitchen"_s)
                ->first()
                .header.elements.first();
        QCOMPARE(logo.type, PrintAreaElementType::image);
        if (storedWidth == 0) {
            QVERIFY(logo.data.isEmpty());
            // A refusal names the purpose, the template's index in it, the area and the element's
            // index, followed by the reason. With one template and one element both indexes are 0.
            QCOMPARE(refused, QStringList{u"kitchen[0].header.elements[0]: "_s + refusal});
            return;
        }
        QVERIFY(refused.isEmpty());
        // The buffer is not opened here: QImageReader opens a closed device itself. Its size()
        // gives the dimensions of the stored picture, which is what the limit is about.
        QBuffer file;
        file.setData(QByteArray::fromBase64(logo.data.toLatin1()));
        QCOMPARE(QImageReader(&file).size().width(), storedWidth);
        // Holds for the pictures whose width was already fine (300 and 576). A scaled one, such as
        // 1200 to 576, has been encoded anew, so its text must differ and only the width is
        // checked.
        if (storedWidth == QImage(QImage::fromData(QByteArray::fromBase64(picture.toLatin1()))).width())
            QCOMPARE(stored, text); // nothing to change: the text as it came
        // Checked again, nothing changes.
        QCOMPARE(printTemplatesWithCheckedImages(stored), stored);
    }

    // Separates text that is merely empty from text that is wrong. No text, an empty object and an
    // empty list for a purpose are normal and silent; a list at the top or broken JSON is
    // reported. The templates returned are the same in both cases.
    void emptyOrUnusableTexts_giveTheBuiltInTemplates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("problem");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("list") << u"[]"_s << true;
        QTest::newRow("empty object") << u"{}"_s << false;
        QTest::newRow("empty kitchen list") << uR"({"kitchen":[]})"_s << false;
        QTest::newRow("not JSON") << u"{kitchen"_s << true;
    }
    void emptyOrUnusableTexts_giveTheBuiltInTemplates()
    {
        QFETCH(QString, text);
        QFETCH(bool, problem);
        const PrintTemplateManager::ReadResult r = PrintTemplateManager::read(text);
        // Falling back means the full built-in set, also when the text names a purpose but gives
        // it no templates. The checks after it pin the set's size and order, since the map is read
        // by position here.
        QCOMPARE(r.templates, PrintTemplateManager::defaultTemplates());
        QCOMPARE(!r.problems.isEmpty(), problem);
        QCOMPARE(r.templates.size(), 4);
        QCOMPARE(r.templates[0].first, u"receipt"_s);
        QCOMPARE(r.templates[3].second[0].lines.size(), 3);
    }

    // A purpose may hold a bare template object instead of a list and is then read as a list of
    // one. Absent members get defaults, but absent lines stay empty rather than being filled from
    // the built-in template, and other purposes are not added.
    void singleTemplateObject_readsWithDefaults()
    {
        const PrintTemplateMap m = PrintTemplateManager::templatesFromJson(uR"({"kitchen":{"id":"k1"}})"_s);
        QCOMPARE(m.size(), 1);
        const PrintTemplate &t = m[0].second[0];
        QCOMPARE(t.id, u"k1"_s);
        QCOMPARE(t.name, QString());
        QCOMPARE(t.paperWidth, 80);
        QVERIFY(t.lines.isEmpty() && t.header.elements.isEmpty() && t.footer.elements.isEmpty());
    }

    // A width beyond 64 bits (a settings push can set the text) saturates instead of wrapping to a negative
    // one, and the layout reads it without overflow.
    void hugePaperWidth_saturates()
    {
        // The number is 2^64 - 1, too large for the signed 64-bit width, where a plain conversion
        // would give -1.
        const PrintTemplateMap m =
            PrintTemplateManager::templatesFromJson(uR"({"kitchen":{"id":"k1","paperWidth":18446744073709551615}})"_s);
        const PrintTemplate &t = m[0].second[0];
        QCOMPARE(t.paperWidth, std::numeric_limits<qint64>::max());
        QCOMPARE(PrintTemplateRenderer::columnsForWidth(t.paperWidth), 48);
        QCOMPARE(PrintTemplateRenderer::maxImageWidthMm(t.paperWidth), 72.0);
        // The smallest width checks the other end: subtracting the margin in integers would
        // overflow, so the expected value is computed in double. At this magnitude a double cannot
        // resolve a difference of 4, so the check is about sign and size, not the margin.
        QCOMPARE(PrintTemplateRenderer::maxImageWidthMm(std::numeric_limits<qint64>::min()),
                 double(std::numeric_limits<qint64>::min()) - 4);
    }

    // A value of the wrong kind falls back for that value only: the other templates and members stay.
    void wrongKinds_fallBackMemberByMember()
    {
        // Mixes values of the wrong JSON kind (1.5, "yes", "wide", 5, and 7 for a whole purpose)
        // with readable but unknown ones ("logo", "middle", font size 7). Good values stand next
        // to them, to show that these survive.
        const QString text = uR"({"kitchen":[{"id":"k1","name":"厨房","paperWidth":58,"lines":[
            {"type":"text","text":"欢迎","fontSize":1.5,"bold":"yes","align":"right"},
            {"type":"logo","align":"middle","fontSize":7,"attrFontSize":0}]}],
            "label":[{"id":"l1","paperWidth":"wide","header":{"elements":[{"type":"image"},{"text":5}]}}],
            "production":7})"_s;
        const PrintTemplateManager::ReadResult r = PrintTemplateManager::read(text);
        // A purpose whose value is neither object nor list is dropped, not replaced by its
        // built-in templates: kitchen and label remain, production is gone.
        QCOMPARE(r.templates.size(), 2);
        const PrintTemplate &k = r.templates[0].second[0];
        QCOMPARE(k.name, u"厨房"_s);
        QCOMPARE(k.paperWidth, 58);
        QCOMPARE(k.lines[0].text, std::optional<QString>(u"欢迎"_s));
        QCOMPARE(k.lines[0].fontSize, PrintFontSize::normal);
        QCOMPARE(k.lines[0].bold, false);
        QCOMPARE(k.lines[0].align, PrintAlign::right);
        // An unknown line type becomes a field line and an unknown alignment becomes left, whereas
        // an area element defaults to centre, as checked below for the picture.
        QCOMPARE(k.lines[1].type, PrintLineType::field);
        QCOMPARE(k.lines[1].align, PrintAlign::left);
        QCOMPARE(k.lines[1].fontSize, PrintFontSize::normal);
        QCOMPARE(k.lines[1].attrFontSize, std::optional<PrintFontSize>(PrintFontSize::normal));
        const PrintTemplate &l = r.templates[1].second[0];
        QCOMPARE(l.paperWidth, 80);
        QCOMPARE(l.header.elements.size(), 2);
        QCOMPARE(l.header.elements[0].type, PrintAreaElementType::image);
        QCOMPARE(l.header.elements[0].widthMm, 40.0);
        QCOMPARE(l.header.elements[0].align, PrintAlign::center);
        QCOMPARE(l.header.elements[1].type, PrintAreaElementType::text);
        QCOMPARE(l.header.elements[1].text, QString());
        // Each unreadable place is named, so the log says what fell back.
        QCOMPARE(r.problems.size(), 5);
        QVERIFY(r.problems.join(u'|').contains(u"kitchen[0].lines[0].fontSize"_s));
        QVERIFY(r.problems.join(u'|').contains(u"label[0].paperWidth"_s));
        QVERIFY(r.problems.join(u'|').contains(u"production"_s));
    }

    // The exact text matters as well as the round trip: member order, explicit nulls and the
    // absence of spaces and line breaks are all part of what is compared. A member added to a line
    // changes the expected prefix.
    void writer_isCompactOrdered_andRoundTrips()
    {
        const PrintTemplateMap defaults = PrintTemplateManager::defaultTemplates();
        const QString text = PrintTemplateManager::templatesToJson(defaults);
        QVERIFY(!text.contains(u"\": "_s) && !text.contains(u", \""_s) && !text.contains(u'\n'));
        QVERIFY(text.startsWith(
            uR"({"receipt":[{"id":"receipt","name":"出品小票","paperWidth":80,"lines":[{"type":"field","field":"title","label":"标题","text":null,"align":"center","fontSize":2,"attrFontSize":null,"addFontSize":null,"remarkFontSize":null,"showRemark":true,"showPrice":false,"bold":true})"_s));
        PrintTemplateManager::ReadResult back = PrintTemplateManager::read(text);
        QVERIFY(back.problems.isEmpty());
        QCOMPARE(back.templates, defaults);

        PrintTemplate t = withLines({itemRow()});
        // Normal is written as 0, which must stay distinct from null, meaning no size set.
        // Treating 0 as absent would lose the setting on the way through JSON.
        t.lines[0].attrFontSize = PrintFontSize::normal;
        PrintAreaElement logo;
        logo.type = PrintAreaElementType::image;
        logo.data = u"iVBOR"_s;
        // A fractional width, together with the untouched default height, shows that millimetres
        // are written as decimals: 30.5 stays exact and 40 is written as 40.0.
        logo.widthMm = 30.5;
        t.footer.elements = {logo};
        const PrintTemplateMap custom{{u"custom"_s, {t}}};
        const QString customText = PrintTemplateManager::templatesToJson(custom);
        QVERIFY(customText.contains(uR"("attrFontSize":0,"addFontSize":null)"_s));
        QVERIFY(customText.contains(
            uR"({"type":"image","data":"iVBOR","widthMm":30.5,"heightMm":40.0,"align":"center"})"_s));
        QCOMPARE(PrintTemplateManager::templatesFromJson(customText), custom);
        QCOMPARE(PrintTemplateManager::newTemplateId(u"kitchen"_s, 1765000000123), u"kitchen_1765000000123"_s);
    }

    // The built-in template with the sample data gives the ticket the template page shows, line for line.
    void defaultTemplate_rendersTheWorkedExample()
    {
        // Renders on the default 80 mm paper. The four lines after the item header all come from
        // the single item row: three dishes plus the remark of the first. This gives 19 printed
        // lines from 16 template lines.
        const RenderedPrint r = PrintTemplateRenderer::render(
            PrintTemplateManager::defaultTemplate(u"kitchen"_s, u"制作单"_s), sampleContext());
        const QStringList expected = {
            u"标题: 制作单"_s,
            QString(),
            u"店名: Vazzik智能餐厅"_s,
            u"流水号: A001"_s,
            u"桌/牌: 大堂 08 桌"_s,
            u"桌台区域: 大堂"_s,
            u"单号: 20260815-001"_s,
            u"操作人: 小王"_s,
            QString(48, u'-'),
            u"商品明细"_s + spaces(36) + u"数量"_s,
            u"红烧肉"_s + spaces(37) + u"x1 份"_s,
            u"  备注: 少油"_s,
            u"清炒时蔬"_s + spaces(35) + u"x1 份"_s,
            u"米饭"_s + spaces(39) + u"x2 碗"_s,
            QString(48, u'-'),
            u"整单备注: 不要香菜"_s,
            u"合计数量: 2"_s,
            u"合计金额: 116.00"_s,
            u"打印时间: 2026-08-15 12:00:00"_s,
        };
        QCOMPARE(contents(r), expected);
        const QList<int> sources = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10, 11, 12, 13, 14, 15};
        // Indexing sources is in range because the comparison of the contents above has already
        // fixed the number of lines; a failing QCOMPARE leaves the function. Index 10 appears four
        // times, once for each line the item row produced.
        for (int i = 0; i < r.lines.size(); ++i)
            QCOMPARE(r.lines[i].sourceIndex, sources[i]);
        QCOMPARE(r.lines[0].fontSize, PrintFontSize::large);
        QVERIFY(r.lines[0].bold && r.lines[0].align == PrintAlign::center);
        QVERIFY(r.lines[9].isItemHeader && r.lines[9].bold);
        QVERIFY(r.lines[10].isItemRow);
        QCOMPARE(r.lines[10].itemRight, std::optional<QString>(u"x1 份"_s));
        QVERIFY(r.lines[8].isSeparator);
        QCOMPARE(r.title, u"制作单"_s);
    }

    // Only the exact widths 58 and 76 have their own column counts. Anything else gets 48, even
    // 57, which is narrower than 58; there is no interpolation or nearest match.
    void columnsAndSeparators_followThePaper_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("58") << 58 << 32;
        QTest::newRow("76") << 76 << 45;
        QTest::newRow("80") << 80 << 48;
        QTest::newRow("72") << 72 << 48;
        QTest::newRow("60") << 60 << 48;
        QTest::newRow("57") << 57 << 48;
    }
    void columnsAndSeparators_followThePaper()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        PrintTemplateLine sep;
        sep.type = PrintLineType::separator;
        QCOMPARE(contents(PrintTemplateRenderer::render(withLines({sep}, width), {})),
                 QStringList{QString(columns, u'-')});
    }

    // Each expected row fills the paper exactly. With a price on 80 mm, 肉 takes 2 columns and "x1
    // 份 58.00" takes 11, leaving 35 spaces. Whole quantities print without decimals, and a price
    // of 0 is left off even when prices are shown.
    void itemRows_data()
    {
        QTest::addColumn<PrintItemRow>("item");
        QTest::addColumn<bool>("showPrice");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("whole quantity without unit") << PrintItemRow{u"饭"_s, 2.0, {}, 0, {}, {}, {}} << false << 80
                                                     << QStringList{u"饭"_s + spaces(44) + u"x2"_s};
        QTest::newRow("half") << PrintItemRow{u"汤"_s, 0.5, {}, 0, {}, {}, {}} << false << 80
                              << QStringList{u"汤"_s + spaces(42) + u"x0.5"_s};
        QTest::newRow("price shown") << PrintItemRow{u"肉"_s, 1, u"份"_s, 58, {}, {}, {}} << true << 80
                                     << QStringList{u"肉"_s + spaces(35) + u"x1 份 58.00"_s};
        QTest::newRow("no price at 0") << PrintItemRow{u"肉"_s, 1, u"份"_s, 0, {}, {}, {}} << true << 80
                                       << QStringList{u"肉"_s + spaces(41) + u"x1 份"_s};
        // The name takes 14 × 2 = 28 columns and the quantity 5, together 33 on a 32-column line.
        // The quantity therefore moves to a line of its own instead of the name being cut.
        QTest::newRow("long name splits on 58 mm")
            << PrintItemRow{QString(14, QChar(0x5473)), 1, u"份"_s, 0, {}, {}, {}} << false << 58
            << QStringList{QString(14, QChar(0x5473)), u"x1 份"_s};
        QTest::newRow("tastes, remark and add-ons")
            << PrintItemRow{u"面"_s, 1, {}, 0, u"少辣"_s, u"微辣、加麻"_s, {u"加蛋*1"_s, u"加肠*2"_s}} << false << 80
            << QStringList{u"面"_s + spaces(44) + u"x1"_s, u"  口味: 微辣、加麻"_s, u"  备注: 少辣"_s, u"  + 加蛋*1"_s,
                           u"  + 加肠*2"_s};
    }
    void itemRows()
    {
        QFETCH(PrintItemRow, item);
        QFETCH(bool, showPrice);
        QFETCH(int, width);
        QFETCH(QStringList, lines);
        PrintTemplateLine row = itemRow();
        row.showPrice = showPrice;
        PrintDataContext c;
        c.items = {item};
        const RenderedPrint r = PrintTemplateRenderer::render(withLines({row}, width), c);
        QCOMPARE(contents(r), lines);
        // Picks out the split row: two lines, the second without the indent that taste, remark and
        // add-on lines start with. The quantity is then placed by right alignment instead of
        // padding, and the name line no longer counts as an item row with a left and a right part.
        if (lines.size() == 2 && !lines[1].startsWith(u' ')) {
            QCOMPARE(r.lines[1].align, PrintAlign::right);
            QVERIFY(!r.lines[0].isItemRow);
        }
    }

    // The printer prints medium and large rows two and three times as wide: the row is laid out in that
    // many fewer columns, so the quantity stays on the dish's line.
    void largeRows_fitTheirMagnifiedWidth_data()
    {
        QTest::addColumn<PrintFontSize>("size");
        QTest::addColumn<int>("fit");
        QTest::newRow("normal") << PrintFontSize::normal << 48;
        QTest::newRow("medium") << PrintFontSize::medium << 24;
        QTest::newRow("large") << PrintFontSize::large << 16;
    }
    void largeRows_fitTheirMagnifiedWidth()
    {
        QFETCH(PrintFontSize, size);
        QFETCH(int, fit);
        PrintDataContext c;
        c.items = {PrintItemRow{u"红烧肉"_s, 1, u"份"_s, 0, {}, {}, {}}};
        const RenderedPrint r = PrintTemplateRenderer::render(withLines({itemRow(size)}), c);
        QCOMPARE(r.lines.size(), 1);
        // The width is measured before magnification. At large, 48 / 3 = 16 columns hold 6 for the
        // name, 5 for the quantity and 5 spaces between; printed three times as wide this fills
        // the 48 again.
        QCOMPARE(PrintTemplateRenderer::displayWidth(r.lines[0].content), fit);
        QCOMPARE(r.lines[0].fontSize, size);
    }

    // With the remark hidden, the dish gives two lines: name and tastes. Rendering it later with
    // two default item rows gives 6, because each then prints name, tastes and remark.
    void remarkOnlyWhenShown_andSizesOfSubLines()
    {
        PrintTemplateLine row = itemRow();
        row.showRemark = false;
        row.attrFontSize = PrintFontSize::large;
        PrintDataContext c;
        c.items = {PrintItemRow{u"面"_s, 1, {}, 0, u"少油"_s, u"微辣"_s, {}}};
        const RenderedPrint r = PrintTemplateRenderer::render(withLines({row}), c);
        QCOMPARE(r.lines.size(), 2);
        QCOMPARE(r.lines[1].content, u"  口味: 微辣"_s);
        QCOMPARE(r.lines[1].fontSize, PrintFontSize::large);
        QVERIFY(!r.lines[1].bold);
        // Two item rows print the dishes twice; none prints none.
        QCOMPARE(PrintTemplateRenderer::render(withLines({itemRow(), itemRow()}), c).lines.size(), 6);
        QVERIFY(PrintTemplateRenderer::render(withLines({itemRow()}), {}).lines.isEmpty());
    }

    // Seven template lines give four printed ones. A field without a value prints nothing, label
    // included; an empty label leaves the bare value; a text line ignores its label. The item
    // header is the exception: it has no value in the context, yet prints with its own default
    // caption when the label is empty.
    void fieldAndTextLines()
    {
        auto field = [](const QString &key, std::optional<QString> label) {
            PrintTemplateLine l;
            l.field = key;
            l.label = std::move(label);
            return l;
        };
        PrintTemplateLine text;
        text.type = PrintLineType::text;
        text.text = u"请尽快出餐"_s;
        text.label = u"ignored"_s;
        PrintTemplateLine emptyText;
        emptyText.type = PrintLineType::text;
        PrintDataContext c;
        c.salesNo = u"S1"_s;
        const RenderedPrint r = PrintTemplateRenderer::render(
            withLines({field(u"personNum"_s, u"人数"_s), field(u"salesNo"_s, u"单号"_s), field(u"salesNo"_s, u""_s),
                       field(u"itemRemark"_s, u"备注"_s), text, emptyText, field(u"itemHeader"_s, u""_s)}),
            c);
        QCOMPARE(contents(r),
                 (QStringList{u"单号: S1"_s, u"S1"_s, u"请尽快出餐"_s, u"商品名称"_s + spaces(36) + u"数量"_s}));
        // Source indexes keep counting the lines that printed nothing, so the first printed line
        // points to 1 and the last to 6. Using the printed position instead would point to the
        // wrong template line.
        QCOMPARE(r.lines[0].sourceIndex, 1);
        QCOMPARE(r.lines[3].sourceIndex, 6);
        QCOMPARE(c.valueOf(u"itemHeader"_s), QString());
        // Field keys are case-sensitive: the sales number is set, but SalesNo does not find it.
        QCOMPARE(c.valueOf(u"SalesNo"_s), QString());
    }

    // The title keeps to one line: at a size where it would fill the line or more, it prints one size down
    // (or two); other fields keep their size.
    void title_keepsToOneLine_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("size");
        // The label counts towards the width: "标题: " takes 6 columns and 出品单 another 6, so 12. On
        // 80 mm large offers 16; on 58 mm it offers 32 / 3 = 10 and medium 16. The 18 columns of
        // the longest title exceed both on 58 mm and end at normal.
        QTest::newRow("80 mm, 12 of 16 columns") << u"出品单"_s << 80 << int(PrintFontSize::large);
        QTest::newRow("80 mm, reprint fills 16 of 16") << u"重印出品单"_s << 80 << int(PrintFontSize::medium);
        QTest::newRow("80 mm, reprint 18 of 16") << u"重印出品标签"_s << 80 << int(PrintFontSize::medium);
        QTest::newRow("58 mm, 12 of 10") << u"出品单"_s << 58 << int(PrintFontSize::medium);
        QTest::newRow("58 mm, 18 of 10 and 16") << u"重印出品标签"_s << 58 << int(PrintFontSize::normal);
    }
    void title_keepsToOneLine()
    {
        QFETCH(QString, title);
        QFETCH(int, paper);
        QFETCH(int, size);
        PrintDataContext c = sampleContext();
        c.title = title;
        // At least 27 columns wide, more than a large line holds on either paper. As it must stay
        // large, it shows that stepping down applies to the title alone.
        c.tabNameOrMealNo = u"大堂 08 桌 加一个很长的桌名"_s;
        PrintTemplateLine table;
        table.field = u"tabNameOrMealNo"_s;
        table.fontSize = PrintFontSize::large;
        PrintTemplate tpl = PrintTemplateManager::defaultTemplate(u"kitchen"_s, u"制作单"_s, paper);
        tpl.lines.append(table);
        const RenderedPrint r = PrintTemplateRenderer::render(tpl, c);
        QCOMPARE(r.lines.first().content, u"标题: "_s + title);
        QCOMPARE(int(r.lines.first().fontSize), size);
        QCOMPARE(r.lines.last().fontSize, PrintFontSize::large);
    }

    // The template previews fill every field from their sample; a field the kitchen prints leave empty (the
    // person count, the payment figures) says in its row that it is left off the paper. The editor's sample
    // is titled with the template's purpose.
    void preview_marksTheFieldsKitchenPrintsLeaveOut()
    {
        auto field = [](const QString &key, const QString &label) {
            PrintTemplateLine l;
            l.field = key;
            l.label = label;
            return l;
        };
        // The shared sample leaves these two fields empty, and empty fields give no line at all.
        // They must be filled here, otherwise the preview would have no rows to mark.
        PrintDataContext c = sampleContext();
        c.personNum = u"3"_s;
        c.payList = u"微信支付：168.00"_s;
        const RenderedPrint r =
            PrintTemplateRenderer::render(withLines({field(u"personNum"_s, u"人数"_s), field(u"storeName"_s, u"店名"_s),
                                                     field(u"payList"_s, u"支付列表"_s)}),
                                          c);
        const QVariantList rows = TemplatePreviewRows::rows(r.lines, 80);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].toMap().value(u"content"_s).toString(),
                 QString(u"人数: 3"_s + TemplatePreviewRows::leftOutNote()));
        QVERIFY(rows[0].toMap().value(u"leftOut"_s).toBool());
        QCOMPARE(rows[1].toMap().value(u"content"_s).toString(), u"店名: Vazzik智能餐厅"_s);
        QVERIFY(!rows[1].toMap().value(u"leftOut"_s).toBool());
        QVERIFY(rows[2].toMap().value(u"leftOut"_s).toBool());
        // What the paper gets: the kitchen prints leave those two out.
        QVERIFY(!KdsTicketContent::fillsField(u"personNum"_s) && !KdsTicketContent::fillsField(u"payList"_s));
        QVERIFY(KdsTicketContent::fillsField(u"storeName"_s) && KdsTicketContent::fillsField(u"title"_s));

        QCOMPARE(PrintSamples::templateTitle(u"kitchen"_s), u"制作单"_s);
        // A template id made by the editor is the purpose, an underscore and a number; the title
        // is found from the part before it. An id with no known purpose, such as "t", gets 出品单.
        QCOMPARE(PrintSamples::templateTitle(u"kitchen_1755251234567"_s), u"制作单"_s);
        QCOMPARE(PrintSamples::templateTitle(u"label"_s), u"出品标签"_s);
        QCOMPARE(PrintSamples::templateTitle(u"production_1"_s), u"出品单"_s);
        QCOMPARE(PrintSamples::templateTitle(u"t"_s), u"出品单"_s);
    }

    // Header and footer areas: texts and images in element order; images never wider than the print head.
    void areas_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("printed");
        // The widest picture depends on the paper: 72 mm on 80, 64 on 76 and 48 on 58. At the
        // other end, a width below 4 mm is raised to 4.
        QTest::newRow("100 mm on 80") << 80 << 100.0 << 72.0;
        QTest::newRow("2 mm") << 80 << 2.0 << 4.0;
        QTest::newRow("fits") << 80 << 40.0 << 40.0;
        QTest::newRow("60 mm on 58") << 58 << 60.0 << 48.0;
        QTest::newRow("70 mm on 76") << 76 << 70.0 << 64.0;
    }
    void areas()
    {
        QFETCH(int, paper);
        QFETCH(double, width);
        QFETCH(double, printed);
        PrintAreaElement logo;
        logo.type = PrintAreaElementType::image;
        logo.data = u"AAAA"_s;
        logo.widthMm = width;
        logo.heightMm = 12;
        // Stays without text on purpose: it prints nothing but still takes up index 1 in the
        // header, so the greeting after it is expected to report source index 2.
        PrintAreaElement empty;
        PrintAreaElement hello;
        hello.text = u"欢迎光临"_s;
        hello.bold = true;
        PrintTemplate t = withLines({}, paper);
        t.header.elements = {logo, empty, hello};
        t.footer.elements = {hello};
        const RenderedPrint r = PrintTemplateRenderer::render(t, {});
        QCOMPARE(r.lines.size(), 3);
        QCOMPARE(r.lines[0].widthMm, std::optional<double>(printed));
        // The height comes through as set even where the width was cut, for instance from 100 to
        // 72 mm; it is not reduced in proportion.
        QCOMPARE(r.lines[0].heightMm, std::optional<double>(12));
        QCOMPARE(r.lines[0].areaIsHeader, std::optional<bool>(true));
        QCOMPARE(r.lines[1].content, u"欢迎光临"_s);
        QCOMPARE(r.lines[1].sourceIndex, 2);
        QCOMPARE(r.lines[2].areaIsHeader, std::optional<bool>(false));
        QCOMPARE(r.lines[2].align, PrintAlign::center);
    }

    // Width goes by code point, not by UTF-16 unit: the emoji is a surrogate pair and still counts
    // 1, the supplementary CJK character is a pair too and counts 2. U+303F and U+3040 count 1
    // each, so the row expects 2. Half a pair counts 1 instead of failing.
    void displayWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("latin and digits") << u"Ab12"_s << 4;
        QTest::newRow("CJK") << u"红烧肉"_s << 6;
        QTest::newRow("emoji outside the ranges") << u"\U0001F600"_s << 1;
        QTest::newRow("supplementary CJK") << u"\U00020000"_s << 2;
        QTest::newRow("U+303F and U+3040 narrow") << u"\u303F\u3040"_s << 2;
        QTest::newRow("fullwidth") << u"ＡＢ"_s << 4;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << 1;
    }
    void displayWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QCOMPARE(PrintTemplateRenderer::displayWidth(text), width);
    }
};
KDS_TEST_CLASS(TemplateTest)

#include "template_test.moc"
