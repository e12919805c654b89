/*
 * Plays a windowed game from outside, as a person at an X display would. A VirtualServer starts a
 * private Xvfb and learns its display name; a Player connects to a display, finds the game's
 * window by process or title, then sends it input and window manager messages and reads its
 * pixels. Attaching comes first: it sets window_ and the position and size that later calls rely
 * on, and those calls do not check for a connection or a window. Everything but skipWindowTests()
 * is built only with GALDREN_HAVE_XTEST.
 */
#include "x11_player.hpp"

#include <cstdlib>
#include <cstring>

namespace x11_test {

// Only the exact value "1" skips; unset, empty, "0" or "true" let the tests run.
bool skipWindowTests() {
    const char* skip = std::getenv("GALDREN_SKIP_WINDOW_TESTS");
    return skip && std::strcmp(skip, "1") == 0;
}

}  // namespace x11_test

#ifdef GALDREN_HAVE_XTEST

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

// Declared outside the namespaces, as it names the C library's global; it hands this process's
// environment on to Xvfb.
extern char** environ;

namespace x11_test {

namespace {

using Clock = std::chrono::steady_clock;

Display* dpy(void* d) {
    return static_cast<Display*>(d);
}

// A window that goes while it is looked at (a killed game's) is an error reply, not a reason to
// end the test process, as Xlib's own handler would.
int ignoreError(Display*, XErrorEvent*) {
    // Xlib ignores this value. The call that failed still tells its caller, as
    // XGetWindowAttributes does by returning 0.
    return 0;
}

// A WM_PROTOCOLS message as a window manager sends it; stamp goes where it puts its time stamp.
void sendProtocol(Display* d, Window w, Atom protocols, Atom which, long stamp) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    // Format 32 means the data is read as longs, which is why the fields below go into data.l.
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(which);
    e.xclient.data.l[1] = stamp;
    e.xclient.data.l[2] = static_cast<long>(w);
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events it selected.
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
}

}  // namespace

VirtualServer::VirtualServer(int width, int height, const std::string& logFile,
                             const std::vector<std::string>& options) {
    const std::string numberFile = logFile + ".display";
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // With -displayfd the server picks a free display number itself and writes it to descriptor 3,
    // so servers running side by side do not clash.
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "3",   "-screen", "0",
                                     screen, "-nolisten",  "tcp", "-noreset"};
    argv.insert(argv.end(), options.begin(), options.end());
    // These pointers reach into argv's strings, so argv must stay unchanged until the spawn. The
    // list ends with a null, as exec needs.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Sends errors to the log as well; descriptor 1 has to be opened on the log before it is
    // copied.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 3, numberFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // posix_spawnp returns an error number and may leave pid_ unset, so failure is marked with -1
    // here.
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ < 0) return;
    // The server writes its number once it takes connections.
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < until) {
        std::ifstream in(numberFile);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The newline shows that the number is complete: "99\n" becomes ":99", while a lone "9" is
        // read again 20 ms later.
        if (!text.empty() && text.back() == '\n') {
            name_ = ":" + text.substr(0, text.size() - 1);
            return;
        }
        // The server ended before it was ready. This call has reaped it, so pid_ is cleared lest
        // the destructor signal a process that got the same number. name_ stays empty, as it does
        // when the time runs out, but then pid_ is kept and the destructor stops the server.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void VirtualServer::signal(int sig) const {
    // The check matters: kill() with -1 would signal every process this user may signal.
    if (pid_ > 0) kill(pid_, sig);
}

VirtualServer::~VirtualServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // A server stopped through signal() does not act on SIGTERM until it is continued.
    kill(pid_, SIGCONT);
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // After ten seconds it is killed outright; SIGKILL cannot be caught, so the wait that follows
    // can block.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

Player::Player(const std::string& display) {
    // The handler is one for the whole process. It is put in place before connecting and kept for
    // the destructor to restore, even when the constructor returns early with display_ null.
    previousHandler_ = reinterpret_cast<void*>(XSetErrorHandler(ignoreError));
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
        XCloseDisplay(d);
        return;
    }
    display_ = d;
    root_ = DefaultRootWindow(d);
    protocols_ = XInternAtom(d, "WM_PROTOCOLS", False);
    pingAtom_ = XInternAtom(d, "_NET_WM_PING", False);
    // A window answers the ping by sending it back to the root, to whoever watches there.
    XSelectInput(d, root_, SubstructureNotifyMask);
    XFlush(d);
}

