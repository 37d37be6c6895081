#include "tests/support/private_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cctype>
#include <csignal>
#include <memory>

namespace vd::test {
namespace {

using Clock = std::chrono::steady_clock;

struct Closer {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

// The first 32-bit value of a window's property; -1 when it has none.
long propertyOf(Display* d, Window w, Atom property, Atom kind) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(d, w, property, 0, 1, False, kind, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count >= 1)
        value = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return value;
}

// The program's top-level windows that are on the screen now; unless `any`,
// only those whose first type is a plain window's (a box is a dialog first, a
// window off the taskbar a utility).
std::vector<Window> mappedWindowsOf(Display* d, pid_t pid, bool any) {
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    const Atom typeAtom = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom normal = XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    std::vector<Window> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable &&
            propertyOf(d, children[i], pidAtom, XA_CARDINAL) == pid &&
            (any || propertyOf(d, children[i], typeAtom, XA_ATOM) == static_cast<long>(normal)))
            found.push_back(children[i]);
    }
    if (children) XFree(children);
    return found;
}

// Errors for windows that went between the query and the request are expected.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

PrivateDisplay::PrivateDisplay() {
    // -displayfd: the server takes a free display and writes its number.
    server_.emplace(std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                                             "-nolisten", "tcp"},
                    dir_.path(), std::vector<std::string>{}, dir_.file("xvfb.log"));
    server_->waitUntil(
        [&] {
            const std::string said = server_->said();
            for (std::size_t line = 0; line < said.size();) {
                std::size_t end = said.find('\n', line);
                if (end == std::string::npos) break;
                const std::string number = said.substr(line, end - line);
                if (!number.empty() && std::isdigit(static_cast<unsigned char>(number[0])) &&
                    number.find_first_not_of("0123456789") == std::string::npos) {
                    name_ = ":" + number;
                    return true;
                }
                line = end + 1;
            }
            return false;
        },
        std::chrono::seconds(20));
}

PrivateDisplay::~PrivateDisplay() {
    // Asked to end first, so that it removes its socket and lock file.
    if (server_ && server_->id() > 0 && !server_->ended()) {
        ::kill(server_->id(), SIGTERM);
        server_->waitEnd(std::chrono::seconds(5));
    }
}

std::string PrivateDisplay::waitForWorkingLoop(ChildProgram& program, std::chrono::milliseconds bound, Windows which) {
    if (name_.empty()) return "the display did not start: " + (server_ ? server_->said() : std::string());
    std::unique_ptr<Display, Closer> d(XOpenDisplay(name_.c_str()));
    if (!d) return "the display " + name_ + " cannot be opened";
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(d.get());
    // A ping's answer goes to the root window, to whoever watches its structure
    // (Qt sends it with that mask, the window manager's redirect aside).
    XSelectInput(d.get(), root, StructureNotifyMask);
    const Atom protocols = XInternAtom(d.get(), "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d.get(), "_NET_WM_PING", False);

    const auto limit = Clock::now() + bound;
    long stamp = 0;
    bool mapped = false;
    // Answered once, and again a second later: a loop that hangs on its next
    // task, just after an answer, is caught too.
    long firstAnswer = 0;
    Clock::time_point again{};
    while (Clock::now() < limit && !program.ended()) {
        if (firstAnswer > 0 && Clock::now() < again) {
            ::poll(nullptr, 0, 20);
            continue;
        }
        std::vector<Window> windows = mappedWindowsOf(d.get(), program.id(), which == Windows::Any);
        mapped |= !windows.empty();
        ++stamp;
        for (Window w : windows) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = w;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(ping);
            event.xclient.data.l[1] = stamp;
            event.xclient.data.l[2] = static_cast<long>(w);
            XSendEvent(d.get(), w, False, NoEventMask, &event);
        }
        XFlush(d.get());
        // The answer to this round, for up to 200 ms; an older round's counts too.
        const auto roundEnd = std::min(limit, Clock::now() + std::chrono::milliseconds(200));
        while (Clock::now() < roundEnd && !(firstAnswer > 0 && Clock::now() < again)) {
            while (XPending(d.get())) {
                XEvent event{};
                XNextEvent(d.get(), &event);
                if (event.type != ClientMessage || event.xclient.message_type != protocols ||
                    static_cast<Atom>(event.xclient.data.l[0]) != ping || event.xclient.data.l[1] <= firstAnswer)
                    continue;
                if (firstAnswer > 0) return {};
                firstAnswer = stamp;
                again = Clock::now() + std::chrono::seconds(1);
            }
            pollfd fd{ConnectionNumber(d.get()), POLLIN, 0};
            ::poll(&fd, 1, 20);
        }
    }
    if (program.ended()) return "it ended: " + program.howItEnded() + "\n" + program.said();
    return std::string(mapped ? "its windows did not answer a ping" : "no window of it was mapped") + "\nit said:\n" +
           program.said();
}

unsigned long PrivateDisplay::mainWindowOf(ChildProgram& program) {
    if (name_.empty()) return 0;
    std::unique_ptr<Display, Closer> d(XOpenDisplay(name_.c_str()));
    if (!d) return 0;
    // The largest: a window beside it (a tray popup) may be on the taskbar too.
    unsigned long main = 0, largest = 0;
    for (Window w : mappedWindowsOf(d.get(), program.id(), false)) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(d.get(), w, &attributes)) continue;
        const auto area = static_cast<unsigned long>(attributes.width) * static_cast<unsigned long>(attributes.height);
        if (area > largest) {
            largest = area;
            main = w;
        }
    }
    return main;
}

bool PrivateDisplay::click(unsigned long window, int x, int y) {
    ChildProgram xdotool({"/usr/bin/xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                          std::to_string(y), "click", "1"},
                         dir_.path(), {"DISPLAY=" + name_}, dir_.file("xdotool.log"));
    return xdotool.waitEnd(std::chrono::seconds(20)) && xdotool.endedWithStatusZero();
}

}  // namespace vd::test
