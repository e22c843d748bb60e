/*
 * Fills a ticket template with the data of one print and returns its lines as a flat list.
 * render() derives the column count and the picture limit from the paper width, then appends the
 * header area, the body lines and the footer area in that order. Padding goes by display width and
 * not by character count, since Chinese characters take two columns. Every line is made by
 * textLine, which records the index of its source.
 */
#include "engine/printing/print_template_renderer.h"

#include "merrow/utils/format_quantity.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// The ranges are inclusive. Full-width forms up to U+FF60 count as wide, the half-width ones from
// U+FF61 as narrow; an emoji such as U+1F600 is in no range and takes one column.
bool isWideCodePoint(char32_t cp)
{
    return (cp >= 0x1100 && cp <= 0x115F) || cp == 0x2329 || cp == 0x232A || (cp >= 0x2E80 && cp <= 0x303E)
        || (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF)
        || (cp >= 0xA000 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF)
        || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6)
        || (cp >= 0x20000 && cp <= 0x3FFFD);
}

// At least one space keeps the two sides apart even when they already fill the line; 48 columns
// with 12 used give 36.
int clampedGap(int columns, int used)
{
    return std::max(1, std::min(100, columns - used));
}

// The printer prints medium and large text two and three times as wide, so fewer characters fit a line.
int columnsAtSize(int columns, PrintFontSize size)
{
    // The size is 0, 1 or 2, so 32 columns become 32, 16 or 10, rounded down so that the count
    // never exceeds the line.
    return columns / (int(size) + 1);
}

// The title stays on one line: at a size where it would fill the line or more (the label and "重印出品标签" at
// large, 18 columns of 16), it prints at the largest size that leaves room.
PrintFontSize titleSize(const QString &text, int columns, PrintFontSize wanted)
{
    // The test is strict, so a text that exactly fills the line also steps down. The 18 columns
    // above on a 48-column line fail at large (16) and pass at medium (24). Normal is the last
    // resort and is not measured.
    for (int size = int(wanted); size > int(PrintFontSize::normal); --size) {
        if (PrintTemplateRenderer::displayWidth(text) < columnsAtSize(columns, PrintFontSize(size)))
            return PrintFontSize(size);
    }
    return PrintFontSize::normal;
}

RenderedPrintLine textLine(QString content, PrintAlign align, PrintFontSize size, bool bold, int index)
{
    RenderedPrintLine l;
    l.content = std::move(content);
    l.align = align;
    l.fontSize = size;
    l.bold = bold;
    // Counts within the template's lines or within one area's elements; areaIsHeader tells which.
    l.sourceIndex = index;
    return l;
}

// Empty texts are left out, but an image element gives a line even when its data is empty, since
// isImage() only asks whether imageData is set.
void renderArea(QList<RenderedPrintLine> &out, const PrintArea &area, bool header, double maxWidthMm)
{
    for (int i = 0; i < area.elements.size(); ++i) {
        const PrintAreaElement &e = area.elements.at(i);
        if (e.type == PrintAreaElementType::text) {
            if (e.text.isEmpty())
                continue;
            RenderedPrintLine l = textLine(e.text, e.align, e.fontSize, e.bold, i);
            l.areaIsHeader = header;
            out.append(l);
            continue;
        }
        RenderedPrintLine l = textLine(QString(), e.align, PrintFontSize::normal, false, i);
        l.areaIsHeader = header;
        l.imageData = e.data;
        l.heightMm = e.heightMm;
        // NaN would pass through std::clamp, so it is caught first and takes the full width. The
        // inner max keeps the upper bound from falling below 4, which std::clamp requires. With a
        // limit of 48, a width of 100 becomes 48, 40 stays and 1 becomes 4.
        l.widthMm = std::isnan(e.widthMm) ? maxWidthMm : std::clamp(e.widthMm, 4.0, std::max(4.0, maxWidthMm));
        out.append(l);
    }
}

