/*
 * Turns the line maps of a ticket into the ESC/POS bytes a receipt printer takes. build walks the
 * lines in order and appends their commands to one byte array: a text line goes out as GBK text
 * or, when needsRaster says so, is drawn by renderText and sent as dots, and an image line is
 * decoded, scaled and sent in bands of 24 dots. Prepared pictures can be kept in an
 * EscPosImageCache that the caller passes from ticket to ticket. A value of the wrong kind in a
 * strictly read key throws out of build, so that ticket yields no bytes.
 */
#include "esc_pos_ticket_builder.h"

#include <QCryptographicHash>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QStringConverter>
#include <QTextCodec>
#include <QTextLayout>
#include <cmath>

namespace merrow {

using namespace Qt::StringLiterals;

int printableDots(PaperSize paper)
{
    switch (paper) {
    case PaperSize::mm58:
        return 384;
    case PaperSize::mm72:
        return 512;
    case PaperSize::mm80:
        return 576;
    }
    // A value cast from outside the enum gets the 80 mm width.
    return 576;
}

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;
constexpr char kFs = 0x1C;
constexpr char kLf = 0x0A;

// The GBK code of one character, or nothing when the printer's GBK font has none. Looked up once per
// character: the codec may substitute a control byte (0x1A) for what it cannot encode, so only a proper
// two-byte code counts.
std::optional<quint16> gbkPairOf(char32_t codePoint)
{
    // A stored 0 means "no GBK code" and cannot be mistaken for a real one, because a lead byte is
    // at least 0x81. Misses are thus remembered as well as hits.
    static QHash<char32_t, quint16> cache;
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    if (const auto it = cache.constFind(codePoint); it != cache.cend())
        return *it ? std::optional<quint16>(*it) : std::nullopt;
    quint16 code = 0;
    if (codec) {
        const QByteArray bytes = codec->fromUnicode(QString::fromUcs4(&codePoint, 1));
        if (bytes.size() == 2) {
            const auto lead = quint8(bytes[0]);
            const auto trail = quint8(bytes[1]);
            // The GBK ranges for lead and trail bytes. U+4E2D encodes as D6 D0, passes and is kept
            // as 0xD6D0; a one-byte answer has already been turned away by the size test.
            if (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F)
                code = quint16(lead << 8 | trail);
        }
    }
    cache.insert(codePoint, code);
    return code ? std::optional<quint16>(code) : std::nullopt;
}

// Joins surrogate pairs, so D83D DE00 arrives as the single value 0x1F600 and prints as one "?"
// instead of two. A surrogate without its partner is passed on as it stands.
template <typename F> void forEachCodePoint(const QString &text, F f)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            f(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            f(char32_t(c.unicode()));
        }
    }
}

// A value read as a number: nothing when absent or null; TicketFormatError when present and not one.
std::optional<double> strictNumber(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number())
        throw TicketFormatError(std::string("line map key ") + key + " is not a number");
    return it->get<double>();
}

// A value read as a number where anything else counts as missing.
std::optional<qint64> lenientCount(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return std::nullopt;
    // Cut towards zero: 2.9 gives 2 and -0.5 gives 0.
    return qint64(std::trunc(it->get<double>()));
}

std::optional<QString> strictText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw TicketFormatError(std::string("line map key ") + key + " is not a text");
    return QString::fromStdString(it->get<std::string>());
}

// Returns 0 for left, 1 for centre and 2 for right, the numbers ESC a expects. A missing, unknown
// or non-text value means left and does not throw.
int alignOf(const Json &map)
{
    const auto it = map.find("align");
    if (it == map.end() || !it->is_string())
        return 0;
    const std::string a = it->get<std::string>();
    return a == "center" ? 1 : a == "right" ? 2 : 0;
}

