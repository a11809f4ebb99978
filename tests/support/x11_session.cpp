#include "tests/support/x11_session.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/support/quiet_child.h"

namespace x11_test {
namespace {

using Clock = std::chrono::steady_clock;

// Tests provoke windows that vanish while we look at them: a BadWindow must not end the test
// program, which is what Xlib's default handler does.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

// Reads the display number Xvfb writes to -displayfd, ending in a newline.
std::optional<int> read_display_number(int fd, Clock::time_point deadline) {
    std::string text;
    while (text.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || text.size() > 16) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char buffer[16];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;  // Xvfb exited before it was ready
        text.append(buffer, static_cast<std::size_t>(got));
    }
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || number < 0 || number > 65535) return std::nullopt;
    return static_cast<int>(number);
}

std::string text_property(Display* display, Window window, Atom property, Atom type) {
    Atom actual_type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actual_type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 8 && actual_type != 0) text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return text;
}

int channel_shift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A channel of `pixel` under `mask`, scaled to 0-255.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = channel_shift(mask);
    const unsigned long max = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<std::uint32_t>(value * 255 / max);
}

}  // namespace

struct X11Session::State {
    pid_t server = -1;
    std::string display_name;
    std::string error;
    Display* display = nullptr;
    Display* second = nullptr;  // open_second_connection's
    Window focus_window = 0;
    Atom net_wm_name = 0;
    Atom utf8_string = 0;
    Atom wm_protocols = 0;
    Atom wm_delete_window = 0;
    Atom wm_take_focus = 0;

    bool find(Window root, std::string_view title, Window& found) {
        Window root_return = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, root, &root_return, &parent, &children, &count)) return false;
        bool hit = false;
        for (unsigned int i = 0; i < count && !hit; ++i) {
            const Window child = children[i];
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, child, &attributes) &&
                attributes.map_state == IsViewable && title_of(child) == title) {
                found = child;
                hit = true;
            } else {
                hit = find(child, title, found);
            }
        }
        if (children != nullptr) XFree(children);
        return hit;
    }

    void collect(Window parent, std::string_view title, std::vector<WindowId>& found) {
        Window root_return = 0, parent_return = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) return;
        for (unsigned int i = 0; i < count; ++i) {
            if (title_of(children[i]) == title) found.push_back(children[i]);
            collect(children[i], title, found);
        }
        if (children != nullptr) XFree(children);
    }

    std::string title_of(Window window) {
        std::string title = text_property(display, window, net_wm_name, utf8_string);
        if (title.empty()) title = text_property(display, window, XA_WM_NAME, AnyPropertyType);
        return title;
    }

    bool fake_key(int keycode, bool down) {
        if (display == nullptr || keycode < 8 || keycode > 255) return false;
        if (!XTestFakeKeyEvent(display, static_cast<unsigned int>(keycode), down ? True : False,
                               CurrentTime))
            return false;
        XSync(display, False);
        return true;
    }

    int keycode_of(std::string_view keysym_name) {
        if (display == nullptr) return 0;
        const std::string name(keysym_name);
        const KeySym keysym = XStringToKeysym(name.c_str());
        if (keysym == NoSymbol) return 0;
        return XKeysymToKeycode(display, keysym);
    }
};

X11Session::X11Session(std::chrono::milliseconds ready_timeout)
    : X11Session(ServerOptions{}, ready_timeout) {}