Player::~Player() {
    // Closing first lets errors that are still on their way reach the ignoring handler and not the
    // restored one.
    if (display_) XCloseDisplay(dpy(display_));
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previousHandler_));
}

// Looks through the root's direct children every 50 ms until a visible one matches. A window
// inside a window manager's frame is not a direct child and is not found. The matcher is a plain
// function pointer, so it gets the wanted value through a pointer that must last for the call.
bool Player::attachFirst(bool (*matches)(void*, unsigned long, const void*), const void* wanted,
                         std::chrono::milliseconds limit) {
    if (!display_) return false;
    Display* d = dpy(display_);
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        Window rootBack = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // Cleared each round, so a failed search does not leave an earlier window attached. A
        // limit of zero returns false before getting here.
        window_ = 0;
        if (XQueryTree(d, root_, &rootBack, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !window_; ++i) {
                XWindowAttributes attrs;
                if (!XGetWindowAttributes(d, children[i], &attrs) || attrs.map_state != IsViewable)
                    continue;
                if (!matches(display_, children[i], wanted)) continue;
                window_ = children[i];
                width_ = attrs.width;
                height_ = attrs.height;
                Window child = 0;
                // Turns the window's own corner into root coordinates for moveTo(): with left_ 100
                // and top_ 50, moveTo(10, 20) puts the pointer at 110, 70.
                XTranslateCoordinates(d, window_, root_, 0, 0, &left_, &top_, &child);
            }
            if (children) XFree(children);
        }
        if (window_) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool Player::attach(pid_t pid, std::chrono::milliseconds limit) {
    auto madeBy = [](void* display, unsigned long window, const void* wanted) {
        Display* d = dpy(display);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Xlib hands out format 32 items as unsigned longs, 8 bytes each on 64-bit Linux, so the
        // value is read at that width and then narrowed to pid_t. Type, count and format are
        // checked before the data is read.
        const bool found =
            XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False,
                               XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
            data && items == 1 && format == 32 &&
            static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) ==
                *static_cast<const pid_t*>(wanted);
        if (data) XFree(data);
        return found;
    };
    return attachFirst(madeBy, &pid, limit);
}

bool Player::attachTitled(const std::string& title, std::chrono::milliseconds limit) {
    auto titled = [](void* display, unsigned long window, const void* wanted) {
        // Read as bytes: SDL names its boxes in UTF-8, which XFetchName does not return.
        XTextProperty name{};
        // Format 8 makes nitems a count of bytes, and the whole title has to be equal, not just a
        // part of it.
        const bool found = XGetTextProperty(dpy(display), window, &name, XA_WM_NAME) &&
                           name.value && name.format == 8 &&
                           *static_cast<const std::string*>(wanted) ==
                               std::string(reinterpret_cast<const char*>(name.value), name.nitems);
        if (name.value) XFree(name.value);
        return found;
    };
    return attachFirst(titled, &title, limit);
}

void Player::moveTo(int x, int y) {
    XTestFakeMotionEvent(dpy(display_), -1, left_ + x, top_ + y, CurrentTime);
    XFlush(dpy(display_));
}

void Player::button(bool down) {
    XTestFakeButtonEvent(dpy(display_), 1, down, CurrentTime);
    // Once the server has answered, it has sent the game the button's event.
    XSync(dpy(display_), False);
}

void Player::key(bool enter, bool down) {
    Display* d = dpy(display_);
    // The server sends keys to whichever window has the focus, so the game's window needs it
    // first, as after focusWindow().
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, enter ? XK_Return : XK_Escape), down, CurrentTime);
    XFlush(d);
}

void Player::focusWindow() {
    XSetInputFocus(dpy(display_), window_, RevertToNone, CurrentTime);
    XFlush(dpy(display_));
}

