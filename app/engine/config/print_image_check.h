#pragma once

#include "core/app_export.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace kds {

// What a ticket template may hold as a picture, whatever brought it (the template editor, a settings push, an
// older start): a decodable PNG, JPEG, BMP or GIF, at most 2 MB and 4096 x 4096 pixels, no wider than the widest
// paper prints (576 dots); a wider one is scaled down and kept as PNG. A template holds at most five pictures (a
// logo and a code leave room to spare): each is decoded at every check and drawn on every ticket. Anything else
// is refused with the reason.
struct KDS_APP_EXPORT PrintImageCheck
{
    static constexpr qint64 maxFileBytes = 2 * 1024 * 1024;
    static constexpr int maxPixels = 4096;
    static constexpr int maxPrintDots = 576;
    static constexpr int maxPicturesPerTemplate = 5;

    enum class Refusal { none, unreadable, fileTooLarge, tooManyPixels, tooManyPictures };

    QString base64; // what is stored, empty when refused
    Refusal refusal = Refusal::none;

    bool ok() const { return refusal == Refusal::none; }
    // Decodes the file: what the editor stores of a picked picture, and what a check aside finds.
    static PrintImageCheck of(const QByteArray &bytes);
    // What the file's size and its header tell without decoding it: the refusal they already give, none and the
    // picture's size (size) otherwise.
    static Refusal headerOf(const QByteArray &bytes, QSize *size = nullptr);
};

// What becomes of a picture of a template, given its Base64 text: what to keep (empty: left out) or a refusal.
using PictureJudge = std::function<PrintImageCheck(const QByteArray &base64)>;

// The templates' text (PRINT_TEMPLATE_JSON) with every picture replaced by what judge gives: a refused picture is
// left out (its element stays, empty) and named, and the pictures of one template past maxPicturesPerTemplate
// (header first, then footer) are refused unjudged. The text is returned as it came when every picture stayed as
// it was, or when it is no template text at all. refused: where the refused pictures were
// ("kitchen[0].header.elements[1]") and why.
KDS_APP_EXPORT QString printTemplatesWithJudgedImages(const QString &text, const PictureJudge &judge,
                                                      QStringList *refused = nullptr);
// The same with every picture decoded at once, on the calling thread (PrintImageCheck::of).
KDS_APP_EXPORT QString printTemplatesWithCheckedImages(const QString &text, QStringList *refused = nullptr);

} // namespace kds