QFont ticketFont(int pixelSize, bool bold)
{
    QFont font(QStringList{u"Noto Sans CJK SC"_s, u"Noto Sans"_s, u"DejaVu Sans"_s});
    // Set in pixels because one pixel becomes one dot on paper; a point size would depend on the
    // resolution of the paint device.
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Without smoothing the glyph edges are plain black or white, so the cut at 128 in
    // appendRaster does not thin or thicken the strokes.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// One dot per bit, most significant bit first; a dot is black below mid-grey.
bool blackAt(const QImage &gray, int x, int y)
{
    return x < gray.width() && y < gray.height() && gray.constScanLine(y)[x] < 128;
}

QImage toGrayOnWhite(const QImage &image)
{
    // Painting onto white gives transparent areas the colour of the paper. Converted directly,
    // they would take whatever colour their hidden pixels hold, often black.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is converted.
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

// Sends the picture with GS v 0: a header with the width in bytes and the height in dots, low byte
// first, then the rows from top to bottom. A picture 576 dots wide and 300 high has 72 bytes per
// row, so the header sizes are 48 00 2C 01 in hex.
void appendRaster(QByteArray &out, const QImage &gray, int align)
{
    const int widthBytes = (gray.width() + 7) / 8;
    const int height = gray.height();
    out.append(kEsc).append('a').append(char('0' + align));
    // Line spacing 0 keeps the printer from adding paper of its own around the dots; ESC 2 at the
    // end brings back the default spacing for the lines that follow.
    out.append(kEsc).append('3').append(char(0));
    out.append(kGs).append('v').append('0').append(char(0));
    out.append(char(widthBytes & 0xFF)).append(char(widthBytes >> 8));
    out.append(char(height & 0xFF)).append(char(height >> 8));
    for (int y = 0; y < height; ++y) {
        const uchar *row = gray.constScanLine(y);
        for (int xb = 0; xb < widthBytes; ++xb) {
            uchar byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = xb * 8 + bit;
                // When the width is no multiple of 8, the spare bits of the last byte stay 0 and
                // print white.
                if (x < gray.width() && row[x] < 128)
                    byte |= uchar(0x80 >> bit);
            }
            out.append(char(byte));
        }
    }
    out.append(kLf);
    out.append(kEsc).append('2');
}

// Sends the picture with ESC * in mode 33, as bands 24 dots high. Within a band the data runs
// column by column, three bytes from top to bottom, so the width in the header counts columns and
// not bytes. Spacing 0 lets the bands join without white gaps.
void appendColumnImage(QByteArray &out, const QImage &gray, int align)
{
    const int width = gray.width();
    out.append(kEsc).append('a').append(char('0' + align));
    out.append(kEsc).append('3').append(char(0));
    for (int band = 0; band < gray.height(); band += 24) {
        out.append(kEsc).append('*').append(char(33));
        out.append(char(width & 0xFF)).append(char(width >> 8));
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < 3; ++k) {
                uchar byte = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (blackAt(gray, x, band + k * 8 + bit))
                        byte |= uchar(0x80 >> bit);
                out.append(char(byte));
            }
        }
        out.append(kLf);
    }
    out.append(kEsc).append('2');
}