X11Session::X11Session(const ServerOptions& options, std::chrono::milliseconds ready_timeout)
    : state_(new State) {
    State& s = *state_;
    const auto deadline = Clock::now() + ready_timeout;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        s.error = "pipe failed";
        return;
    }
    const pid_t parent = getpid();
    s.server = fork();
    if (s.server == 0) {
        // The child: die with the test, keep quiet, hand Xvfb the pipe's write end.
        become_quiet_child_of(parent);
        const int write_end = dup(fds[1]);  // dup clears close-on-exec
        std::vector<std::string> arguments{"Xvfb",      "-displayfd", std::to_string(write_end),
                                           "-screen",   "0",          options.screen,
                                           "-nolisten", "tcp"};
        if (!options.auth_file.empty()) {
            arguments.push_back("-auth");
            arguments.push_back(options.auth_file);
        }
        arguments.insert(arguments.end(), options.extra_arguments.begin(),
                         options.extra_arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (s.server < 0) {
        close(fds[0]);
        s.error = "fork failed";
        return;
    }
    const std::optional<int> number = read_display_number(fds[0], deadline);
    close(fds[0]);
    if (!number) {
        s.error = "Xvfb did not report a display (is it installed?)";
        return;
    }
    s.display_name = std::string(1, ':').append(std::to_string(*number));
    // Xlib finds the cookie through XAUTHORITY, which is the test's to set for its clients.
    const char* old_authority = std::getenv("XAUTHORITY");
    const std::string saved_authority = old_authority != nullptr ? old_authority : "";
    if (!options.auth_file.empty()) setenv("XAUTHORITY", options.auth_file.c_str(), 1);
    while (s.display == nullptr && Clock::now() < deadline) {
        s.display = XOpenDisplay(s.display_name.c_str());
        if (s.display == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!options.auth_file.empty()) {
        if (old_authority != nullptr)
            setenv("XAUTHORITY", saved_authority.c_str(), 1);
        else
            unsetenv("XAUTHORITY");
    }
    if (s.display == nullptr) {
        s.error = "cannot connect to Xvfb on " + s.display_name;
        return;
    }
    XSetErrorHandler(ignore_x_error);
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(s.display, &event_base, &error_base, &major, &minor)) {
        s.error = "the X server has no XTEST";
        return;
    }
    s.net_wm_name = XInternAtom(s.display, "_NET_WM_NAME", False);
    s.utf8_string = XInternAtom(s.display, "UTF8_STRING", False);
    s.wm_protocols = XInternAtom(s.display, "WM_PROTOCOLS", False);
    s.wm_delete_window = XInternAtom(s.display, "WM_DELETE_WINDOW", False);
    s.wm_take_focus = XInternAtom(s.display, "WM_TAKE_FOCUS", False);
}

X11Session::~X11Session() {
    end_server();
}

void X11Session::end_server() {
    State& s = *state_;
    if (s.second != nullptr) XCloseDisplay(s.second);
    s.second = nullptr;
    if (s.display != nullptr) XCloseDisplay(s.display);
    s.display = nullptr;
    if (s.server > 0) {
        kill(s.server, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (waitpid(s.server, nullptr, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(s.server, SIGKILL);
                waitpid(s.server, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    s.server = -1;
    if (s.error.empty()) s.error = "the server was ended";
}

bool X11Session::ok() const {
    return state_->display != nullptr && state_->error.empty();
}

const std::string& X11Session::error() const {
    return state_->error;
}

const std::string& X11Session::display_name() const {
    return state_->display_name;
}

pid_t X11Session::server_pid() const {
    return state_->server;
}

std::optional<WindowId> X11Session::find_window(std::string_view title,
                                                std::chrono::milliseconds timeout) {
    State& s = *state_;
    if (s.display == nullptr) return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        Window found = 0;
        if (s.find(DefaultRootWindow(s.display), title, found)) return found;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<WindowId> X11Session::windows_titled(std::string_view title) {
    State& s = *state_;
    std::vector<WindowId> found;
    if (s.display != nullptr) s.collect(DefaultRootWindow(s.display), title, found);
    return found;
}

std::string X11Session::window_title(WindowId window) {
    if (state_->display == nullptr) return {};
    return state_->title_of(window);
}

std::optional<WindowGeometry> X11Session::geometry(WindowId window) {
    State& s = *state_;
    if (s.display == nullptr) return std::nullopt;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(s.display, window, &attributes)) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(s.display, window, DefaultRootWindow(s.display), 0, 0, &x, &y,
                               &child))
        return std::nullopt;
    return WindowGeometry{x, y, attributes.width, attributes.height};
}

std::optional<WindowPixels> X11Session::grab(WindowId window) {
    State& s = *state_;
    if (s.display == nullptr) return std::nullopt;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(s.display, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    return grab(window, 0, 0, attributes.width, attributes.height);
}

std::optional<WindowPixels> X11Session::grab(WindowId window, int left, int top, int width,
                                             int height) {
    State& s = *state_;
    if (s.display == nullptr || width <= 0 || height <= 0) return std::nullopt;
    XImage* image = XGetImage(s.display, window, left, top, static_cast<unsigned int>(width),
                              static_cast<unsigned int>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    WindowPixels pixels;
    pixels.width = image->width;
    pixels.height = image->height;
    const auto count =
        static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height);
    // The usual 24-bit screen's pixels are already 0x__RRGGBB in memory: copied row by row, a
    // grab is quick enough for probes that grab every fraction of a millisecond.
    if (image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
        image->blue_mask == 0xFF &&
        (image->byte_order == LSBFirst) == (std::endian::native == std::endian::little)) {
        pixels.rgb.resize(count);
        const auto row_bytes = static_cast<std::size_t>(pixels.width) * 4;
        for (int y = 0; y < image->height; ++y) {
            std::memcpy(
                &pixels.rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width)],
                image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line, row_bytes);
        }
        for (std::uint32_t& rgb : pixels.rgb)
            rgb &= 0xFFFFFF;
        XDestroyImage(image);
        return pixels;
    }
    pixels.rgb.reserve(count);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            pixels.rgb.push_back(channel(pixel, image->red_mask) << 16 |
                                 channel(pixel, image->green_mask) << 8 |
                                 channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return pixels;
}

bool X11Session::key_down(std::string_view keysym) {
    return key_down_code(state_->keycode_of(keysym));
}

bool X11Session::key_up(std::string_view keysym) {
    return key_up_code(state_->keycode_of(keysym));
}

bool X11Session::key_down_code(int keycode) {
    return state_->fake_key(keycode, true);
}

bool X11Session::key_up_code(int keycode) {
    return state_->fake_key(keycode, false);
}

bool X11Session::tap_key(std::string_view keysym, std::chrono::milliseconds hold) {
    return tap_key_code(state_->keycode_of(keysym), hold);
}

bool X11Session::tap_key_code(int keycode, std::chrono::milliseconds hold) {
    if (!key_down_code(keycode)) return false;
    std::this_thread::sleep_for(hold);
    return key_up_code(keycode);
}

bool X11Session::release_all_keys() {
    State& s = *state_;
    if (s.display == nullptr) return false;
    char keys[32] = {};
    XQueryKeymap(s.display, keys);
    bool released = true;
    for (int code = 8; code < 256; ++code) {
        if ((keys[code / 8] >> (code % 8) & 1) != 0) released = s.fake_key(code, false) && released;
    }
    return released;
}

std::optional<bool> X11Session::num_lock_on() {
    State& s = *state_;
    if (s.display == nullptr) return std::nullopt;
    Bool on = False;
    if (!XkbGetNamedIndicator(s.display, XInternAtom(s.display, "Num Lock", False), nullptr, &on,
                              nullptr, nullptr))
        return std::nullopt;
    return on != False;
}

std::optional<WindowId> X11Session::focus_away() {
    State& s = *state_;
    if (s.display == nullptr) return std::nullopt;
    if (s.focus_window == 0) {
        // In the top-left corner, clear of a window centred on the 640x480 screen, so grabs of
        // that window never show this one.
        s.focus_window =
            XCreateSimpleWindow(s.display, DefaultRootWindow(s.display), 0, 0, 64, 64, 0, 0, 0);
        XStoreName(s.display, s.focus_window, "x11_session focus");
        XMapRaised(s.display, s.focus_window);
        XSync(s.display, False);
        // Focus can only go to a viewable window: wait for the map to take effect.
        for (int i = 0; i < 200; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(s.display, s.focus_window, &attributes) &&
                attributes.map_state == IsViewable)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (!focus_window(s.focus_window)) return std::nullopt;
    return s.focus_window;
}

bool X11Session::focus_root(RootFocus how) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    const Window target =
        how == RootFocus::pointer_root ? PointerRoot : DefaultRootWindow(s.display);
    XSetInputFocus(s.display, target, RevertToPointerRoot, CurrentTime);
    XSync(s.display, False);
    return focused_window() == target;
}

bool X11Session::focus_window(WindowId window) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    XSetInputFocus(s.display, window, RevertToPointerRoot, CurrentTime);
    XSync(s.display, False);
    return focused_window() == window;
}

WindowId X11Session::focused_window() {
    State& s = *state_;
    if (s.display == nullptr) return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(s.display, &focus, &revert);
    return focus;
}

namespace {

bool send_protocol(Display* display, Window window, Atom protocols, Atom protocol) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(protocol);
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return sent != 0;
}

}  // namespace

bool X11Session::send_delete_window(WindowId window) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    return send_protocol(s.display, window, s.wm_protocols, s.wm_delete_window);
}

bool X11Session::send_take_focus(WindowId window) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    return send_protocol(s.display, window, s.wm_protocols, s.wm_take_focus);
}

std::optional<ShownCursor> X11Session::cursor_at(int x, int y) {
    State& s = *state_;
    if (s.display == nullptr) return std::nullopt;
    int event_base = 0, error_base = 0;
    if (!XFixesQueryExtension(s.display, &event_base, &error_base)) return std::nullopt;
    // Cursor names came with version 2; a client has to say which version it speaks.
    int major = 2, minor = 0;
    if (!XFixesQueryVersion(s.display, &major, &minor) || major < 2) return std::nullopt;
    XWarpPointer(s.display, None, DefaultRootWindow(s.display), 0, 0, 0, 0, x, y);
    XSync(s.display, False);
    XFixesCursorImage* image = XFixesGetCursorImage(s.display);
    if (image == nullptr) return std::nullopt;
    ShownCursor shape;
    shape.name = image->name != nullptr ? image->name : "";
    shape.width = image->width;
    shape.height = image->height;
    shape.argb.assign(image->pixels, image->pixels + static_cast<std::size_t>(image->width) *
                                                         static_cast<std::size_t>(image->height));
    XFree(image);
    return shape;
}

bool X11Session::paint_background(std::uint32_t rgb) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    // Xvfb's 24-bit TrueColor visual takes the value as the pixel.
    const Window root = DefaultRootWindow(s.display);
    XSetWindowBackground(s.display, root, rgb);
    XClearWindow(s.display, root);
    XSync(s.display, False);
    return true;
}

