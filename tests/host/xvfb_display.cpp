#include "xvfb_display.h"

#include <QFile>
#include <QRect>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>

namespace kdstest {

XvfbDisplay::~XvfbDisplay()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(2000);
    }
}

bool XvfbDisplay::start(int width, int height)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_why = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // -displayfd: the server picks a free display and writes its number once it accepts clients.
    m_server.start(xvfb,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-fbdir"), m_frameBuffer.path(),
                    QStringLiteral("-br"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    while (!number.contains('\n')) {
        if (!m_server.waitForReadyRead(15000)) {
            m_why = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
            return false;
        }
        number += m_server.readAllStandardOutput();
    }
    m_name = u':' + QString::fromLatin1(number.trimmed());
    return true;
}

namespace {

// The screen's frame buffer, an XWD image: a header of 25 big-endian words, the window name, the colour
// map (12 bytes an entry), then the pixels, 32 bits each.
struct FrameBuffer
{
    QByteArray bytes;
    quint32 width = 0;
    quint32 height = 0;
    quint32 bytesPerLine = 0;
    qsizetype start = 0;

    bool read(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        bytes = file.readAll();
        if (bytes.size() < 100)
            return false;
        const auto word = [this](int i) { return qFromBigEndian<quint32>(bytes.constData() + 4 * i); };
        width = word(4);
        height = word(5);
        bytesPerLine = word(12);
        start = qsizetype(word(0)) + qsizetype(word(19)) * 12;
        return word(11) == 32 && start + qsizetype(height) * bytesPerLine <= bytes.size();
    }

    quint32 pixel(quint32 x, quint32 y) const
    {
        return qFromLittleEndian<quint32>(bytes.constData() + start + qsizetype(y) * bytesPerLine + 4 * x) & 0xFFFFFF;
    }
};

} // namespace

int XvfbDisplay::colourCount() const
{
    FrameBuffer frame;
    if (!frame.read(m_frameBuffer.filePath(QStringLiteral("Xvfb_screen0"))))
        return 0;
    QSet<quint32> seen;
    // Every second pixel of every second line is plenty to tell a picture from a plain screen.
    for (quint32 y = 0; y < frame.height; y += 2) {
        for (quint32 x = 0; x < frame.width; x += 2) {
            seen.insert(frame.pixel(x, y));
            if (seen.size() > 64)
                return int(seen.size());
        }
    }
    return int(seen.size());
}

QRect XvfbDisplay::drawnArea() const
{
    FrameBuffer frame;
    if (!frame.read(m_frameBuffer.filePath(QStringLiteral("Xvfb_screen0"))))
        return QRect();
    int left = int(frame.width), top = int(frame.height), right = -1, bottom = -1;
    for (quint32 y = 0; y < frame.height; ++y) {
        for (quint32 x = 0; x < frame.width; ++x) {
            if (frame.pixel(x, y) == 0)
                continue;
            left = std::min(left, int(x));
            right = std::max(right, int(x));
            top = std::min(top, int(y));
            bottom = std::max(bottom, int(y));
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace kdstest