// The picture of an image line as it prints: scaled to the size the line asks for (never wider than the print
// head), grey on white; a null image when the data is no picture.
QImage printedPicture(const QString &data, std::optional<double> widthMm, std::optional<double> heightMm,
                      PaperSize paper)
{
    // Decoding stops at the first character that is not base64, so data with a
    // "data:image/png;base64," prefix gives a null image.
    const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QImage image;
    if (!image.loadFromData(*decoded) || image.isNull())
        return {};
    // Never wider than the print head, whatever width the template asks for.
    double maxW = printableDots(paper);
    // 8 dots make a millimetre: 30 mm asks for 240 dots, while 100 mm would ask for 800 and is
    // held to the print head.
    if (widthMm)
        maxW = std::min(maxW, std::round(*widthMm * 8));
    double maxH = std::numeric_limits<double>::infinity();
    if (heightMm)
        maxH = std::round(*heightMm * 8);
    // The 1.0 means a small picture is not enlarged, and one factor for both sides keeps the
    // proportions. A picture of 960 x 480 with a width of 30 mm gets 240 / 960 = 0.25 and prints
    // at 240 x 120. A requested size that rounds to 0 dots or less gives no picture.
    const double factor = std::min({1.0, maxW / image.width(), maxH / image.height()});
    if (factor <= 0)
        return {};
    if (factor < 1.0) {
        // A very flat or narrow picture could round down to 0 on one side, which would make the
        // scaled image null.
        const int w = std::max(1, int(std::floor(image.width() * factor)));
        const int h = std::max(1, int(std::floor(image.height() * factor)));
        image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return toGrayOnWhite(image);
}

void appendImageLine(QByteArray &out, const Json &map, PaperSize paper, EscPosImageCache *pictures)
{
    // The three values are read before the empty check, so a size of the wrong kind throws even
    // when the line has no data.
    const std::optional<QString> data = strictText(map, "data");
    const std::optional<double> widthMm = strictNumber(map, "widthMm");
    const std::optional<double> heightMm = strictNumber(map, "heightMm");
    if (!data || data->isEmpty())
        return;
    if (!pictures) {
        const QImage picture = printedPicture(*data, widthMm, heightMm, paper);
        if (!picture.isNull())
            appendColumnImage(out, picture, alignOf(map));
        return;
    }
    // The key holds what decides the prepared dots: the data, the paper and the requested size. An
    // 80 mm ticket asking for 30 x 20 mm adds "2:30:20" to the digest. The alignment is left out
    // because it goes into the commands, so lines that differ in it alone share a picture.
    QByteArray key = QCryptographicHash::hash(data->toLatin1(), QCryptographicHash::Sha256);
    key += QByteArray::number(int(paper)) + ':' + QByteArray::number(widthMm.value_or(-1)) + ':'
        + QByteArray::number(heightMm.value_or(-1));
    const QImage *kept = pictures->find(key);
    if (!kept) {
        pictures->insert(key, printedPicture(*data, widthMm, heightMm, paper));
        // The picture was moved into the cache, so it is fetched back from there; insert keeps the
        // newest entry whatever its size.
        kept = pictures->find(key);
    }
    if (kept && !kept->isNull())
        appendColumnImage(out, *kept, alignOf(map));
}

void appendTextCommand(QByteArray &out, const QString &text, int align, int size, bool bold)
{
    // FS . leaves the two-byte character mode and FS & enters it, so the line starts in a known
    // state even after raw bytes. The mode stays on after the line.
    out.append(kFs).append('.');
    out.append(kFs).append('&');
    out.append(kEsc).append('a').append(char(align));
    // GS ! holds the width factor in the high half and the height factor in the low half: 0x11
    // doubles both, 0x22 triples both. It is sent for normal text too, or the size of the line
    // before would stay in force.
    out.append(kGs).append('!').append(char(size == 1 ? 0x11 : size == 2 ? 0x22 : 0x00));
    out.append(kEsc).append('E').append(char(bold ? 1 : 0));
    out.append(EscPosTicketBuilder::encodeGbk(text));
    out.append(kLf);
}

} // namespace

QString EscPosTicketBuilder::printableText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Removes line feeds and tabs as well as ESC and GS, so "a", line feed, "b" becomes "ab" and a
    // text line cannot break in two.
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control)
            out.append(c);
    return out;
}

QByteArray EscPosTicketBuilder::encodeGbk(const QString &text)
{
    QByteArray out;
    // Two bytes per UTF-16 unit is the upper bound: a unit gives one ASCII byte, a pair or a "?".
    out.reserve(text.size() * 2);
    forEachCodePoint(printableText(text), [&out](char32_t cp) {
        // ASCII control bytes are already gone here, and the bytes of a GBK pair start at 0x40, so
        // the output holds no command bytes.
        if (cp < 0x80) {
            out.append(char(cp));
        } else if (const std::optional<quint16> pair = gbkPairOf(cp)) {
            out.append(char(*pair >> 8)).append(char(*pair & 0xFF));
        } else {
            out.append('?');
        }
    });
    return out;
}

bool EscPosTicketBuilder::needsRaster(const QString &text, TicketPrintMode mode)
{
    if (mode == TicketPrintMode::command)
        return false;
    if (mode == TicketPrintMode::raster)
        return true;
    bool raster = false;
    // In automatic mode a single character without a GBK code turns the whole line into a picture.
    forEachCodePoint(text, [&raster](char32_t cp) {
        if (!raster && cp > 127 && !gbkPairOf(cp))
            raster = true;
    });
    return raster;
}

QImage EscPosTicketBuilder::renderText(const QString &text, int size, bool bold, int align, int widthDots)
{
    const int pixelSize = size == 1 ? 32 : size == 2 ? 40 : 24;
    const QFont font = ticketFont(pixelSize, bold);
    QTextLayout layout(text, font);
    QTextOption option(align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the height is read, because it decides how much text the
        // line takes. Each new line starts where the previous one ended.
        line.setLineWidth(widthDots);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    // A QImage with height 0 would be null and could not be painted on.
    const int height = std::max(1, int(std::ceil(y)));
    // The image spans the full width asked for, so the alignment is already in the dots when the
    // raster is sent.
    QImage image(widthDots, height, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    layout.draw(&painter, QPointF(0, 0));
    painter.end();
    return image;
}

// A hit moves to the front, which makes the last entry the one unused for longest. The pointer
// leads into the list and holds until the next find or insert, either of which may shift the
// entries.
const QImage *EscPosImageCache::find(const QByteArray &key)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].key == key) {
            if (i > 0)
                m_entries.move(i, 0);
            return &m_entries.first().picture;
        }
    }
    return nullptr;
}