bool X11Session::open_second_connection() {
    State& s = *state_;
    if (s.display == nullptr) return false;
    if (s.second == nullptr) s.second = XOpenDisplay(s.display_name.c_str());
    return s.second != nullptr;
}

void X11Session::ask_without_reading(WindowId window) {
    State& s = *state_;
    if (s.second == nullptr) return;
    XSelectInput(s.second, window, NoEventMask);
    XFlush(s.second);
}

void X11Session::read_answers() {
    State& s = *state_;
    if (s.second != nullptr) XSync(s.second, False);
}

bool X11Session::window_exists(WindowId window) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(s.display, window, &attributes) != 0;
}

void X11Session::sync() {
    if (state_->display != nullptr) XSync(state_->display, False);
}

std::optional<std::array<long, 4>> X11Session::frame_extents(WindowId window) {
    State& s = *state_;
    if (s.display == nullptr) return std::nullopt;
    const Atom extents = XInternAtom(s.display, "_NET_FRAME_EXTENTS", False);
    Atom actual_type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::array<long, 4>> result;
    if (XGetWindowProperty(s.display, window, extents, 0, 4, False, XA_CARDINAL, &actual_type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32 && count == 4) {
            const long* values = reinterpret_cast<const long*>(data);  // Xlib hands out longs
            result = std::array<long, 4>{values[0], values[1], values[2], values[3]};
        }
        XFree(data);
    }
    return result;
}

