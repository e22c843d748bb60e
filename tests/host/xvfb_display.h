#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kdstest {

// A virtual X server for tests that need a real display: Xvfb on a free display number, with a black
// root window and its frame buffer in a file the test can read.
class XvfbDisplay
{
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();

    // Starts the server; false (see why()) when Xvfb is not installed or does not come up.
    bool start(int width = 1280, int height = 720);
    QString why() const { return m_why; }
    // ":<n>"
    QString name() const { return m_name; }

    // How many different colours the screen shows now (0 when the frame buffer cannot be read).
    int colourCount() const;
    // The screen as it shows now (null when the frame buffer cannot be read).
    QImage image() const;
    // A tap at this point of the screen: a press and a release of the left button, sent to the top-level
    // window under it (the one X client's window there is no window manager to route for). False when no
    // window lies there or the server cannot be reached.
    bool tap(QPoint at) const;
    // The smallest rectangle holding every pixel that is not the black of the bare root window.
    QRect drawnArea() const;

private:
    QProcess m_server;
    QTemporaryDir m_frameBuffer;
    QString m_name;
    QString m_why;
};

} // namespace kdstest