// Expects a key that is not in the list yet, as there is no check for duplicates; appendImageLine
// calls it after find has missed.
void EscPosImageCache::insert(QByteArray key, QImage picture)
{
    // The size is taken before the picture is moved away, as a moved-from image no longer reports
    // it.
    m_bytes += picture.sizeInBytes();
    m_entries.prepend(Entry{std::move(key), std::move(picture)});
    // The newest stays even when it alone is larger than the bound: the ticket being built needs it.
    while (m_entries.size() > 1 && m_bytes > m_maxBytes) {
        m_bytes -= m_entries.last().picture.sizeInBytes();
        m_entries.removeLast();
    }
}

EscPosTicket EscPosTicketBuilder::build(const Json &lines, TicketPrintMode mode, PaperSize paper,
                                        EscPosImageCache *pictures)
{
    EscPosTicket ticket;
    ticket.paper = paper;
    QByteArray &out = ticket.bytes;
    if (!lines.is_array())
        return ticket;
    for (const Json &map : lines) {
        if (!map.is_object())
            continue;
        const auto typeIt = map.find("type");
        // A missing or non-text type counts as "text", and a type unknown here ends up in the last
        // branch and prints as text too.
        const std::string type = typeIt != map.end() && typeIt->is_string() ? typeIt->get<std::string>() : "text";
        if (type == "cut") {
            // The line count is held to 0-255 and sent as plain line feeds, which push the last
            // printed lines towards the cutter before GS V.
            const qint64 n = std::clamp<qint64>(lenientCount(map, "linesBefore").value_or(0), 0, 255);
            out.append(QByteArray(n, kLf));
            out.append(kGs).append('V').append('0');
        } else if (type == "feed") {
            const qint64 n = lenientCount(map, "lines").value_or(0);
            // ESC d takes its count in one byte, so a count outside 1-255 is ignored here, not
            // clamped as it is for a cut.
            if (n > 0 && n <= 255)
                out.append(kEsc).append('d').append(char(n));
        } else if (type == "cash") {
            // The drawer is wired to pin 2 unless the line says 5; ESC p names these connectors
            // "0" and "1".
            const bool pin5 = lenientCount(map, "pin").value_or(2) == 5;
            out.append(kEsc).append('p').append(pin5 ? '1' : '0').append('3').append('0');
        } else if (type == "beep") {
            // Ends the two-byte mode that an earlier text line left on, before the command bytes
            // go out.
            out.append(kFs).append('.');
            out.append(kEsc).append('B').append(char(1)).append(char(1));
        } else if (type == "img") {
            appendImageLine(out, map, paper, pictures);
        } else if (type == "raw") {
            const auto it = map.find("data");
            if (it == map.end() || !it->is_array())
                continue;
            QByteArray bytes;
            // Entries that are not integers are skipped and the others keep their low 8 bits, so
            // 256 becomes 0 and -1 becomes 255.
            for (const Json &b : *it)
                if (b.is_number_integer())
                    bytes.append(char(b.get<qint64>() & 0xFF));
            // Without FS . the printer could read two raw bytes from 0x81 upwards as one Chinese
            // character.
            if (!bytes.isEmpty())
                out.append(kFs).append('.').append(bytes);
        } else {
            QString content = printableText(strictText(map, "content").value_or(QString()));
            // An empty line still has to take up a line on paper, in either print mode.
            if (content.isEmpty())
                content = u" "_s;
            const std::optional<double> sizeValue = strictNumber(map, "size");
            // Cut to a whole number, so 1.9 prints at size 1. Sizes other than 1 and 2 print at
            // the normal size.
            const int size = sizeValue ? int(std::trunc(*sizeValue)) : 0;
            const auto boldIt = map.find("bold");
            const bool bold = boldIt != map.end() && boldIt->is_boolean() && boldIt->get<bool>();
            const int align = alignOf(map);
            if (needsRaster(content, mode))
                appendRaster(out, renderText(content, size, bold, align, printableDots(paper)), align);
            else
                appendTextCommand(out, content, align, size, bold);
        }
    }
    return ticket;
}

} // namespace merrow