bool X11Session::set_frame_extents(WindowId window, const std::array<long, 4>& extents) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    const Atom atom = XInternAtom(s.display, "_NET_FRAME_EXTENTS", False);
    // Format 32 is handed to Xlib as longs, whatever their size.
    XChangeProperty(s.display, window, atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(extents.data()), 4);
    XSync(s.display, False);
    return true;
}

WindowGeometry X11Session::screen_size() {
    State& s = *state_;
    if (s.display == nullptr) return {};
    return WindowGeometry{0, 0, DisplayWidth(s.display, DefaultScreen(s.display)),
                          DisplayHeight(s.display, DefaultScreen(s.display))};
}

WindowId X11Session::top_level(WindowId window) {
    State& s = *state_;
    if (s.display == nullptr) return window;
    const Window root = DefaultRootWindow(s.display);
    Window current = window;
    for (;;) {
        Window root_return = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(s.display, current, &root_return, &parent, &children, &count))
            return current;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) return current;
        current = parent;
    }
}

namespace {

bool send_root_message(Display* display, Window window, Atom type, std::array<long, 5> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size(); ++i)
        event.xclient.data.l[i] = data[i];
    const Status sent = XSendEvent(display, DefaultRootWindow(display), False,
                                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    return sent != 0;
}

}  // namespace

