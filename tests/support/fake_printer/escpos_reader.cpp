/*
 * Parses an ESC/POS byte stream into the lines, pictures, cuts and queries it stands for.
 * readEscPos() runs one Reader over the bytes: its loop looks at the byte under the cursor, and a
 * handler per command prefix consumes the command and updates either the print state or the
 * document. Text bytes and picture bands collect in the Reader until a line feed or another
 * command completes them. Input that does not fit is noted in the document's problems, and reading
 * goes on where it can.
 */
#include "escpos_reader.h"

#include <iconv.h>

namespace kdstest {

QString decodeGbk(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == iconv_t(-1))
        return QStringLiteral("<iconv unavailable>");
    QByteArray out;
    QByteArray in = bytes;
    char *inPtr = in.data();
    size_t inLeft = size_t(in.size());
    // The loop below takes each iconv failure for a bad byte, so the output must never run out of
    // room. Two GBK bytes need at most four bytes of UTF-8, and this gives more: 10 input bytes
    // get 56.
    QByteArray buffer(int(inLeft * 4 + 16), '\0');
    while (inLeft > 0) {
        char *outPtr = buffer.data();
        size_t outLeft = size_t(buffer.size());
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // On a failure iconv has already converted the bytes ahead of the bad one, so they are
        // kept before the mark is added. 41 FF 42 becomes "A", U+FFFD, "B"; a lead byte cut off at
        // the end becomes one U+FFFD.
        out.append(buffer.constData(), buffer.size() - int(outLeft));
        if (r == size_t(-1)) {
            // An undecodable byte: mark it and go on after it.
            out.append("\xEF\xBF\xBD");
            ++inPtr;
            --inLeft;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}

QStringList EscPosDocument::texts() const
{
    QStringList out;
    for (const EscPosLine &l : lines)
        if (l.kind == EscPosLine::Kind::text)
            out.append(l.text);
    return out;
}

QString EscPosDocument::title() const
{
    // Pictures and blank lines are passed over, so a logo above the heading does not hide it.
    for (const EscPosLine &l : lines)
        if (l.kind == EscPosLine::Kind::text && !l.text.trimmed().isEmpty())
            return l.text.trimmed();
    return QString();
}

std::pair<int, int> inkColumns(const QImage &image)
{
    int first = -1;
    int last = -1;
    // Goes column by column: the first dark pixel settles a column, first is set once and last
    // moves along. Ink in columns 3 and 7 gives {3, 7}; an image of no width gives {-1, -1}.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

namespace {

// A cursor over the bytes, good for one read(). A handler is entered with pos on the command's
// prefix byte and has to move pos forward, or the loop in read() would never end.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : b(bytes)
    { }

    EscPosDocument read()
    {
        while (pos < b.size()) {
            // Bytes from 0x80 up fall through to text as parts of GBK characters. A GBK trail byte
            // is never below 0x40 nor 0x7F, so the second half of a character is not taken for a
            // control byte.
            const quint8 c = byte(pos);
            if (c == 0x1B)
                esc();
            else if (c == 0x1D)
                gs();
            else if (c == 0x1C)
                fs();
            else if (c == 0x10)
                dle();
            else if (c == 0x0A)
                lineFeed();
            else if (c == 0x0D)
                ++pos;
            else if (c < 0x20 || c == 0x7F)
                problem(QStringLiteral("control byte 0x%1 in text").arg(c, 2, 16, QLatin1Char('0')));
            else
                text.append(char(b[pos++]));
        }
        // Text that no line feed ended is reported rather than added as a line, while picture
        // bands still waiting do become a picture.
        if (!text.isEmpty())
            problem(QStringLiteral("text without a line end: ") + decodeGbk(text));
        flushBands();
        return doc;
    }

private:
    // Gives 0 past the end, which lets the raster command look for a following line feed when its
    // data ends the stream.
    quint8 byte(qsizetype i) const { return i < b.size() ? quint8(b[i]) : 0; }
    // n counts from the prefix byte, not from what is still unread. On failure the cursor jumps to
    // the end, so the caller must return at once and read() stops.
    bool need(qsizetype n)
    {
        if (pos + n <= b.size())
            return true;
        doc.problems.append(QStringLiteral("truncated command at %1").arg(pos));
        pos = b.size();
        return false;
    }
    // Also steps over one byte. Handlers that move pos themselves append to doc.problems directly,
    // or they would skip a byte too many.
    void problem(const QString &what)
    {
        doc.problems.append(what);
        ++pos;
    }

    void lineFeed()
    {
        ++pos;
        // The line feed after a band only ends that band's row. Swallowing it keeps the bands
        // together, so band, feed, band, feed yields one picture 48 rows high and no empty text
        // lines.
        if (pendingBandLine) {
            pendingBandLine = false;
            return;
        }
        // A picture waiting above this text has to enter the list first to keep the paper order. A
        // line feed without text still adds an empty line.
        flushBands();
        EscPosLine l;
        l.kind = EscPosLine::Kind::text;
        l.text = decodeGbk(text);
        l.align = align;
        l.widthMag = widthMag;
        l.heightMag = heightMag;
        l.bold = bold;
        l.kanjiMode = kanji;
        doc.lines.append(l);
        text.clear();
    }

    void flushBands()
    {
        if (bands.isEmpty())
            return;
        // The picture is as wide as its widest band, with white to the right of narrower ones:
        // bands 100 and 80 dots wide make a picture of 100 by 48.
        int width = 0;
        for (const QImage &band : bands)
            width = std::max(width, band.width());
        QImage image(width, int(bands.size()) * 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        for (int i = 0; i < bands.size(); ++i)
            for (int x = 0; x < bands[i].width(); ++x)
                for (int y = 0; y < 24; ++y)
                    image.setPixel(x, i * 24 + y, bands[i].pixel(x, y));
        EscPosLine l;
        l.kind = EscPosLine::Kind::columnImage;
        l.align = bandAlign;
        l.image = image;
        doc.lines.append(l);
        bands.clear();
    }

    void esc()
    {
        if (!need(2))
            return;
        const quint8 cmd = byte(pos + 1);
        switch (cmd) {
        case '@':
            ++doc.resets;
            align = 0;
            widthMag = heightMag = 1;
            bold = false;
            kanji = false;
            pos += 2;
            return;
        case 'a':
            if (!need(3))
                return;
            // The mask accepts both the number and its ASCII digit: 1 and '1' (0x31) both give 1.
            // The value 3 is stored but reported.
            align = byte(pos + 2) & 0x03;
            if (align == 3)
                doc.problems.append(QStringLiteral("ESC a 3"));
            pos += 3;
            return;
        case 'E':
            if (!need(3))
                return;
            bold = byte(pos + 2) & 1;
            pos += 3;
            return;
        case 'd':
            if (!need(3))
                return;
            flushBands();
            doc.feeds.append(byte(pos + 2));
            pos += 3;
            return;
        case '3':
            if (!need(3))
                return;
            // The argument is skipped and the bands stay open, as this command may stand between
            // the bands of one picture; ESC 2 below closes the picture.
            pos += 3;
            return;
        case '2':
            flushBands();
            pos += 2;
            return;
        case 'B':
            if (!need(4))
                return;
            ++doc.beeps;
            pos += 4;
            return;
        case 'p':
            if (!need(5))
                return;
            // Keeps the lowest bit as the pin, so '0' and '1' work as well as 0 and 1; the last
            // two argument bytes are skipped.
            doc.drawerPins.append(byte(pos + 2) & 1);
            pos += 5;
            return;
        case '*': {
            if (!need(5))
                return;
            const int m = byte(pos + 2);
            // The width comes low byte first: 0x80 0x01 is 128 + 256 = 384 columns. At three bytes
            // a column the whole command then takes 5 + 1152 = 1157 bytes, which need() checks
            // before any pixel is read.
            const int width = byte(pos + 3) | byte(pos + 4) << 8;
            const int bytesPerColumn = (m == 32 || m == 33) ? 3 : 1;
            if (!need(5 + qsizetype(width) * bytesPerColumn))
                return;
            QImage band(width, bytesPerColumn * 8, QImage::Format_ARGB32);
            band.fill(Qt::white);
            const qsizetype data = pos + 5;
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < bytesPerColumn; ++k) {
                    const quint8 v = byte(data + qsizetype(x) * bytesPerColumn + k);
                    // The highest bit is the topmost dot, so 0x80 in a column's second byte
                    // blackens row 8.
                    for (int bit = 0; bit < 8; ++bit)
                        if (v & (0x80 >> bit))
                            band.setPixel(x, k * 8 + bit, qRgb(0, 0, 0));
                }
            // The alignment in force at the first band counts for the whole picture, even if it
            // changes before the flush.
            if (bands.isEmpty())
                bandAlign = align;
            if (bytesPerColumn != 3)
                doc.problems.append(QStringLiteral("ESC * mode %1").arg(m));
            bands.append(band.copy(0, 0, width, 24));
            pos = data + qsizetype(width) * bytesPerColumn;
            pendingBandLine = true;
            return;
        }
        default:
            // problem() moves one byte and the next line another, which passes the prefix and the
            // command byte. Arguments of an unknown command are then read as ordinary input.
            problem(QStringLiteral("unknown ESC 0x%1").arg(cmd, 2, 16, QLatin1Char('0')));
            ++pos;
        }
    }

    void gs()
    {
        if (!need(2))
            return;
        const quint8 cmd = byte(pos + 1);
        switch (cmd) {
        case '!': {
            if (!need(3))
                return;
            const quint8 n = byte(pos + 2);
            // The high half of n holds the width and the low half the height, each one less than
            // the factor: 0x11 doubles both, and the mask keeps factors within 1 to 8.
            widthMag = ((n >> 4) & 0x07) + 1;
            heightMag = (n & 0x07) + 1;
            pos += 3;
            return;
        }
        case 'V': {
            if (!need(3))
                return;
            const quint8 m = byte(pos + 2);
            flushBands();
            ++doc.cuts;
            // Modes 65 and 66 carry one more argument byte, which would otherwise be read as text
            // or a control byte.
            pos += (m == 65 || m == 66) ? 4 : 3;
            return;
        }
        case 'r':
            if (!need(3))
                return;
            doc.sensorQueries.append(byte(pos + 2));
            pos += 3;
            return;
        case 'v': {
            if (!need(8))
                return;
            // The width counts bytes and the height rows: 48 bytes across make a picture 384 dots
            // wide. Unlike the column format, the data runs row by row, with the highest bit
            // leftmost.
            const int widthBytes = byte(pos + 4) | byte(pos + 5) << 8;
            const int height = byte(pos + 6) | byte(pos + 7) << 8;
            if (byte(pos + 2) != '0')
                doc.problems.append(QStringLiteral("GS v without 0"));
            if (!need(8 + qsizetype(widthBytes) * height))
                return;
            // Bands collected earlier lie above this picture, so they have to be added before it.
            flushBands();
            QImage image(widthBytes * 8, height, QImage::Format_ARGB32);
            image.fill(Qt::white);
            const qsizetype data = pos + 8;
            for (int y = 0; y < height; ++y)
                for (int xb = 0; xb < widthBytes; ++xb) {
                    const quint8 v = byte(data + qsizetype(y) * widthBytes + xb);
                    for (int bit = 0; bit < 8; ++bit)
                        if (v & (0x80 >> bit))
                            image.setPixel(xb * 8 + bit, y, qRgb(0, 0, 0));
                }
            EscPosLine l;
            l.kind = EscPosLine::Kind::rasterImage;
            l.align = align;
            l.image = image;
            doc.lines.append(l);
            pos = data + qsizetype(widthBytes) * height;
            // The line feed that follows a raster picture belongs to it.
            if (byte(pos) == 0x0A)
                ++pos;
            return;
        }
        default:
            problem(QStringLiteral("unknown GS 0x%1").arg(cmd, 2, 16, QLatin1Char('0')));
            ++pos;
        }
    }

    void fs()
    {
        if (!need(2))
            return;
        const quint8 cmd = byte(pos + 1);
        if (cmd == '.')
            kanji = false;
        else if (cmd == '&')
            kanji = true;
        else
            doc.problems.append(QStringLiteral("unknown FS 0x%1").arg(cmd, 2, 16, QLatin1Char('0')));
        pos += 2;
    }

    void dle()
    {
        if (!need(3))
            return;
        if (byte(pos + 1) != 0x04)
            doc.problems.append(QStringLiteral("unknown DLE 0x%1").arg(byte(pos + 1), 2, 16, QLatin1Char('0')));
        else
            doc.statusQueries.append(byte(pos + 2));
        pos += 3;
    }

    const QByteArray &b;
    qsizetype pos = 0;
    EscPosDocument doc;
    // Raw GBK bytes of the current line, decoded only at the line feed because a character may
    // span two bytes.
    QByteArray text;
    int align = 0;
    int widthMag = 1;
    int heightMag = 1;
    bool bold = false;
    bool kanji = false;
    QList<QImage> bands;
    int bandAlign = 0;
    bool pendingBandLine = false;
};

} // namespace

EscPosDocument readEscPos(const QByteArray &bytes)
{
    return Reader(bytes).read();
}

} // namespace kdstest
