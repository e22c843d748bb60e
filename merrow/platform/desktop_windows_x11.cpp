// The desktop's windows on an X server: top-level windows in stacking order, their owner from
// _NET_WM_PID and its program from /proc, and the window manager's hints to raise or flash them.
#include "desktop_windows_x11.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace merrow {

namespace {

constexpr quint32 iconicState = 3; // WM_STATE of a minimised window

// Owns a reply that xcb allocated with malloc. A failed request gives a null pointer, which free
// accepts, so callers only test p before reading it. Copying is deleted because two owners would
// free the same block twice.
template <typename T> struct X11Reply
{
    explicit X11Reply(T *r)
        : p(r)
    { }
    ~X11Reply() { std::free(p); }
    X11Reply(const X11Reply &) = delete;
    T *p;
};

} // namespace

X11DesktopWindows::X11DesktopWindows(const QByteArray &displayName)
{
    // A null name makes xcb read $DISPLAY. xcb_connect returns an object even on failure, so the
    // error has to be asked for, and the failed connection still has to be released. Afterwards a
    // null m_connection is the one sign of having no server that the other methods test.
    m_connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &m_screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // Steps to the screen the display name selected: for screen 1 the iterator advances once. If
    // the server lists fewer screens, rem reaches 0 and the root stays 0.
    for (int i = 0; i < m_screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.rem ? it.data->root : 0;
}

X11DesktopWindows::~X11DesktopWindows()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Costs a round trip to the server on each call, as nothing is cached. The 0 passed for
// only_if_exists lets the server create a missing name, so a result of 0 means the request failed
// or there is no connection.
quint32 X11DesktopWindows::atom(const char *name)
{
    if (!m_connection)
        return 0;
    X11Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr));
    return reply.p ? reply.p->atom : 0;
}

// Reads a property made of 32-bit items, at most 4096 of them. A missing property comes back with
// format 0 and one of another type comes back without data, so both end as an empty list, just
// like a failed request.
QList<quint32> X11DesktopWindows::cardinals(quint32 window, quint32 property, quint32 type)
{
    QList<quint32> values;
    if (!m_connection || !property)
        return values;
    X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 4096), nullptr));
    if (!reply.p || reply.p->format != 32)
        return values;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.p));
    // The length is in bytes: a reply of 12 bytes holds 3 values.
    const int count = xcb_get_property_value_length(reply.p) / 4;
    for (int i = 0; i < count; ++i)
        values.append(data[i]);
    return values;
}

// A window manager lists the hints it handles in _NET_SUPPORTED on the root window. Without that
// property the list is empty and the answer is false.
bool X11DesktopWindows::supports(const char *hint)
{
    const quint32 wanted = atom(hint);
    return wanted && cardinals(m_root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM).contains(wanted);
}

// Sends a request to the window manager, which listens on the root window through the substructure
// masks; the window concerned travels inside the event. There is no connection check here, so
// callers must make it first.
void X11DesktopWindows::sendToRoot(quint32 window, quint32 type, const std::array<quint32, 5> &data)
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    // xcb only queues requests; without the flush the message could wait in the buffer until some
    // later call.
    xcb_flush(m_connection);
}

bool X11DesktopWindows::hasCompositingManager() const
{
    if (!m_connection)
        return false;
    // The selection is named per screen, so screen 0 gives _NET_WM_CM_S0. The atom is interned
    // here directly because atom() is not const.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(m_screenNumber);
    X11Reply<xcb_intern_atom_reply_t> atomReply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, quint16(name.size()), name.constData()), nullptr));
    if (!atomReply.p)
        return false;
    X11Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atomReply.p->atom), nullptr));
    return owner.p && owner.p->owner != XCB_NONE;
}

