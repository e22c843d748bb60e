/*
 * Turns rendered print lines into the maps the preview draws, and puts refusals of a picked
 * picture into words. rows() walks the lines once and takes area code, pixel size, picture URL and
 * proportions from the helpers before it. These keep no state, so they can be called alone and in
 * any order. TemplateImageCheck maps a Refusal to text twice: through the localizations for the
 * notice, and as fixed wording for the log.
 */
#include "features/templates/template_preview_rows.h"

#include "engine/printing/kds_print_content.h"

#include <QBuffer>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace kds {

namespace TemplatePreviewRows {

// The outer test asks whether a value is present, the inner one reads it, so a present false gives
// 0 and not -1.
int areaCode(const std::optional<bool> &areaIsHeader)
{
    return areaIsHeader ? (*areaIsHeader ? 1 : 0) : -1;
}

// Undoes areaCode(). Any negative code means no area, and any other code except 1 reads as footer.
std::optional<bool> areaOf(int code)
{
    if (code < 0)
        return std::nullopt;
    return code == 1;
}

int pixelSizeOf(PrintFontSize size)
{
    switch (size) {
    case PrintFontSize::medium:
        return 14;
    case PrintFontSize::large:
        return 18;
    case PrintFontSize::normal:
        // Leaves the switch for the shared return, which also catches a value outside the enum.
        break;
    }
    return 12;
}

QString imageSource(const QString &base64)
{
    // Without the abort option Qt skips illegal characters and decodes the rest; with it, one bad
    // character gives an empty result.
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Recognises the format from the content without decoding the whole picture, so data cut short
    // further on can still get a URL.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty())
        return {};
    return u"data:image/"_s + QString::fromLatin1(format) + u";base64,"_s + base64;
}

double imageWidthShare(const RenderedPrintLine &line, qint64 paperWidth)
{
    if (!line.widthMm || paperWidth <= 0)
        return 0.8;
    // On 80 mm paper, 40 mm gives 0.5, 8 mm is raised from 0.1 to 0.2, and 100 mm is cut to 1.0.
    return qBound(0.2, *line.widthMm / double(paperWidth), 1.0);
}

double imageAspect(const RenderedPrintLine &line)
{
    // The width must be above zero because it divides: 20 mm high by 40 mm wide gives 0.5.
    if (line.widthMm && *line.widthMm > 0 && line.heightMm)
        return *line.heightMm / *line.widthMm;
    return 0.35;
}

QString leftOutNote()
{
    return u"（厨房单据无此数据，打印时不出现）"_s;
}

QVariantList rows(const QList<RenderedPrintLine> &lines, qint64 paperWidth, std::optional<int> selectedIndex,
                  int selectedArea)
{
    QVariantList out;
    for (const RenderedPrintLine &line : lines) {
        // The sample fills every field; a field the kitchen prints leave empty says so, or the preview would
        // promise a line that never prints.
        const bool leftOut = line.field && !KdsTicketContent::fillsField(*line.field);
        const QString content = leftOut ? line.content + leftOutNote() : line.content;
        const int area = areaCode(line.areaIsHeader);
        const bool picture = line.imageData && !line.imageData->isEmpty();
        const QString source = picture ? imageSource(*line.imageData) : QString();
        QString kind = u"text"_s;
        // The first match wins, so a line with image data is an image whatever its other flags
        // say.
        if (picture)
            kind = u"image"_s;
        else if (line.isItemHeader)
            kind = u"itemHeader"_s;
        else if (line.isItemRow)
            kind = u"itemRow"_s;
        else if (line.isSeparator)
            kind = u"separator"_s;
        // "broken" marks image data that gave no URL. Highlighting needs both index and area to
        // match: index 2 selected in the header (1) leaves index 2 of the body (-1) plain.
        out.append(QVariantMap{
            {u"kind"_s, kind},
            {u"content"_s, content.isEmpty() ? u" "_s : content},
            {u"leftOut"_s, leftOut},
            {u"align"_s, int(line.align)},
            {u"pixelSize"_s, pixelSizeOf(line.fontSize)},
            {u"bold"_s, line.bold},
            {u"left"_s, line.isItemHeader ? line.headerLabel.value_or(QString()) : line.itemName.value_or(QString())},
            {u"right"_s,
             line.isItemHeader ? line.headerQtyLabel.value_or(QString()) : line.itemRight.value_or(QString())},
            {u"imageSource"_s, source},
            {u"broken"_s, picture && source.isEmpty()},
            {u"widthShare"_s, imageWidthShare(line, paperWidth)},
            {u"aspect"_s, imageAspect(line)},
            {u"sourceIndex"_s, line.sourceIndex},
            {u"area"_s, area},
            {u"highlighted"_s, selectedIndex && *selectedIndex == line.sourceIndex && selectedArea == area},
        });
    }
    return out;
}

} // namespace TemplatePreviewRows

QString TemplateImageCheck::textOf(Refusal refusal, const KdsLocalizations &texts)
{
    switch (refusal) {
    case Refusal::none:
        return {};
    case Refusal::fileTooLarge:
        return texts.format(tk::template_image_file_too_large, maxFileBytes / (1024 * 1024));
    case Refusal::tooManyPixels:
        // arg() fills both %1 markers with the one value.
        return texts.format(tk::template_image_too_many_pixels, u"%1×%1"_s.arg(maxPixels));
    case Refusal::tooManyPictures:
        return texts.format(tk::template_image_too_many_pictures, maxPicturesPerTemplate);
    case Refusal::unreadable:
        break;
    }
    return texts.text(tk::template_image_unreadable);
}

QString TemplateImageCheck::reasonOf(Refusal refusal)
{
    switch (refusal) {
    case Refusal::none:
        return {};
    case Refusal::fileTooLarge:
        return u"文件超过 %1 MB"_s.arg(maxFileBytes / (1024 * 1024));
    case Refusal::tooManyPixels:
        return u"尺寸超过 %1×%1 像素"_s.arg(maxPixels);
    case Refusal::tooManyPictures:
        return u"模板图片超过 %1 张"_s.arg(maxPicturesPerTemplate);
    case Refusal::unreadable:
        break;
    }
    return u"不是可识别的 PNG、JPG、BMP 或 GIF 图片"_s;
}

} // namespace kds
