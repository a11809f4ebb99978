#pragma once

// A private X server for a test program, and the few things a test does with windows on it.
//
//   x11_test::X11Session x;                 // starts Xvfb on a free display, connects to it
//   if (!x.ok()) GTEST_SKIP() << x.error(); // (or fail: Xvfb is a test dependency)
//   setenv("DISPLAY", x.display_name().c_str(), 1);   // or pass it to a child's environment
//   ... start the program or open the facility's screen ...
//   auto window = x.find_window("unicorn", std::chrono::seconds(5));
//   auto pixels = x.grab(*window);          // 0xRRGGBB, row after row
//   x.tap_key("Escape", std::chrono::milliseconds(40));
//
// The server is killed when the session is destroyed, and also if the test process dies
// (it is started with a parent-death signal). Nothing here needs a window manager: there is
// none, so windows get focus only when a client (or focus_away/focus_window) sets it.
// Xlib stays out of this header: windows are plain X ids.

#include <sys/types.h>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace x11_test {

using WindowId = unsigned long;  // an X window id (XID)

struct WindowGeometry {
    int x = 0;  // position of the client area on the root window
    int y = 0;
    int width = 0;  // size of the client area
    int height = 0;
};

// A window's pixels as the screen shows them, 0xRRGGBB, width * height entries.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const {
        return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
    }
};

// How the server is started, for tests of other screens than the usual one.
struct ServerOptions {
    std::string screen = "640x480x24";  // Xvfb's -screen 0 argument: width x height x depth
    // When set, the server admits only clients holding the cookie in this file (Xvfb -auth);
    // the session connects with it, so a test gives a client XAUTHORITY or withholds it.
    std::string auth_file;
    // More of Xvfb's arguments, such as {"-extension", "MIT-SHM"} for a server without it.
    std::vector<std::string> extra_arguments;
};

// A RandR monitor to set on the screen, as `xrandr --setmonitor` does.
struct Monitor {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
};

// The cursor the screen shows, as XFixes reports it.
struct ShownCursor {
    std::string name;  // "" for an unnamed cursor, such as X's own default cross
    int width = 0;
    int height = 0;
    std::vector<unsigned long> argb;
    bool operator==(const ShownCursor&) const = default;
};

class X11Session {
  public:
    // Starts `Xvfb -displayfd <fd> -screen 0 640x480x24 -nolisten tcp`, waits (up to
    // `ready_timeout`) for it to report its display and accept a connection, and connects.
    explicit X11Session(std::chrono::milliseconds ready_timeout = std::chrono::seconds(15));
    explicit X11Session(const ServerOptions& options,
                        std::chrono::milliseconds ready_timeout = std::chrono::seconds(15));
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    bool ok() const;                          // server running and connected
    const std::string& error() const;         // why not, when !ok()
    const std::string& display_name() const;  // ":N"
    pid_t server_pid() const;

    // A viewable window whose WM_NAME or _NET_WM_NAME is `title`, searched through the whole
    // window tree until it appears or `timeout` passes.
    std::optional<WindowId> find_window(std::string_view title, std::chrono::milliseconds timeout);

    // Every window titled `title` on the server now, mapped or not, in no particular order.
    std::vector<WindowId> windows_titled(std::string_view title);

    // The window's title (_NET_WM_NAME if set, else WM_NAME); "" when it has none.
    std::string window_title(WindowId window);

    std::optional<WindowGeometry> geometry(WindowId window);

    // The window's client area as shown on the screen (XGetImage), or nullopt on failure.
    std::optional<WindowPixels> grab(WindowId window);
    // The part `width` x `height` at (left, top) of it, the same way: far quicker than the whole
    // of a large window, for a probe that watches for a change.
    std::optional<WindowPixels> grab(WindowId window, int left, int top, int width, int height);

    // Synthetic keyboard through XTEST. A keysym is named as for XStringToKeysym ("Up",
    // "KP_Up", "Escape", "a"); a keycode is the server's (Xvfb's keycode 80 is the keypad's
    // 8/Up key). Return false when the name or code is unknown or XTEST is missing.
    bool key_down(std::string_view keysym);
    bool key_up(std::string_view keysym);
    bool key_down_code(int keycode);
    bool key_up_code(int keycode);
    // Press, wait `hold`, release.
    bool tap_key(std::string_view keysym, std::chrono::milliseconds hold);
    bool tap_key_code(int keycode, std::chrono::milliseconds hold);
    // Lets go every key the server has down (XQueryKeymap), such as one a failed test left
    // pressed; false when a release cannot be sent.
    bool release_all_keys();
    // Whether the keyboard's Num Lock indicator is lit; nullopt when the server does not say.
    std::optional<bool> num_lock_on();

    // Gives the keyboard focus to a window of this session's own (created on first use),
    // taking it from every other window. Returns that window.
    std::optional<WindowId> focus_away();
    // Gives the keyboard focus to `window`.
    bool focus_window(WindowId window);
    // Gives the keyboard focus to the root window, or to PointerRoot (the root of whichever
    // screen the pointer is on): either way keys then go to the window under the pointer, which
    // is told that it has them only because of the pointer (FocusIn with NotifyPointer).
    enum class RootFocus { root_window, pointer_root };
    bool focus_root(RootFocus how);
    // The window that has the keyboard focus (0 when none).
    WindowId focused_window();