QList<DesktopWindows::Handle> X11DesktopWindows::topLevelWindows()
{
    QList<Handle> windows;
    if (!m_connection)
        return windows;
    // A window manager lists its clients bottom to top; without one the root's children are the
    // top-level windows, also bottom to top.
    QList<quint32> order = cardinals(m_root, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    // Also taken when the window manager publishes an empty list, not only when the property is
    // missing.
    if (order.isEmpty()) {
        X11Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
        if (tree.p) {
            const xcb_window_t *children = xcb_query_tree_children(tree.p);
            for (int i = 0; i < xcb_query_tree_children_length(tree.p); ++i)
                order.append(children[i]);
        }
    }
    // Walks backwards to give the topmost-first order the interface promises: 1, 2, 3 from the
    // server becomes 3, 2, 1.
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        windows.append(*it);
    return windows;
}

qint64 X11DesktopWindows::processIdOf(Handle window)
{
    // The property is set by the client itself, so a window whose program does not set it yields
    // 0, the interface's value for unknown.
    const QList<quint32> pid = cardinals(quint32(window), atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    return pid.isEmpty() ? 0 : qint64(pid.first());
}

std::optional<QString> X11DesktopWindows::imagePathOf(qint64 pid)
{
    // /proc/<pid>/exe is a symbolic link to the running program. The target is empty when the
    // process is gone or the link may not be read, and that becomes "nothing".
    const QString path = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// Viewable is stricter than mapped: a mapped window inside an unmapped parent does not count.
bool X11DesktopWindows::isViewable(Handle window)
{
    if (!m_connection)
        return false;
    X11Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, xcb_window_t(window)), nullptr));
    return attributes.p && attributes.p->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool X11DesktopWindows::isVisible(Handle window)
{
    // An iconified window is unmapped on X11, but the desktop still has it, as Windows has a
    // minimised one.
    return isViewable(window) || isMinimized(window);
}

bool X11DesktopWindows::isMinimized(Handle window)
{
    const quint32 wmState = atom("WM_STATE");
    // The WM_STATE property has a type of the same name, hence one atom for both arguments. Its
    // first value is the state.
    const QList<quint32> state = cardinals(quint32(window), wmState, wmState);
    return !state.isEmpty() && state.first() == iconicState;
}

// Mapping an iconified window is how a client asks for its return to the normal state, so
// restoring and showing are the same request on X11.
void X11DesktopWindows::restore(Handle window)
{
    show(window);
}

void X11DesktopWindows::show(Handle window)
{
    if (!m_connection)
        return;
    xcb_map_window(m_connection, xcb_window_t(window));
    xcb_flush(m_connection);
}

// Takes one of two ways. With a window manager that supports activation it sends the request, and
// true means only that it was sent. Otherwise it raises the window and sets the focus itself, and
// true means the server accepted the focus change.
bool X11DesktopWindows::setForeground(Handle window)
{
    if (!m_connection)
        return false;
    if (supports("_NET_ACTIVE_WINDOW")) {
        // Source 2: a request on the user's behalf, which window managers honour.
        sendToRoot(quint32(window), atom("_NET_ACTIVE_WINDOW"), {2, XCB_CURRENT_TIME, 0, 0, 0});
        return true;
    }
    const quint32 above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(m_connection, xcb_window_t(window), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // The server answers a focus request for a window that is not viewable with an error, so such
    // a window is refused here, after it has been raised.
    if (!isViewable(window))
        return false;
    // Waits for the server's verdict: a null pointer means no error. The wrapper frees the error
    // object if there is one.
    X11Reply<xcb_generic_error_t> error(
        xcb_request_check(m_connection,
                          xcb_set_input_focus_checked(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, xcb_window_t(window),
                                                      XCB_CURRENT_TIME)));
    return error.p == nullptr;
}

// The last values of the message are 0 for no second state to change and 1 for a request that
// comes from an ordinary application.
void X11DesktopWindows::flash(Handle window)
{
    if (!m_connection)
        return;
    // _NET_WM_STATE_ADD of the attention hint; the window manager draws it its own way.
    sendToRoot(quint32(window), atom("_NET_WM_STATE"), {1, atom("_NET_WM_STATE_DEMANDS_ATTENTION"), 0, 1, 0});
}

qint64 X11DesktopWindows::currentProcessId()
{
    return QCoreApplication::applicationPid();
}

} // namespace merrow