void Player::focusAway() {
    // With the focus on None, the server drops keys until a window is given the focus again.
    XSetInputFocus(dpy(display_), None, RevertToNone, CurrentTime);
    XFlush(dpy(display_));
}

bool Player::focused() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy(display_), &focus, &revert);
    return focus == window_;
}

bool Player::ping(std::chrono::milliseconds limit) {
    Display* d = dpy(display_);
    // A number for each ping tells a late answer from the current one: if ping 4 timed out, its
    // reply still carries 4 and ping 5 passes over it.
    const long mine = ++serial_;
    sendProtocol(d, window_, protocols_, pingAtom_, mine);
    const auto until = Clock::now() + limit;
    while (true) {
        // Xlib's queue is emptied before waiting, since events already read from the socket would
        // not wake poll(). Events other than the answer are dropped.
        while (XPending(d)) {
            XEvent got;
            XNextEvent(d, &got);
            if (got.type == ClientMessage && got.xclient.message_type == protocols_ &&
                static_cast<unsigned long>(got.xclient.data.l[0]) == pingAtom_ &&
                got.xclient.data.l[1] == mine)
                return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        // Waits 100 ms at most before looking again: with 250 ms left and nothing arriving, about
        // 100, 100 and 50.
        poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    }
}

Player::Image Player::grab() {
    Display* d = dpy(display_);
    XWindowAttributes attrs;
    // The size is asked afresh, as the window may have changed since it was attached. If the
    // window is gone or cannot be read, the image is empty.
    if (!XGetWindowAttributes(d, window_, &attrs)) return {};
    XImage* image = XGetImage(d, window_, 0, 0, static_cast<unsigned>(attrs.width),
                              static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
    if (!image) return {};
    width_ = attrs.width;
    height_ = attrs.height;
    Image grabbed{width_, height_, {}};
    std::vector<std::uint32_t>& out = grabbed.pixels;
    out.reserve(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    const bool plain = image->bits_per_pixel == 32 && std::endian::native == std::endian::little &&
                       image->byte_order == LSBFirst && image->red_mask == 0xff0000 &&
                       image->blue_mask == 0xff;
    for (int y = 0; y < height_; ++y) {
        // Rows are stepped by bytes_per_line, which may include padding beyond the width.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            image->data + static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line));
        for (int x = 0; x < width_; ++x) {
            // Most servers' 24-bit visual is 32-bit pixels in the machine's order: read as is.
            const unsigned long px = plain ? row[x] : XGetPixel(image, x, y);
            // The top byte holds no colour, so it is cleared to let pixels compare equal:
            // 0xff102030 becomes 0x102030.
            out.push_back(static_cast<std::uint32_t>(px & 0xffffffu));
        }
    }
    XDestroyImage(image);
    return grabbed;
}

void Player::expose() {
    Display* d = dpy(display_);
    XSetWindowAttributes attrs{};
    // Keeps a window manager from moving or framing the cover, which has to lie exactly over the
    // game's window.
    attrs.override_redirect = True;
    attrs.background_pixel = WhitePixel(d, DefaultScreen(d));
    const Window cover = XCreateWindow(
        d, root_, left_, top_, static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(d, cover);
    // The cover must be on the screen before it is destroyed; uncovering the window is what makes
    // the server ask the game to redraw.
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XDestroyWindow(d, cover);
    XSync(d, False);
}

void Player::resize(int width, int height) {
    XResizeWindow(dpy(display_), window_, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    XFlush(dpy(display_));
    // Takes the requested size as granted; grab() replaces it with the real one.
    width_ = width;
    height_ = height;
}

void Player::close() {
    Display* d = dpy(display_);
    // Only asks the game to close, as a title bar's button does; the game decides what follows.
    sendProtocol(d, window_, protocols_, XInternAtom(d, "WM_DELETE_WINDOW", False), CurrentTime);
}

void Player::destroy() {
    // Removes the window without asking the game. window_ keeps the old id, so later calls on it
    // fail until another window is attached.
    XDestroyWindow(dpy(display_), window_);
    XSync(dpy(display_), False);
}

}  // namespace x11_test

#endif  // GALDREN_HAVE_XTEST
