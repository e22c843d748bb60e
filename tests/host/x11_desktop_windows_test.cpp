// The desktop's windows on an X server: what "activateProcess" finds and does there, with windows that
// another process owns.
#include "merrow/platform/desktop_windows_x11.h"
#include "test_registry.h"
#include "xvfb_display.h"

#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <xcb/xcb.h>

using namespace merrow;
using namespace Qt::StringLiterals;

class X11DesktopWindowsTest : public QObject
{
    Q_OBJECT

    kdstest::XvfbDisplay m_display;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    QProcess m_owner; // the program the windows claim to belong to

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(qstrlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : 0;
        std::free(reply);
        return value;
    }

    // A top-level window owned (by its _NET_WM_PID) by the given process.
    xcb_window_t makeWindow(qint64 pid, bool mapped)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const quint32 value = quint32(pid);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                            &value);
        if (mapped)
            xcb_map_window(m_connection, window);
        sync();
        return window;
    }

    // Waits until the server has carried out every request of this connection.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    bool isMapped(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *reply =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_display.start(640, 480))
            QSKIP(qPrintable(u"no virtual display: "_s + m_display.why()));
        m_connection = xcb_connect(m_display.name().toLatin1().constData(), nullptr);
        QVERIFY(!xcb_connection_has_error(m_connection));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_owner.start(u"sleep"_s, {u"60"_s});
        QVERIFY(m_owner.waitForStarted());
    }

    void cleanupTestCase()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        if (m_owner.state() != QProcess::NotRunning) {
            m_owner.kill();
            m_owner.waitForFinished(5000);
        }
    }

    void findsWindowsTheirOwnersAndPrograms()
    {
        const xcb_window_t shown = makeWindow(m_owner.processId(), true);
        const xcb_window_t hidden = makeWindow(m_owner.processId(), false);
        X11DesktopWindows desktop(m_display.name().toLatin1());
        QVERIFY(desktop.isConnected());
        const QList<DesktopWindows::Handle> windows = desktop.topLevelWindows();
        // Topmost first: the later window stacks above the earlier.
        QVERIFY(windows.indexOf(hidden) >= 0 && windows.indexOf(shown) > windows.indexOf(hidden));
        QCOMPARE(desktop.processIdOf(shown), m_owner.processId());
        const std::optional<QString> program = desktop.imagePathOf(m_owner.processId());
        QVERIFY(program && program->endsWith(u"/sleep"_s));
        QVERIFY(!desktop.imagePathOf(999999999));
        QVERIFY(desktop.isVisible(shown));
        QVERIFY(!desktop.isVisible(hidden));
        QVERIFY(!desktop.isMinimized(shown));
        QVERIFY(!desktop.hasCompositingManager()); // a bare server composes nothing
        xcb_destroy_window(m_connection, shown);
        xcb_destroy_window(m_connection, hidden);
        sync();
    }

    // Only a hidden window: it is shown and the answer is false; then it is found visible: true.
    void activate_showsAHiddenWindowThenRaisesIt()
    {
        const xcb_window_t window = makeWindow(m_owner.processId(), false);
        X11DesktopWindows desktop(m_display.name().toLatin1());
        const ProcessActivation bySleep{{u"SLEEP"_s}, QString()};
        QVERIFY(!activateProcessWindow(desktop, bySleep));
        sync();
        QTRY_VERIFY(isMapped(window));
        QVERIFY(activateProcessWindow(desktop, bySleep));
        // A program nobody runs finds nothing.
        QVERIFY(!activateProcessWindow(desktop, {{u"rustdesk.exe"_s}, u"/opt/nowhere"_s}));
        xcb_destroy_window(m_connection, window);
        sync();
    }
};

KDS_TEST_CLASS(X11DesktopWindowsTest)
#include "x11_desktop_windows_test.moc"
