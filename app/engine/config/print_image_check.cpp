/*
 * Checks pictures against the printing limits and rewrites template texts so that they hold only
 * what passed. A picture file is first judged by its size and header, and only then decoded and,
 * if too wide, scaled down. For templates, the JSON is walked by purpose, entry and area, and a
 * judge given by the caller decides on each picture. The judge may decode at once, as
 * printTemplatesWithCheckedImages does, or answer from results it already has. A text in which
 * nothing changed comes back exactly as it came.
 */
#include "engine/config/print_image_check.h"

#include "merrow/utils/json.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// What the file's size and the reader's header tell, before anything is decoded.
PrintImageCheck::Refusal headerRefusal(qint64 bytes, QImageReader &reader, QSize &size)
{
    // The order matters: the byte count is tested before the reader touches the data, and the
    // format before the size is asked for. A file of exactly 2097152 bytes still passes.
    static const QList<QByteArray> formats = {"png", "jpeg", "jpg", "bmp", "gif"};
    if (bytes > PrintImageCheck::maxFileBytes)
        return PrintImageCheck::Refusal::fileTooLarge;
    if (!formats.contains(reader.format().toLower()) || !reader.canRead())
        return PrintImageCheck::Refusal::unreadable;
    // The header's size keeps oversized pictures from being decoded.
    size = reader.size();
    // The limit holds for each side: 4096 x 4096 passes, 4097 x 10 does not. A header that gives
    // no valid size is refused here as well.
    if (!size.isValid() || size.width() > PrintImageCheck::maxPixels || size.height() > PrintImageCheck::maxPixels)
        return PrintImageCheck::Refusal::tooManyPixels;
    return PrintImageCheck::Refusal::none;
}

} // namespace

// size stays invalid when the file is refused before its header is measured, so it should be
// relied on only when the result is none.
PrintImageCheck::Refusal PrintImageCheck::headerOf(const QByteArray &bytes, QSize *size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize read;
    const Refusal refusal = headerRefusal(bytes.size(), reader, read);
    if (size)
        *size = read;
    return refusal;
}

PrintImageCheck PrintImageCheck::of(const QByteArray &bytes)
{
    PrintImageCheck check;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize size;
    check.refusal = headerRefusal(bytes.size(), reader, size);
    if (!check.ok())
        return check;
    const QImage image = reader.read();
    // A sound header does not promise sound picture data; damage further in shows only when
    // decoding.
    if (image.isNull()) {
        check.refusal = Refusal::unreadable;
        return check;
    }
    // A picture that fits keeps its original bytes instead of being encoded anew. So checking it
    // again gives the same Base64, and checkArea sees no change.
    if (image.width() <= maxPrintDots) {
        check.base64 = QString::fromLatin1(bytes.toBase64());
        return check;
    }
    // The height follows the width: 1152 x 800 becomes 576 x 400.
    const QImage scaled = image.scaledToWidth(maxPrintDots, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    scaled.save(&out, "PNG");
    check.base64 = QString::fromLatin1(png.toBase64());
    return check;
}

namespace {

QString refusalName(PrintImageCheck::Refusal refusal)
{
    switch (refusal) {
    case PrintImageCheck::Refusal::fileTooLarge:
        return u"file too large"_s;
    case PrintImageCheck::Refusal::tooManyPixels:
        return u"too many pixels"_s;
    case PrintImageCheck::Refusal::tooManyPictures:
        return u"too many pictures"_s;
    case PrintImageCheck::Refusal::unreadable:
    case PrintImageCheck::Refusal::none:
        break;
    }
    return u"unreadable"_s;
}

// Judges the picture elements of one area ({"elements": [...]}) in place; whether anything changed. pictures: how
// many the template held before this area.
bool checkArea(Json &area, const QString &at, const PictureJudge &judge, int &pictures, QStringList *refused)
{
    // contains is asked first because operator[] on a JSON object would add a missing key and so
    // alter the template.
    Json *elements = area.is_object() && area.contains("elements") ? &area["elements"] : nullptr;
    if (!elements || !elements->is_array())
        return false;
    bool changed = false;
    for (size_t i = 0; i < elements->size(); ++i) {
        Json &element = (*elements)[i];
        if (!element.is_object() || element.value("type", Json()) != Json("image"))
            continue;
        const auto data = element.find("data");
        // An element without picture data is passed over and does not count towards the limit.
        // Pictures emptied by an earlier run are therefore neither judged nor reported again.
        if (data == element.end() || !data->is_string() || data->get_ref<const std::string &>().empty())
            continue;
        const QByteArray base64 = QByteArray::fromStdString(data->get_ref<const std::string &>());
        // Counted before judging, so refused pictures use up places too. With three pictures in
        // the header and four in the footer, the first two of the footer are judged and the last
        // two refused without calling judge.
        const PrintImageCheck check = ++pictures > PrintImageCheck::maxPicturesPerTemplate
            ? PrintImageCheck{{}, PrintImageCheck::Refusal::tooManyPictures}
            : judge(base64);
        if (check.ok() && check.base64.toLatin1() == base64)
            continue;
        // A judge may also return an empty text without a refusal, as TemplatePictureChecks does
        // for a wide picture still being checked. The data is then emptied but nothing is
        // reported.
        if (!check.ok() && refused)
            refused->append(u"%1.elements[%2]: %3"_s.arg(at).arg(i).arg(refusalName(check.refusal)));
        *data = check.base64;
        changed = true;
    }
    return changed;
}

} // namespace

QString printTemplatesWithJudgedImages(const QString &text, const PictureJudge &judge, QStringList *refused)
{
    // A cheap search that spares parsing texts with no picture element.
    if (!text.contains(u"\"image\""_s))
        return text;
    std::optional<Json> map = merrow::jsonParse(text);
    if (!map || !map->is_object())
        return text;
    bool changed = false;
    for (auto purpose = map->begin(); purpose != map->end(); ++purpose) {
        if (!purpose->is_array())
            continue;
        for (size_t i = 0; i < purpose->size(); ++i) {
            Json &entry = (*purpose)[i];
            if (!entry.is_object())
                continue;
            // Starts anew for each template but runs on from header to footer, so both areas share
            // one limit.
            int pictures = 0;
            for (const char *area : {"header", "footer"}) {
                if (!entry.contains(area))
                    continue;
                const QString at = u"%1[%2].%3"_s.arg(merrow::qs(purpose.key())).arg(i).arg(QLatin1String(area));
                // checkArea stands before the || on purpose: the other way round, the first change
                // would stop all later areas from being checked.
                changed = checkArea(entry[area], at, judge, pictures, refused) || changed;
            }
        }
    }
    // Writing the JSON out again could alter its layout, so an unchanged text is not dumped;
    // callers can compare texts to see whether anything happened.
    return changed ? merrow::jsonDump(*map) : text;
}

QString printTemplatesWithCheckedImages(const QString &text, QStringList *refused)
{
    return printTemplatesWithJudgedImages(
        text,
        [](const QByteArray &base64) {
            // Decoding is strict: a single invalid character makes the picture unreadable instead
            // of being skipped.
            const auto bytes = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
            return bytes ? PrintImageCheck::of(*bytes) : PrintImageCheck{{}, PrintImageCheck::Refusal::unreadable};
        },
        refused);
}

} // namespace kds
