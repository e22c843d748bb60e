#include "engine/config/print_image_check.h"

#include "merrow/utils/json.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace kds {

PrintImageCheck PrintImageCheck::of(const QByteArray &bytes)
{
    static const QList<QByteArray> formats = {"png", "jpeg", "jpg", "bmp", "gif"};
    PrintImageCheck check;
    if (bytes.size() > maxFileBytes) {
        check.refusal = Refusal::fileTooLarge;
        return check;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!formats.contains(reader.format().toLower()) || !reader.canRead()) {
        check.refusal = Refusal::unreadable;
        return check;
    }
    // The header's size, read before anything is decoded, keeps oversized pictures from being decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxPixels || size.height() > maxPixels) {
        check.refusal = Refusal::tooManyPixels;
        return check;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        check.refusal = Refusal::unreadable;
        return check;
    }
    if (image.width() <= maxPrintDots) {
        check.base64 = QString::fromLatin1(bytes.toBase64());
        return check;
    }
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
    case PrintImageCheck::Refusal::unreadable:
    case PrintImageCheck::Refusal::none:
        break;
    }
    return u"unreadable"_s;
}

// Checks the picture elements of one area ({"elements": [...]}) in place; whether anything changed.
bool checkArea(Json &area, const QString &at, QStringList *refused)
{
    Json *elements = area.is_object() && area.contains("elements") ? &area["elements"] : nullptr;
    if (!elements || !elements->is_array())
        return false;
    bool changed = false;
    for (size_t i = 0; i < elements->size(); ++i) {
        Json &element = (*elements)[i];
        if (!element.is_object() || element.value("type", Json()) != Json("image"))
            continue;
        const auto data = element.find("data");
        if (data == element.end() || !data->is_string() || data->get_ref<const std::string &>().empty())
            continue;
        const QByteArray base64 = QByteArray::fromStdString(data->get_ref<const std::string &>());
        const auto bytes = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        const PrintImageCheck check =
            bytes ? PrintImageCheck::of(*bytes) : PrintImageCheck{{}, PrintImageCheck::Refusal::unreadable};
        if (check.ok() && check.base64.toLatin1() == base64)
            continue;
        if (!check.ok() && refused)
            refused->append(u"%1.elements[%2]: %3"_s.arg(at).arg(i).arg(refusalName(check.refusal)));
        *data = check.base64;
        changed = true;
    }
    return changed;
}

} // namespace

QString printTemplatesWithCheckedImages(const QString &text, QStringList *refused)
{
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
            for (const char *area : {"header", "footer"}) {
                if (!entry.contains(area))
                    continue;
                const QString at = u"%1[%2].%3"_s.arg(merrow::qs(purpose.key())).arg(i).arg(QLatin1String(area));
                changed = checkArea(entry[area], at, refused) || changed;
            }
        }
    }
    return changed ? merrow::jsonDump(*map) : text;
}

} // namespace kds
