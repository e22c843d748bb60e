/*
 * Makes PNG and AVI files in memory and serves them over HTTP. Files are stored by path, and
 * onConnection looks them up there for each request, so a file can be added or replaced while the
 * server runs. Each socket collects its request until the headers are complete, gets one answer
 * and is closed. The server must be listening before url is used, because the address contains the
 * port. The AVI is built from the inside out, since every chunk states the size of what it holds.
 */
#include "local_media_server.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtEndian>
#include <memory>

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// One AVI chunk: four-character code, little-endian size, data padded to an even length.
void appendChunk(QByteArray &out, const char *fourcc, const QByteArray &data)
{
    out.append(fourcc, 4);
    // The size counts neither the eight header bytes nor the padding: five bytes of data are
    // written as 14 bytes with a stated size of 5.
    quint32 size = qToLittleEndian(quint32(data.size()));
    out.append(reinterpret_cast<const char *>(&size), 4);
    out.append(data);
    if (data.size() % 2)
        out.append('\0');
}

// The four-character type is part of the list's data, so the stated size is the content plus 4.
QByteArray listOf(const char *type, const QByteArray &content)
{
    QByteArray data(type, 4);
    data.append(content);
    QByteArray out;
    appendChunk(out, "LIST", data);
    return out;
}

void put32(QByteArray &out, quint32 v)
{
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&v), 4);
}

void put16(QByteArray &out, quint16 v)
{
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&v), 2);
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    default:
        // Stands for 416, the one other status that onConnection sets.
        return "Range Not Satisfiable";
    }
}

} // namespace

LocalMediaServer::LocalMediaServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] { onConnection(); });
}

LocalMediaServer::~LocalMediaServer() = default;

// False when the address or port cannot be bound.
bool LocalMediaServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

QString LocalMediaServer::url(const QString &path) const
{
    return u"http://127.0.0.1:%1%2"_s.arg(port()).arg(path);
}

// A second call with the same path replaces the file. Request paths are compared without
// percent-decoding, so path must be written as it appears in the request line.
void LocalMediaServer::serve(const QString &path, QByteArray body, QByteArray contentType)
{
    m_files.insert(path, File{std::move(body), std::move(contentType)});
}

void LocalMediaServer::serveDemoSet()
{
    serve(u"/menu.png"_s, pngOf(QSize(1280, 720), QColor(0xC6, 0x28, 0x28), u"招牌菜单"_s), "image/png");
    serve(u"/menu2.png"_s, pngOf(QSize(1280, 720), QColor(0x2E, 0x7D, 0x32), u"今日特价"_s), "image/png");
    serve(u"/advert1.png"_s, pngOf(QSize(1200, 220), QColor(0xEF, 0x6C, 0x00), u"新品上市"_s), "image/png");
    serve(u"/advert2.png"_s, pngOf(QSize(1200, 220), QColor(0x15, 0x65, 0xC0), u"会员八折"_s), "image/png");
    // Three frames at 2 per second play for 1.5 s.
    serve(u"/menu.avi"_s,
          aviOf(QSize(320, 180), {QColor(0xAD, 0x14, 0x57), QColor(0x6A, 0x1B, 0x9A), QColor(0x00, 0x83, 0x8F)}, 2),
          "video/x-msvideo");
}

QByteArray LocalMediaServer::pngOf(QSize size, QColor colour, const QString &caption)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // Text needs the GUI application's fonts; a console program gets plain pictures.
    if (!caption.isEmpty() && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The painter lives only in this block, so painting has ended before the image is saved.
        QPainter painter(&image);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        // A fifth of the height, so 144 pixels on a menu of 720 and 44 on an advert of 220, but at
        // least 12 for small pictures.
        font.setPixelSize(std::max(12, size.height() / 5));
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, caption);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// fps must be above zero, as it is a divisor below. Rows are written without padding, while bitmap
// rows in an AVI are aligned to four bytes, so the width should be a multiple of four; 320 pixels
// give rows of 960 bytes.
QByteArray LocalMediaServer::aviOf(QSize size, const QList<QColor> &frames, int fps)
{
    // Uncompressed 24-bit frames: the demuxer states their format from the header, so a player knows the
    // stream before the first frame (a JPEG decoder only says so after decoding one, which some players
    // take for an unknown stream).
    const int w = size.width();
    const int h = size.height();
    QList<QByteArray> pictures;
    for (const QColor &colour : frames) {
        // Uncompressed 24-bit bitmaps store blue first.
        const char bgr[3] = {char(colour.blue()), char(colour.green()), char(colour.red())};
        QByteArray bytes;
        bytes.reserve(w * h * 3);
        for (int i = 0; i < w * h; ++i)
            bytes.append(bgr, 3);
        pictures.append(bytes);
    }
    const quint32 largest = quint32(w * h * 3);
    const quint32 count = quint32(pictures.size());

    // Main header of 14 fields, 56 bytes, whose order is fixed by the format. It starts with the
    // microseconds per frame, 500,000 at 2 fps, and the highest data rate, 345,600 bytes per
    // second for 320 x 180.
    QByteArray avih;
    put32(avih, 1'000'000 / quint32(fps));
    put32(avih, largest * quint32(fps));
    put32(avih, 0);
    put32(avih, 0x10); // has an index
    put32(avih, count);
    put32(avih, 0);
    put32(avih, 1);
    put32(avih, largest);
    put32(avih, quint32(w));
    put32(avih, quint32(h));
    for (int i = 0; i < 4; ++i)
        put32(avih, 0);

    // Stream header: video, uncompressed. The rate is a fraction, fps over the scale of 1 written
    // before it, and the length is counted in frames.
    QByteArray strh("vidsDIB ", 8);
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    put32(strh, 0);
    put32(strh, 1);
    put32(strh, quint32(fps));
    put32(strh, 0);
    put32(strh, count);
    put32(strh, largest);
    // All bits set means default quality; the zero after it means that samples vary in size, one
    // chunk per frame.
    put32(strh, 0xFFFFFFFF);
    put32(strh, 0);
    put16(strh, 0);
    put16(strh, 0);
    put16(strh, quint16(w));
    put16(strh, quint16(h));

    // A 40-byte BITMAPINFOHEADER. The positive height means that rows run from the bottom up,
    // which makes no difference to frames of a single colour.
    QByteArray strf;
    put32(strf, 40);
    put32(strf, quint32(w));
    put32(strf, quint32(h));
    put16(strf, 1);
    put16(strf, 24);
    put32(strf, 0); // uncompressed
    put32(strf, largest);
    for (int i = 0; i < 4; ++i)
        put32(strf, 0);

    QByteArray strl;
    appendChunk(strl, "strh", strh);
    appendChunk(strl, "strf", strf);
    QByteArray hdrl;
    appendChunk(hdrl, "avih", avih);
    hdrl.append(listOf("strl", strl));

    QByteArray movi;
    QByteArray idx1;
    for (const QByteArray &picture : pictures) {
        idx1.append("00db", 4);
        put32(idx1, 0x10); // a key frame
        // Must be taken before the picture is appended, as it is the place where the picture's
        // chunk starts. The first frame is at 4, the second, at 320 x 180, at 4 + 8 + 172,800 =
        // 172,812.
        put32(idx1, quint32(4 + movi.size())); // from the "movi" code
        put32(idx1, quint32(picture.size()));
        appendChunk(movi, "00db", picture);
    }

    QByteArray body("AVI ", 4);
    body.append(listOf("hdrl", hdrl));
    body.append(listOf("movi", movi));
    appendChunk(body, "idx1", idx1);
    QByteArray riff;
    appendChunk(riff, "RIFF", body);
    return riff;
}

