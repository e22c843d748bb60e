#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QString>

namespace kdstest {

// A picture file w×h dots in the given format: white with a black frame when framed, else all grey.
inline QByteArray pictureFile(int w, int h, const char *format = "PNG", bool framed = false)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(framed ? Qt::white : Qt::gray);
    if (framed) {
        QPainter p(&image);
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        p.drawRect(0, 0, w - 1, h - 1);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The same in Base64, as templates and ticket lines carry pictures.
inline QString pictureBase64(int w, int h, const char *format = "PNG", bool framed = false)
{
    return QString::fromLatin1(pictureFile(w, h, format, framed).toBase64());
}

} // namespace kdstest