void renderItems(QList<RenderedPrintLine> &out, const PrintTemplateLine &row, const PrintDataContext &context,
                 int columns, int index)
{
    const int fit = columnsAtSize(columns, row.fontSize);
    for (const PrintItemRow &item : context.items) {
        QString right = u"x"_s + merrow::formatQuantity(item.qty);
        if (!item.unit.isEmpty())
            right += u" "_s + item.unit;
        if (row.showPrice && item.price > 0)
            right += u" "_s + QString::number(item.price, 'f', 2);
        const int nameWidth = PrintTemplateRenderer::displayWidth(item.name);
        const int rightWidth = PrintTemplateRenderer::displayWidth(right);
        // The 1 is the smallest gap. With a fit of 16, a name of 8 and a right part of 2 need 11
        // and share a line with 6 spaces between; a name of 14 needs 17, so the right part moves
        // to a line below.
        if (nameWidth + rightWidth + 1 > fit) {
            out.append(textLine(item.name, PrintAlign::left, row.fontSize, row.bold, index));
            out.append(textLine(right, PrintAlign::right, row.fontSize, row.bold, index));
        } else {
            RenderedPrintLine l = textLine(item.name + QString(clampedGap(fit, nameWidth + rightWidth), u' ') + right,
                                           PrintAlign::left, row.fontSize, row.bold, index);
            l.isItemRow = true;
            l.itemName = item.name;
            l.itemRight = right;
            out.append(l);
        }
        // Details follow their dish in the order taste, remark, add-ons, never bold, each at its
        // own size or at normal when the template sets none.
        if (!item.attrs.isEmpty())
            out.append(textLine(u"  口味: "_s + item.attrs, PrintAlign::left,
                                row.attrFontSize.value_or(PrintFontSize::normal), false, index));
        if (row.showRemark && !item.remark.isEmpty())
            out.append(textLine(u"  备注: "_s + item.remark, PrintAlign::left,
                                row.remarkFontSize.value_or(PrintFontSize::normal), false, index));
        for (const QString &addOn : item.addOns)
            out.append(textLine(u"  + "_s + addOn, PrintAlign::left, row.addFontSize.value_or(PrintFontSize::normal),
                                false, index));
    }
}

} // namespace

QString PrintDataContext::valueOf(const QString &key) const
{
    // Maps each key to a member pointer, so one lookup serves any context; the table is built on
    // the first call and then shared.
    static const QList<std::pair<QString, QString PrintDataContext::*>> fields = {
        {u"title"_s, &PrintDataContext::title},
        {u"storeName"_s, &PrintDataContext::storeName},
        {u"tabSerial"_s, &PrintDataContext::tabSerial},
        {u"tabNameOrMealNo"_s, &PrintDataContext::tabNameOrMealNo},
        {u"personNum"_s, &PrintDataContext::personNum},
        {u"areaName"_s, &PrintDataContext::areaName},
        {u"salesNo"_s, &PrintDataContext::salesNo},
        {u"user"_s, &PrintDataContext::user},
        {u"channel"_s, &PrintDataContext::channel},
        {u"salesTime"_s, &PrintDataContext::salesTime},
        {u"doPrintTime"_s, &PrintDataContext::doPrintTime},
        {u"remark"_s, &PrintDataContext::remark},
        {u"salesQty"_s, &PrintDataContext::salesQty},
        {u"salesAmt"_s, &PrintDataContext::salesAmt},
        {u"ttlTeaAmt"_s, &PrintDataContext::ttlTeaAmt},
        {u"retailAmt"_s, &PrintDataContext::retailAmt},
        {u"totalOneCampaignPrice"_s, &PrintDataContext::totalOneCampaignPrice},
        {u"allCampaignPrice"_s, &PrintDataContext::allCampaignPrice},
        {u"expectedAmount"_s, &PrintDataContext::expectedAmount},
        {u"retailPrice"_s, &PrintDataContext::retailPrice},
        {u"payList"_s, &PrintDataContext::payList},
        {u"statusName"_s, &PrintDataContext::statusName},
    };
    for (const auto &[name, member] : fields)
        if (name == key)
            return this->*member;
    return QString();
}