bool X11Session::kill_client(WindowId window) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    XKillClient(s.display, window);
    XSync(s.display, False);
    return true;
}

bool X11Session::destroy_window(WindowId window) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    XDestroyWindow(s.display, window);
    XSync(s.display, False);
    return true;
}

bool X11Session::request_close(WindowId window) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    // Source 2: a pager, which window managers obey without a timestamp check.
    return send_root_message(s.display, window, XInternAtom(s.display, "_NET_CLOSE_WINDOW", False),
                             {CurrentTime, 2, 0, 0, 0});
}

bool X11Session::request_state(WindowId window, bool add, std::string_view state,
                               std::string_view second_state) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    const std::string first(state), second(second_state);
    const Atom first_atom = XInternAtom(s.display, first.c_str(), False);
    const Atom second_atom = second.empty() ? 0 : XInternAtom(s.display, second.c_str(), False);
    return send_root_message(
        s.display, window, XInternAtom(s.display, "_NET_WM_STATE", False),
        {add ? 1 : 0, static_cast<long>(first_atom), static_cast<long>(second_atom), 2, 0});
}

bool X11Session::request_activate(WindowId window) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    return send_root_message(s.display, window, XInternAtom(s.display, "_NET_ACTIVE_WINDOW", False),
                             {2, CurrentTime, 0, 0, 0});
}

bool X11Session::request_minimise(WindowId window) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    const Status sent = XIconifyWindow(s.display, window, DefaultScreen(s.display));
    XSync(s.display, False);
    return sent != 0;
}

bool X11Session::resize(WindowId window, int width, int height) {
    State& s = *state_;
    if (s.display == nullptr || width <= 0 || height <= 0) return false;
    XResizeWindow(s.display, window, static_cast<unsigned int>(width),
                  static_cast<unsigned int>(height));
    XSync(s.display, False);
    return true;
}

bool X11Session::window_manager_running() {
    State& s = *state_;
    if (s.display == nullptr) return false;
    const Atom check = XInternAtom(s.display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom actual_type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool running = false;
    if (XGetWindowProperty(s.display, DefaultRootWindow(s.display), check, 0, 1, False, XA_WINDOW,
                           &actual_type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        running = count == 1;
        XFree(data);
    }
    return running;
}

bool X11Session::window_manager_ready(std::chrono::milliseconds timeout) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        const Window probe =
            XCreateSimpleWindow(s.display, DefaultRootWindow(s.display), 0, 0, 16, 16, 0, 0, 0);
        XStoreName(s.display, probe, "x11_session probe");
        XMapWindow(s.display, probe);
        XSync(s.display, False);
        bool framed = false;
        const auto give_up = std::min(deadline, Clock::now() + std::chrono::seconds(1));
        while (!framed && Clock::now() < give_up) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(s.display, probe, &root, &parent, &children, &count))
                framed = parent != root;
            if (children != nullptr) XFree(children);
            if (!framed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        XDestroyWindow(s.display, probe);
        XSync(s.display, False);
        if (framed) return true;
    }
    return false;
}