    // What a window manager sends when the user clicks the close button: a WM_PROTOCOLS client
    // message carrying WM_DELETE_WINDOW.
    bool send_delete_window(WindowId window);
    // What a window manager sends a window it gives the focus to, when the window asks for it
    // that way (WM_PROTOCOLS carrying WM_TAKE_FOCUS): the window then sets the focus itself.
    // Wine's windows ignore a focus set from outside and take it only like this.
    bool send_take_focus(WindowId window);

    // Moves the pointer to (x, y) on the screen and returns the cursor shown there; nullopt
    // when the server lacks XFixes.
    std::optional<ShownCursor> cursor_at(int x, int y);

    // Paints the screen's background (the root window) in one colour, 0xRRGGBB.
    bool paint_background(std::uint32_t rgb);

    // A second connection of this session's, for errors read late. Opened by
    // open_second_connection (before the windows a test makes, so that its client slot is not
    // one of theirs). ask_without_reading sends a request about `window` on it that has no
    // reply (selecting no events) and does not wait: an error it gets, such as BadWindow for a
    // window gone, is read in this process only by read_answers, by whatever error handler is
    // installed then.
    bool open_second_connection();
    void ask_without_reading(WindowId window);
    void read_answers();

    // Whether `window` still exists on the server.
    bool window_exists(WindowId window);

    // Waits until the server has handled every request sent so far.
    void sync();

    // The window's frame as its window manager reports it (_NET_FRAME_EXTENTS: left, right,
    // top, bottom), or nullopt while none is reported.
    std::optional<std::array<long, 4>> frame_extents(WindowId window);
    // Sets _NET_FRAME_EXTENTS (left, right, top, bottom) on `window`, as any client may.
    bool set_frame_extents(WindowId window, const std::array<long, 4>& extents);

    // The screen's size in pixels.
    WindowGeometry screen_size();

    // The window's top-level ancestor (the window manager's frame, or itself without one).
    WindowId top_level(WindowId window);

    // What other clients do to a window: XKillClient on its owner (xkill, a window manager's
    // force-quit), XDestroyWindow.
    bool kill_client(WindowId window);
    bool destroy_window(WindowId window);

    // Requests to the window manager, as a pager or wmctrl sends them (EWMH client messages
    // to the root window): close the window, add or remove a _NET_WM_STATE such as
    // "_NET_WM_STATE_FULLSCREEN", activate it. Minimising is ICCCM's WM_CHANGE_STATE.
    bool request_close(WindowId window);
    bool request_state(WindowId window, bool add, std::string_view state,
                       std::string_view second_state = {});
    bool request_activate(WindowId window);
    bool request_minimise(WindowId window);
    // Resizes the client window directly, as xdotool windowsize does.
    bool resize(WindowId window, int width, int height);

    // Whether a window manager runs (_NET_SUPPORTING_WM_CHECK on the root window).
    bool window_manager_running();
    // Whether a window manager takes in windows mapped now: a window of this session's own is
    // mapped and must be framed by it (given a parent other than the root) within a second,
    // tried again with a new window until `timeout` passes. A window manager announces itself
    // before it is ready: openbox, still starting on a busy machine, leaves a window mapped in
    // that moment unmapped for good.
    bool window_manager_ready(std::chrono::milliseconds timeout);

    // Moves the pointer to (x, y) on the screen (XTEST).
    bool move_pointer(int x, int y);
    // Moves the pointer to (x, y) and clicks the first button there (XTEST).
    bool click(int x, int y);

    // Lays a white window over `window` for `how_long`, then takes it away: what the screen
    // showed there is gone (Xvfb keeps no backing store), so the window must paint it again.
    bool cover(WindowId window, std::chrono::milliseconds how_long);

    // Sets RandR monitors on the screen (each one over no output, like `xrandr --setmonitor
    // NAME geometry none`). False when the server lacks RandR 1.5.
    bool set_monitors(const std::vector<Monitor>& monitors);

    // Switches the keyboard's layout (`setxkbmap LAYOUT` on this display); false when setxkbmap
    // is missing or fails.
    bool set_keyboard_layout(const std::string& layout);
    // Runs a client of this display to its end, quietly (argv[0] searched in PATH, DISPLAY set
    // to this display), such as `setxkbmap -option caps:swapescape` or `xmodmap -e ...`; whether
    // it ended with status 0. This session's own idea of the keyboard follows any change.
    bool run_client(const std::vector<std::string>& argv);

    // Loads `resources` ("name:\tvalue" lines) into the root window's RESOURCE_MANAGER in place
    // of what it held, as a desktop does with `xrdb -load`, through xrdb itself (without the C
    // preprocessor); false when xrdb is missing or fails. A client started later reads them.
    bool load_resources(const std::string& resources);

    // Ends the X server under its clients, as a logout does: this session's own connection is
    // closed first (Xlib would end the test on a broken one), then the server is killed.
    void end_server();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace x11_test