int PrintTemplateRenderer::columnsForWidth(qint64 paperWidthMm)
{
    return paperWidthMm == 58 ? 32 : paperWidthMm == 76 ? 45 : 48;
}

double PrintTemplateRenderer::maxImageWidthMm(qint64 paperWidthMm)
{
    const double printable = paperWidthMm == 58 ? 48 : (paperWidthMm == 72 || paperWidthMm == 76) ? 64 : 72;
    // The margin decides only on narrow paper: 80 gives min(76, 72) = 72, while 50 gives min(46,
    // 72) = 46.
    return std::min(double(paperWidthMm) - 4, printable);
}

int PrintTemplateRenderer::displayWidth(const QString &text)
{
    int width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        char32_t cp = c.unicode();
        // A character beyond U+FFFF takes two QChars, so the pair is joined and its second half
        // skipped; U+20000 then counts two columns once. A lone surrogate counts one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text.at(i + 1));
            ++i;
        }
        width += isWideCodePoint(cp) ? 2 : 1;
    }
    return width;
}

RenderedPrint PrintTemplateRenderer::render(const PrintTemplate &tpl, const PrintDataContext &context)
{
    const int columns = columnsForWidth(tpl.paperWidth);
    const double maxImage = maxImageWidthMm(tpl.paperWidth);
    RenderedPrint result;
    result.title = context.title;
    QList<RenderedPrintLine> &out = result.lines;
    renderArea(out, tpl.header, true, maxImage);
    for (int i = 0; i < tpl.lines.size(); ++i) {
        const PrintTemplateLine &line = tpl.lines.at(i);
        switch (line.type) {
        case PrintLineType::field: {
            const QString field = line.field.value_or(QString());
            // Handled before the lookup, because valueOf does not know this key and its "" would
            // drop the line. Only the label comes from the template line; size, alignment and bold
            // are fixed. On 48 columns, "商品明细" and "数量" take 8 + 4 and leave 36 spaces.
            if (field == u"itemHeader"_s) {
                const QString left = line.label && !line.label->isEmpty() ? *line.label : u"商品名称"_s;
                const QString right = u"数量"_s;
                RenderedPrintLine l = textLine(
                    left + QString(clampedGap(columns, displayWidth(left) + displayWidth(right)), u' ') + right,
                    PrintAlign::left, PrintFontSize::normal, true, i);
                l.isItemHeader = true;
                l.headerLabel = left;
                l.headerQtyLabel = right;
                out.append(l);
                break;
            }
            const QString value = context.valueOf(field);
            // A field without data prints nothing, not even its label; an unknown or missing key
            // ends here too.
            if (value.isEmpty())
                break;
            const QString label = line.label.value_or(QString());
            const QString text = label.isEmpty() ? value : label + u": "_s + value;
            // Only the title shrinks to fit, and it is measured together with its label.
            const PrintFontSize size = field == u"title"_s ? titleSize(text, columns, line.fontSize) : line.fontSize;
            RenderedPrintLine l = textLine(text, line.align, size, line.bold, i);
            l.field = field;
            out.append(l);
            break;
        }
        case PrintLineType::text:
            if (line.text && !line.text->isEmpty())
                out.append(textLine(*line.text, line.align, line.fontSize, line.bold, i));
            break;
        case PrintLineType::separator: {
            RenderedPrintLine l = textLine(QString(columns, u'-'), PrintAlign::center, PrintFontSize::normal, false, i);
            l.isSeparator = true;
            out.append(l);
            break;
        }
        case PrintLineType::blank:
            out.append(textLine(QString(), PrintAlign::left, PrintFontSize::normal, false, i));
            break;
        case PrintLineType::itemRow:
            renderItems(out, line, context, columns, i);
            break;
        }
    }
    renderArea(out, tpl.footer, false, maxImage);
    return result;
}

} // namespace kds
