#pragma once

#include "core/app_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kds {

// What a ticket template may hold as a picture, whatever brought it (the template editor, a settings push, an
// older start): a decodable PNG, JPEG, BMP or GIF, at most 2 MB and 4096 x 4096 pixels, no wider than the widest
// paper prints (576 dots); a wider one is scaled down and kept as PNG. Anything else is refused with the reason.
struct KDS_APP_EXPORT PrintImageCheck
{
    static constexpr qint64 maxFileBytes = 2 * 1024 * 1024;
    static constexpr int maxPixels = 4096;
    static constexpr int maxPrintDots = 576;

    enum class Refusal { none, unreadable, fileTooLarge, tooManyPixels };

    QString base64; // what is stored, empty when refused
    Refusal refusal = Refusal::none;

    bool ok() const { return refusal == Refusal::none; }
    static PrintImageCheck of(const QByteArray &bytes);
};

// The templates' text (PRINT_TEMPLATE_JSON) with every picture held to the limits of PrintImageCheck: a refused
// picture is left out (its element stays, empty), a wide one is stored scaled down. The text is returned as it
// came when every picture passed unchanged, or when it is no template text at all. refused: where the refused
// pictures were ("kitchen[0].header.elements[1]") and why.
KDS_APP_EXPORT QString printTemplatesWithCheckedImages(const QString &text, QStringList *refused = nullptr);

} // namespace kds