bool X11Session::cover(WindowId window, std::chrono::milliseconds how_long) {
    State& s = *state_;
    const auto place = geometry(window);
    if (!place) return false;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // no window manager moves or frames it
    attributes.background_pixel = WhitePixel(s.display, DefaultScreen(s.display));
    const Window cover = XCreateWindow(
        s.display, DefaultRootWindow(s.display), place->x, place->y,
        static_cast<unsigned int>(place->width), static_cast<unsigned int>(place->height), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(s.display, cover);
    XSync(s.display, False);
    std::this_thread::sleep_for(how_long);
    XDestroyWindow(s.display, cover);
    XSync(s.display, False);
    return true;
}

bool X11Session::set_monitors(const std::vector<Monitor>& monitors) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(s.display, &event_base, &error_base) ||
        !XRRQueryVersion(s.display, &major, &minor) || major < 1 || (major == 1 && minor < 5))
        return false;
    const Window root = DefaultRootWindow(s.display);
    for (const Monitor& m : monitors) {
        XRRMonitorInfo* info = XRRAllocateMonitor(s.display, 0);
        if (info == nullptr) return false;
        info->name = XInternAtom(s.display, m.name.c_str(), False);
        info->primary = m.primary ? True : False;
        info->automatic = False;
        info->x = m.x;
        info->y = m.y;
        info->width = m.width;
        info->height = m.height;
        info->mwidth = m.width / 4;  // millimetres: any size will do
        info->mheight = m.height / 4;
        XRRSetMonitor(s.display, root, info);
        XRRFreeMonitors(info);
    }
    XSync(s.display, False);
    return true;
}

bool X11Session::set_keyboard_layout(const std::string& layout) {
    return run_client({"setxkbmap", layout});
}

bool X11Session::run_client(const std::vector<std::string>& argv) {
    State& s = *state_;
    if (s.display == nullptr || argv.empty()) return false;
    std::vector<std::string> arguments = argv;
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        become_quiet_child_of(parent);
        setenv("DISPLAY", s.display_name.c_str(), 1);
        execvp(pointers[0], pointers.data());
        _exit(127);
    }
    if (child < 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // This connection's own idea of the keyboard follows the server's.
    XSync(s.display, False);
    XEvent event;
    while (XCheckTypedEvent(s.display, MappingNotify, &event))
        XRefreshKeyboardMapping(&event.xmapping);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool X11Session::load_resources(const std::string& resources) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) return false;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        become_quiet_child_of(parent);
        dup2(input[0], 0);  // dup2 leaves close-on-exec off the copy
        execlp("xrdb", "xrdb", "-nocpp", "-display", s.display_name.c_str(), "-load",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    bool written = child > 0;
    for (std::size_t at = 0; written && at < resources.size();) {
        const ssize_t n = write(input[1], resources.data() + at, resources.size() - at);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) at += static_cast<std::size_t>(n);
    }
    close(input[1]);
    if (child < 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool X11Session::move_pointer(int x, int y) {
    State& s = *state_;
    if (s.display == nullptr) return false;
    if (!XTestFakeMotionEvent(s.display, DefaultScreen(s.display), x, y, CurrentTime)) return false;
    XSync(s.display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return true;
}

bool X11Session::click(int x, int y) {
    State& s = *state_;
    if (!move_pointer(x, y)) return false;
    XTestFakeButtonEvent(s.display, 1, True, CurrentTime);
    XSync(s.display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(s.display, 1, False, CurrentTime);
    XSync(s.display, False);
    return true;
}

}  // namespace x11_test
