#pragma once

#include "merrow/utils/json.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>
#include <stdexcept>

namespace merrow {

// How text lines reach the paper: printer commands in the built-in GBK font, pictures, or commands
// unless the line holds a character the GBK font cannot print.
enum class TicketPrintMode { command, raster, automatic };

enum class PaperSize { mm58, mm72, mm80 };
// Printable width in dots (8 dots per millimetre): 384, 512, 576.
int printableDots(PaperSize paper);

// A line map whose values have the wrong kind (a content that is not text, a size that is no number).
class TicketFormatError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// One ticket as the printer receives it.
struct EscPosTicket
{
    PaperSize paper = PaperSize::mm80;
    QByteArray bytes;
};

// The pictures of image lines decoded once: each picture ready for the printer, by a digest of the image's data
// and the size it prints at, the most recently used kept up to maxBytes of pictures. A picture that cannot be
// read is kept as a null image, so that it is not read again either. One thread.
class EscPosImageCache
{
public:
    explicit EscPosImageCache(qsizetype maxBytes = 16 * 1024 * 1024)
        : m_maxBytes(maxBytes)
    { }
    // The picture of the key, nullptr when none is kept.
    const QImage *find(const QByteArray &key);
    void insert(QByteArray key, QImage picture);
    qsizetype count() const { return m_entries.size(); }

private:
    struct Entry
    {
        QByteArray key;
        QImage picture;
    };
    QList<Entry> m_entries; // the most recently used first
    qsizetype m_bytes = 0;
    qsizetype m_maxBytes;
};

// Turns line maps ({"type": "text" | "img" | "feed" | "cut" | "cash" | "beep" | "raw", ...}) into the
// ESC/POS bytes of one ticket. Text from the order (dish names, remarks, table names) never becomes a
// printer command: control characters are dropped and a character GBK cannot encode prints as "?".
class EscPosTicketBuilder
{
public:
    // The bytes of every line in order; nothing before the first or after the last. Throws
    // TicketFormatError for a value of the wrong kind. pictures: where the pictures of image lines are kept
    // between tickets (each decoded at every ticket without one).
    static EscPosTicket build(const Json &lines, TicketPrintMode mode, PaperSize paper = PaperSize::mm80,
                              EscPosImageCache *pictures = nullptr);

    // The text without control characters.
    static QString printableText(const QString &text);
    // GBK bytes of printable text; a character GBK cannot encode becomes "?".
    static QByteArray encodeGbk(const QString &text);
    // Whether the line goes as a picture in this mode.
    static bool needsRaster(const QString &text, TicketPrintMode mode);

    // The text laid out at widthDots in the ticket font (24, 32 or 40 dots high for size 0, 1, 2), black on
    // white, one bit per dot. align: 0 left, 1 centre, 2 right.
    static QImage renderText(const QString &text, int size, bool bold, int align, int widthDots);
};

} // namespace merrow