void LocalMediaServer::onConnection()
{
    // One signal can stand for several waiting connections, so all of them are taken.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // What the client has sent so far; nothing more is read once it has been answered.
        auto pending = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, pending] {
            if (socket->property("answered").toBool())
                return;
            // A request can arrive in pieces, so the bytes are gathered until the blank line that
            // ends the headers; until then the handler just waits for more.
            pending->append(socket->readAll());
            const QByteArray text = *pending;
            const qsizetype end = text.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            pending->clear();
            const QList<QByteArray> lines = text.left(end).split('\n');
            // The split leaves a carriage return on the line, which trimmed removes. On a
            // malformed line value gives an empty method, which ends as 405.
            const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
            const QByteArray method = request.value(0);
            // The query is cut off: "/menu.png?v=2" finds "/menu.png".
            const QString path = QString::fromUtf8(request.value(1)).section(u'?', 0, 0);
            QByteArray range;
            for (const QByteArray &line : lines)
                if (line.toLower().startsWith("range:"))
                    range = line.mid(6).trimmed();
            // Recorded before the lookup, so paths answered with 404 or 405 are listed too.
            m_requested.append(path);

            int status = 200;
            QByteArray body;
            QByteArray type = "text/plain";
            qsizetype total = 0;
            qsizetype first = 0;
            if (method != "GET" && method != "HEAD") {
                status = 405;
            } else if (!m_files.contains(path)) {
                status = 404;
                body = "not found";
            } else {
                const File &file = m_files[path];
                type = file.contentType;
                total = file.body.size();
                body = file.body;
                static const QRegularExpression bytes(u"^bytes=(\\d*)-(\\d*)$"_s);
                // Only a single range is understood. Without a Range header, or with a list such
                // as "bytes=0-1,5-6", the whole file goes out with 200.
                if (const auto m = bytes.match(QString::fromLatin1(range)); m.hasMatch()) {
                    qsizetype last = total - 1;
                    // For a file of 1000 bytes, "bytes=900-" and "bytes=900-5000" both give 900 to
                    // 999, as the end is capped at the last byte. "bytes=-100" asks for the last
                    // 100 bytes and gives the same; a suffix longer than the file gives all of it.
                    if (!m.captured(1).isEmpty()) {
                        first = m.captured(1).toLongLong();
                        if (!m.captured(2).isEmpty())
                            last = std::min(last, qsizetype(m.captured(2).toLongLong()));
                    } else if (!m.captured(2).isEmpty()) {
                        first = std::max<qsizetype>(0, total - m.captured(2).toLongLong());
                    }
                    // Catches a start past the end, as in "bytes=1000-" of 1000 bytes, a reversed
                    // range such as "bytes=50-10", and any range of an empty file.
                    if (first >= total || first > last) {
                        status = 416;
                        body.clear();
                    } else {
                        status = 206;
                        body = file.body.mid(first, last - first + 1);
                    }
                }
            }
            QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
            // HEAD gets the length that GET would send, though the body itself is left out below.
            head += "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\nAccept-Ranges: bytes\r\nConnection: close\r\n";
            if (status == 206)
                head += "Content-Range: bytes " + QByteArray::number(first) + '-'
                    + QByteArray::number(first + body.size() - 1) + '/' + QByteArray::number(total) + "\r\n";
            else if (status == 416)
                head += "Content-Range: bytes */" + QByteArray::number(total) + "\r\n";
            socket->setProperty("answered", true);
            socket->write(head + "\r\n");
            if (method == "GET")
                socket->write(body);
            // Closes only after the written data has been sent, so the body is not cut short.
            socket->disconnectFromHost();
        });
    }
}

} // namespace kdstest
