#include "xvfb_display.h"

#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>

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

int XvfbDisplay::colourCount() const
{
    // The frame buffer is an XWD image: a header of 25 big-endian words, the window name, the colour
    // map (12 bytes an entry), then the pixels.
    QFile file(m_frameBuffer.filePath(QStringLiteral("Xvfb_screen0")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 100)
        return 0;
    const auto word = [&bytes](int i) { return qFromBigEndian<quint32>(bytes.constData() + 4 * i); };
    const quint32 headerSize = word(0);
    const quint32 width = word(4);
    const quint32 height = word(5);
    const quint32 bitsPerPixel = word(11);
    const quint32 bytesPerLine = word(12);
    const quint32 colours = word(19);
    const qsizetype start = qsizetype(headerSize) + qsizetype(colours) * 12;
    if (bitsPerPixel != 32 || start + qsizetype(height) * bytesPerLine > bytes.size())
        return 0;
    QSet<quint32> seen;
    // Every second pixel of every second line is plenty to tell a picture from a plain screen.
    for (quint32 y = 0; y < height; y += 2) {
        const char *line = bytes.constData() + start + qsizetype(y) * bytesPerLine;
        for (quint32 x = 0; x < width; x += 2) {
            seen.insert(qFromLittleEndian<quint32>(line + 4 * x) & 0xFFFFFF);
            if (seen.size() > 64)
                return int(seen.size());
        }
    }
    return int(seen.size());
}

} // namespace kdstest
