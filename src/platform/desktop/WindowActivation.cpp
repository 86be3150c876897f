#include "platform/desktop/WindowActivation.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>

namespace desktop {

namespace {

constexpr int kPollMilliseconds = 50;

// The parent of a process, 0 when it cannot be read.
qint64 ParentOf(qint64 processId)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.read(4096);
    // The command name in parentheses may hold blanks: the fields after it start past the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

bool StartedBy(qint64 processId, qint64 ancestor)
{
    for (int depth = 0; processId > 1 && depth < 64; ++depth) {
        if (processId == ancestor)
            return true;
        processId = ParentOf(processId);
    }
    return false;
}

// A connection to the X display with the EWMH atoms, closed at its end.
class Display {
public:
    Display()
    {
        connection_ = xcb_connect(nullptr, &screen_);
        if (xcb_connection_has_error(connection_))
            return;
        ready_ = xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(connection_, &ewmh_), nullptr) != 0;
    }
    ~Display()
    {
        if (ready_)
            xcb_ewmh_connection_wipe(&ewmh_);
        xcb_disconnect(connection_);
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool ready() const { return ready_; }

    // True when a window manager runs that lists _NET_ACTIVE_WINDOW among what it supports.
    bool managerTakesActivation()
    {
        xcb_ewmh_get_atoms_reply_t supported;
        if (!xcb_ewmh_get_supported_reply(&ewmh_, xcb_ewmh_get_supported(&ewmh_, screen_), &supported, nullptr))
            return false;
        bool found = false;
        for (uint32_t i = 0; i < supported.atoms_len; ++i)
            found = found || supported.atoms[i] == ewmh_._NET_ACTIVE_WINDOW;
        xcb_ewmh_get_atoms_reply_wipe(&supported);
        return found;
    }

    // The first managed window of `processId` or of a process it started; XCB_NONE when none.
    xcb_window_t windowOf(qint64 processId)
    {
        xcb_ewmh_get_windows_reply_t clients;
        if (!xcb_ewmh_get_client_list_reply(&ewmh_, xcb_ewmh_get_client_list(&ewmh_, screen_), &clients, nullptr))
            return XCB_NONE;
        xcb_window_t found = XCB_NONE;
        for (uint32_t i = 0; i < clients.windows_len && found == XCB_NONE; ++i) {
            uint32_t pid = 0;
            if (xcb_ewmh_get_wm_pid_reply(&ewmh_, xcb_ewmh_get_wm_pid(&ewmh_, clients.windows[i]), &pid, nullptr) &&
                StartedBy(pid, processId))
                found = clients.windows[i];
        }
        xcb_ewmh_get_windows_reply_wipe(&clients);
        return found;
    }

    void activate(xcb_window_t window)
    {
        // Source 2 (a pager or tool acting for the user) with the server's
        // time: window managers refuse a request older than the focused
        // window's last use, which an absent time may count as.
        xcb_ewmh_request_change_active_window(&ewmh_, screen_, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, serverTime(),
                                              XCB_NONE);
        xcb_flush(connection_);
    }

    // The server's current time: the time of a property change on a window of our own.
    xcb_timestamp_t serverTime()
    {
        const xcb_window_t probe = xcb_generate_id(connection_);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, ewmh_.screens[screen_]->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, probe, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection_);
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            const bool changed = (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY;
            if (changed)
                time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            std::free(event);
            if (changed)
                break;
        }
        // The probe goes with the connection: destroyed before the request,
        // it makes the window manager drop the request.
        return time;
    }

private:
    xcb_connection_t* connection_ = nullptr;
    int screen_ = 0;
    xcb_ewmh_connection_t ewmh_{};
    bool ready_ = false;
};

} // namespace

bool ActivateProgramWindow(qint64 processId, int waitMilliseconds)
{
    if (processId <= 0 || QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ||
        qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    Display display;
    if (!display.ready() || !display.managerTakesActivation())
        return false;
    const QDeadlineTimer deadline(waitMilliseconds);
    for (;;) {
        if (const xcb_window_t window = display.windowOf(processId); window != XCB_NONE) {
            display.activate(window);
            return true;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kPollMilliseconds);
    }
}

} // namespace desktop
