/*
 * Runs a virtual X server as a child process and lets a test look at its screen and press on it.
 * start must succeed first: it sets the display name that tap connects to and has the server keep
 * its frame buffer as a file in the temporary directory. image decodes that file afresh on each
 * call, and colourCount and drawnArea work on the picture it returns, so each answers for the
 * moment of its own call. tap goes another way, through a short X connection of its own, and does
 * so only when built with KDS_HOST_TESTS_XCB.
 */
#include "xvfb_display.h"

#include <QFile>
#include <QRect>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#if defined(KDS_HOST_TESTS_XCB)
#include <xcb/xcb.h>
#endif

namespace kdstest {

XvfbDisplay::~XvfbDisplay()
{
    // Members are destroyed in reverse order, so the frame buffer's directory goes before m_server
    // does. The server is therefore ended here, while its file still exists: it gets 5 seconds to
    // end by itself, then it is killed.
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
    // The number may arrive in pieces, so reading goes on to the line end; "99\n" then becomes
    // ":99". The 15 seconds count for each wait, not for the whole start.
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

QImage XvfbDisplay::image() const
{
    // The frame buffer is an XWD image: a header of 25 big-endian words, the window name, the colour
    // map (12 bytes an entry), then the pixels.
    QFile file(m_frameBuffer.filePath(QStringLiteral("Xvfb_screen0")));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 100)
        return QImage();
    // Word i starts at byte 4 * i, so word(19) reads bytes 76 to 79.
    const auto word = [&bytes](int i) { return qFromBigEndian<quint32>(bytes.constData() + 4 * i); };
    const quint32 headerSize = word(0);
    const quint32 width = word(4);
    const quint32 height = word(5);
    const quint32 bitsPerPixel = word(11);
    const quint32 bytesPerLine = word(12);
    const quint32 colours = word(19);
    // With a header of 160 bytes and 256 colours the pixels start at 160 + 256 * 12 = 3232.
    const qsizetype start = qsizetype(headerSize) + qsizetype(colours) * 12;
    // A file shorter than its header promises gives a null image, and so does any depth but 32
    // bits, because the loop steps 4 bytes a pixel.
    if (bitsPerPixel != 32 || start + qsizetype(height) * bytesPerLine > bytes.size())
        return QImage();
    QImage picture(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const char *line = bytes.constData() + start + qsizetype(y) * bytesPerLine;
        auto *out = reinterpret_cast<quint32 *>(picture.scanLine(int(y)));
        // Pixels are read as little-endian, unlike the header. The top byte is replaced by FF, as
        // Format_RGB32 expects: 0x00123456 becomes 0xFF123456.
        for (quint32 x = 0; x < width; ++x)
            out[x] = 0xFF000000u | (qFromLittleEndian<quint32>(line + 4 * x) & 0xFFFFFF);
    }
    return picture;
}

int XvfbDisplay::colourCount() const
{
    const QImage picture = image();
    QSet<QRgb> seen;
    // Every second pixel of every second line is plenty to tell a picture from a plain screen.
    for (int y = 0; y < picture.height(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); x += 2) {
            seen.insert(line[x] & 0xFFFFFF);
            // Counting stops at the 65th colour, so 65 means "65 or more". A null picture has no
            // lines and gives 0.
            if (seen.size() > 64)
                return int(seen.size());
        }
    }
    return int(seen.size());
}

QRect XvfbDisplay::drawnArea() const
{
    const QImage picture = image();
    // The edges start outside the picture so that the first drawn pixel sets all four. If right is
    // still -1 afterwards, the screen was black or unreadable.
    int left = picture.width(), top = picture.height(), right = -1, bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

#if defined(KDS_HOST_TESTS_XCB)
bool XvfbDisplay::tap(QPoint at) const
{
    xcb_connection_t *c = xcb_connect(m_name.toLatin1().constData(), nullptr);
    // xcb_connect returns an object even when it fails, and that object must be released too.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The topmost mapped top-level window under the point (the tree lists them bottom first).
    xcb_window_t target = 0;
    QPoint origin;
    if (xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        // The loop must not stop at the first match: each later match lies higher and replaces the
        // one before.
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t *attributes =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
            // Either reply is null if the window went away after the tree was read; such a window
            // is skipped.
            if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE
                && QRect(geometry->x, geometry->y, geometry->width, geometry->height).contains(at)) {
                target = children[i];
                origin = QPoint(geometry->x, geometry->y);
            }
            std::free(attributes);
            std::free(geometry);
        }
        std::free(tree);
    }
    if (target != 0) {
        for (const quint8 type : {quint8(XCB_BUTTON_PRESS), quint8(XCB_BUTTON_RELEASE)}) {
            xcb_button_press_event_t event{};
            event.response_type = type;
            event.detail = 1; // the left button
            event.root = root;
            event.event = target;
            event.child = XCB_NONE;
            event.root_x = qint16(at.x());
            event.root_y = qint16(at.y());
            // A tap at (110, 60) on a window at (10, 10) becomes (100, 50) inside it.
            event.event_x = qint16(at.x() - origin.x());
            event.event_y = qint16(at.y() - origin.y());
            // X reports the buttons as they were before the event: none at the press, the left one
            // at the release.
            event.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
            event.same_screen = 1;
            // No event mask: the event goes to the client that made the window.
            xcb_send_event(c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        }
        // Sending only queues the events. Waiting for this reply makes sure the server has handled
        // both before the connection closes.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    xcb_disconnect(c);
    return target != 0;
}
#else
bool XvfbDisplay::tap(QPoint) const
{
    return false;
}
#endif

} // namespace kdstest
