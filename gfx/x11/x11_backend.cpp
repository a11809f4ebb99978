// The window backend on X11: a window of our own, spoken to through Xlib on a thread of the
// facility's, which makes every Xlib call of the process; the program's thread never waits on
// the X server.
//
// Xlib rather than XCB: the keyboard's layout lookup (XLookupString) and XKB's detectable
// auto-repeat come with it, where XCB would need xkbcommon-x11 besides for the same.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gfx/backend.h"
#include "gfx/os/address_space.h"
#include "gfx/os/backend_thread.h"
#include "gfx/os/executable_path.h"
#include "gfx/os/sigpipe_blocked.h"
#include "gfx/os/steady_clock.h"
#include "gfx/platforms/backend_starts.h"
#include "gfx/window/answer_patience.h"
#include "gfx/window/frame_centring.h"
#include "gfx/window/picture_scale.h"
#include "gfx/window/scaled_rows.h"
#include "gfx/window/window_title.h"
#include "gfx/x11/x11_connect.h"
#include "gfx/x11/x11_errors.h"
#include "gfx/x11/x11_keyboard.h"
#include "gfx/x11/x11_picture.h"
#include "gfx/x11/x11_scale.h"
#include "gfx/x11/x11_window.h"
#include "gfx/x11/xlib_library.h"

namespace gfx {
namespace {

constexpr int retry_ms = 10;            // how soon to hand over keys when the program held the lock
constexpr int first_frame_wait_ms = 8;  // see wait_for_first_frame
// How long after the first frame a window manager's report of the frame is still acted on.
constexpr std::int64_t centring_patience_ms = 2000;
// Address space a window takes from the start to its end (its thread's stack, Xlib and its
// libraries, the locale and the keymap, the picture at 2x): 15 MB measured, given twice.
constexpr std::size_t x11_window_room = std::size_t{32} << 20;

class X11Backend final : public Backend {
  public:
    // `display` was opened for this window (open_display_in_time): its thread makes every Xlib
    // call on it from here on, and closes it.
    X11Backend(ScreenLink& link, Display* display)
        : link_(link),
          connection_(display),
          connection_fd_(ConnectionNumber(display)),
          display_(display) {}

    ~X11Backend() override {
        // A thread still waiting on a server that stopped answering is freed by breaking its
        // connection: not a lost display, as we break it; its calls then return at once.
        if (!thread_.stop_within(answer_patience_ms)) {
            forget_connection(connection_);
            shutdown(connection_fd_, SHUT_RDWR);
        }
        thread_.stop();
        close();  // the display, if no thread could be had to take it
    }

    bool answering() const override { return answering_ && !connection_out_of_memory(); }
    std::int64_t waiting_on_display_since_ms() const override { return waiting_since_ms_; }

    // Starts the thread and waits for it to take the display or give up.
    bool start() {
        if (!thread_.start([this](BackendThread&) { run(); })) return false;
        link_.set_wake(PresentWake{&BackendThread::wake_thread, &thread_});
        return true;
    }

  private:
    void run() {
        // A write to a connection the server closed then fails with EPIPE, which Xlib's I/O
        // error path turns into the lost display's exit, instead of killing the process.
        block_sigpipe_on_this_thread();
        if (!connect()) {
            close();
            thread_.ready(false);
            return;
        }
        // The display is there: the program loads and draws its first frame while the window
        // is made (each of those round trips to the server is hidden behind its work).
        thread_.ready(true);
        if (!open_window()) {
            close();
            return;
        }
        answering_ = true;  // its replies came: the window has the keys from now on
        waiting_since_ms_ = steady_ms();
        wait_for_first_frame();
        update_screen();
        XFlush(display_);
        settle();
        while (!thread_.stopping() && !connection_out_of_memory()) {
            if (x_readable_ || XEventsQueued(display_, QueuedAlready) > 0) handle_events();
            if (thread_.stopping() || connection_out_of_memory()) break;
            update_screen();
            wait_for_work();
        }
        waiting_since_ms_ = 0;
        if (connection_out_of_memory()) {
            // Closing the display needs memory too: the connection is shut, and the server
            // takes the window away with it.
            watch_window_for_loss(0);
            forget_connection(display_);
            shutdown(connection_fd_, SHUT_RDWR);
            display_ = nullptr;
            return;
        }
        close();
    }

    // The connection, and a picture in the screen's format. False when its default visual is
    // not one the picture can be written in.
    bool connect() {
        report_lost_display_to(&link_);
        end_process_when_connection_breaks(display_);
        const int screen = DefaultScreen(display_);
        Visual* visual = DefaultVisual(display_, screen);
        const int depth = DefaultDepth(display_, screen);
        if (visual == nullptr || visual->c_class != TrueColor) return false;
        // The client area: the framebuffer's size in the desktop's units.
        const PictureSize size = desktop_picture_size(display_, link_.width(), link_.height());
        width_ = size.width;
        height_ = size.height;
        if (!picture_.create(display_, visual, depth, width_, height_)) return false;
        x_fd_ = ConnectionNumber(display_);
        return true;
    }

    // The window, centred on the primary monitor, mapped. False when the window went while
    // the server was asked (one that stopped answering, its connection broken to let it go):
    // nothing more is asked of a connection that is gone.
    bool open_window() {
        const int screen = DefaultScreen(display_);
        atoms_ = intern_atoms(display_);
        if (thread_.stopping()) return false;
        monitor_ = primary_monitor_area(display_, screen);
        WindowRequest request;
        request.visual = DefaultVisual(display_, screen);
        request.depth = DefaultDepth(display_, screen);
        request.width = width_;
        request.height = height_;
        request.x = centred_client_origin(monitor_.x, monitor_.width, width_, 0, 0);
        request.y = centred_client_origin(monitor_.y, monitor_.height, height_, 0, 0);
        request.title = window_title_from_path(executable_path());
        window_ = create_window(display_, request, atoms_);
        watch_window_for_loss(window_);
        XGCValues values{};
        values.foreground = 0;  // black
        values.graphics_exposures = False;
        gc_ = XCreateGC(display_, window_, GCForeground | GCGraphicsExposures, &values);
        window_width_ = width_;
        window_height_ = height_;
        place_picture();
        XMapRaised(display_, window_);
        XFlush(display_);
        return true;
    }

    void close() {
        watch_window_for_loss(0);  // from here on, errors about the window are our own doing
        if (display_ == nullptr) return;
        picture_.destroy(display_);
        if (gc_ != nullptr) XFreeGC(display_, gc_);
        gc_ = nullptr;
        if (window_ != 0) XDestroyWindow(display_, window_);
        window_ = 0;
        if (cursor_ != 0) XFreeCursor(display_, cursor_);
        cursor_ = 0;
        forget_connection(display_);
        XCloseDisplay(display_);
        display_ = nullptr;
    }

    // The program draws its first frame as soon as set_screen_mode returns, so a black one shown
    // first would only delay it. Without a frame in first_frame_wait_ms, the black screen shows.
    void wait_for_first_frame() { thread_.wait(first_frame_wait_ms); }

    // What the first frame need not wait for, done just after it: still well before a person
    // could notice.
    void settle() {
        picture_.use_shared_memory(display_);
        // An arrow over the window, as a desktop program has; X's own default is a cross.
        // (Loads libXcursor's theme.)
        cursor_ = XCreateFontCursor(display_, XC_left_ptr);
        if (cursor_ != 0) XDefineCursor(display_, window_, cursor_);
        // A held key then repeats as presses alone, without a release before each.
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display_, True, &supported);
        // Loads the keyboard's layout now rather than at the first key press.
        XkbKeysymToModifiers(display_, XK_Num_Lock);
        // And the locale's conversions that a key's first lookup loads, while there is room
        // for them, rather than at the first key.
        XKeyEvent press{};
        press.type = KeyPress;
        press.display = display_;
        press.keycode = XKeysymToKeycode(display_, XK_Escape);
        typed_key(press);
        centring_deadline_ms_ = steady_ms() + centring_patience_ms;
        centre_frame();
        XFlush(display_);
        // Woken by the program's unlock just before it goes to sleep itself: as a batch thread
        // this one waits for that instead of preempting it, which saves a switch per frame.
        // Not sooner: the start is a chain of X replies, and at each a batch thread may have to
        // wait its turn on a busy machine.
        sched_param batch{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
    }

    // Sleeps until there is something to do: an X event, a frame the program completed (its
    // unlock wakes the thread), a stop, or keys to hand over after the program held the lock.
    // No timer otherwise: one wake a frame.
    // Each wake reads the socket only when it has something: the syscalls of a wake are most
    // of the thread's cost.
    void wait_for_work() {
        if (requests_waiting_) {
            // Also reads what has arrived: Xlib queues it where the socket no longer shows it.
            XFlush(display_);
            requests_waiting_ = false;
        }
        x_readable_ = false;
        if (XEventsQueued(display_, QueuedAlready) > 0) return;
        std::array<pollfd, 2> fds{};
        fds[0] = {static_cast<int>(thread_.signal()), POLLIN, 0};
        fds[1] = {x_fd_, POLLIN, 0};
        // Asleep, the thread waits on the server only for the picture it is still reading.
        if (!picture_.busy())
            picture_busy_since_ms_ = 0;
        else if (picture_busy_since_ms_ == 0)
            picture_busy_since_ms_ = steady_ms();
        waiting_since_ms_ = picture_busy_since_ms_;
        poll(fds.data(), fds.size(), link_.keys_waiting() ? retry_ms : -1);
        // At work, every Xlib call may wait on it.
        waiting_since_ms_ = picture_busy_since_ms_ != 0 ? picture_busy_since_ms_ : steady_ms();
        if ((fds[0].revents & POLLIN) != 0) thread_.drain();
        // A closed connection too: reading it then ends the process as a lost display.
        x_readable_ = fds[1].revents != 0;
    }

    void handle_events() {
        XEventsQueued(display_, QueuedAfterReading);
        while (XEventsQueued(display_, QueuedAlready) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event);
        }
    }

    void handle(XEvent& event) {
        if (picture_.note_completion(event)) return;
        switch (event.type) {
            case KeyPress:
                // Keys reach the window without the focus while the focus is the root and the
                // pointer is over it (a bare server): they type, so that Escape still ends the
                // program, but hold nothing, as in any window that is not the active one.
                if (focused_) link_.key_down(set1_from_x_keycode(event.xkey.keycode));
                link_.typed_key(typed_key(event.xkey));
                break;
            case KeyRelease:
                link_.key_up(set1_from_x_keycode(event.xkey.keycode));
                break;
            case FocusIn:
            case FocusOut: {
                // Every key reads released at a change of focus; the keys down when the focus
                // comes back arrive in the KeymapNotify that follows FocusIn. A FocusOut that
                // leaves the focus with a descendant of ours changes nothing.
                const bool focused = holds_focus_after(event.xfocus, focused_);
                if (event.type == FocusIn || !focused) link_.release_all_keys();
                focused_ = focused;
                break;
            }
            case KeymapNotify:
                if (focused_) {
                    std::array<bool, scancode_count> held{};
                    hold_keys_in_keymap(event.xkeymap, held);
                    link_.hold_keys(held);
                }
                break;
            case Expose:
                if (event.xexpose.count == 0) repaint_ = true;
                break;
            case ConfigureNotify:
                resized(event.xconfigure.width, event.xconfigure.height);
                break;
            case MapNotify:
                if (!focus_asked_) {
                    // Given the keyboard when it appears, as a program started by the user;
                    // dated when the window was made, so that the server ignores the request if
                    // the focus has been given elsewhere since (by the user, or a window
                    // manager) instead of taking it back.
                    XSetInputFocus(display_, window_, RevertToParent, made_at_);
                    focus_asked_ = true;
                    requests_waiting_ = true;
                }
                break;
            case DestroyNotify:
                if (event.xdestroywindow.window == window_) link_.display_lost();
                break;
            case PropertyNotify:
                // Our own properties, set as the window was made, give the server's time then.
                if (made_at_ == CurrentTime && event.xproperty.window == window_)
                    made_at_ = event.xproperty.time;
                if (event.xproperty.atom == atoms_.net_frame_extents) centre_frame();
                break;
            case ClientMessage:
                if (event.xclient.message_type == atoms_.wm_protocols &&
                    event.xclient.format == 32 &&
                    static_cast<Atom>(event.xclient.data.l[0]) == atoms_.wm_delete_window) {
                    // The close button asks; the program decides. The window stays.
                    link_.close_requested();
                }
                break;
            case MappingNotify:
                XRefreshKeyboardMapping(&event.xmapping);
                break;
            default:
                break;
        }
    }

    void resized(int width, int height) {
        if (width <= 0 || height <= 0) return;
        if (width == window_width_ && height == window_height_) return;
        window_width_ = width;
        window_height_ = height;
        place_picture();
        // A picture of the window's new size, black, into which the whole frame goes again.
        picture_.resize(display_, width, height);
        copy_whole_ = true;
        repaint_ = true;
    }

    // The picture's size in the window, and where it goes: at the desktop's scale in a window
    // of the size asked for, at the largest whole scale that fits in a larger one, centred.
    void place_picture() {
        const PictureSize size = fitted_size(window_width_, window_height_, link_.width(),
                                             link_.height(), PictureSize{width_, height_});
        scaled_ = scaled_rows(window_width_, window_height_, link_.width(), link_.height(), size);
    }

    // Once the window manager reports its frame, moves the window so that the frame, title bar
    // included, is centred on the monitor; the window was placed by its client area alone.
    void centre_frame() {
        if (centred_ || steady_ms() > centring_deadline_ms_) return;
        const auto extents = frame_extents(display_, window_, atoms_);
        if (!extents) return;
        // Any client may set the property: a frame that does not fit the monitor is no window
        // manager's, and is ignored as if none had been reported.
        if (!frame_fits(monitor_.width, width_, extents->left, extents->right) ||
            !frame_fits(monitor_.height, height_, extents->top, extents->bottom))
            return;
        centred_ = true;
        const int x = centred_client_origin(monitor_.x, monitor_.width, width_, extents->left,
                                            extents->right);
        const int y = centred_client_origin(monitor_.y, monitor_.height, height_, extents->top,
                                            extents->bottom);
        // A window manager places the frame's corner where the client asks to be (ICCCM's
        // default gravity).
        XMoveWindow(display_, window_, x - extents->left, y - extents->top);
        requests_waiting_ = true;
    }

    // Hands over the keys read and, when the picture can take a frame, copies the rows the
    // program completed into it; then shows what changed. The picture is not written while the
    // server may still be reading it.
    void update_screen() {
        RowSpan rows;
        if (picture_.busy()) {
            link_.hand_over_keys();
            return;  // shown once the server is done with the last one
        }
        link_.take_frame([this, &rows](const Image& framebuffer, RowSpan fresh) {
            rows = copy_rows(framebuffer, fresh);
        });
        // A new picture is shown once the whole frame is in it: until then the window is black.
        if (repaint_ && !copy_whole_) {
            repaint();
            requests_waiting_ = true;
        } else if (!rows.empty()) {
            show_rows(rows);
            requests_waiting_ = true;
        }
    }

    // Copies framebuffer rows into the picture at its scale (under the screen lock): the marked
    // ones, or all of them into a new picture, since between the program's frames the
    // framebuffer holds a whole one. Returns the window's rows they cover.
    RowSpan copy_rows(const Image& framebuffer, RowSpan fresh) {
        const RowSpan rows = copy_whole_ ? RowSpan{0, framebuffer.height - 1} : fresh;
        copy_whole_ = false;
        return copy_scaled_rows(scaled_, framebuffer, rows, picture_.buffer());
    }

    // Rows of the window where the picture changed.
    void show_rows(RowSpan rows) {
        const Letterbox& box = scaled_.box;
        const int left = box.offset_x + box.visible_x;
        picture_.put(display_, window_, gc_, left, rows.first_row, box.visible_width,
                     rows.last_row - rows.first_row + 1, left, rows.first_row);
    }

    // The whole window from the last whole frame, the black around the picture included.
    void repaint() {
        repaint_ = false;
        picture_.put(display_, window_, gc_, 0, 0, window_width_, window_height_, 0, 0);
    }

    ScreenLink& link_;
    int x_fd_ = -1;
    // The connection as it was handed over, for the destructor while the thread may be in it.
    Display* const connection_;
    const int connection_fd_;
    std::atomic<bool> answering_{false};
    // See waiting_on_display_since_ms; the picture's since the thread first slept with it busy.
    std::atomic<std::int64_t> waiting_since_ms_{0};
    std::int64_t picture_busy_since_ms_ = 0;
    Display* display_ = nullptr;
    Window window_ = 0;
    GC gc_ = nullptr;
    Cursor cursor_ = 0;
    X11Atoms atoms_;
    ScreenArea monitor_;
    X11Picture picture_;  // the window's size
    int width_ = 0;  // the client area asked for: the framebuffer's size at the desktop's scale
    int height_ = 0;
    int window_width_ = 0;  // the window's, which a window manager may change
    int window_height_ = 0;
    ScaledRows scaled_;        // the picture's size and place in the window
    bool repaint_ = false;     // exposed or resized: the whole window is to be shown again
    bool copy_whole_ = false;  // the picture is new: the whole frame is to be copied into it
    bool focused_ = false;
    bool x_readable_ = true;         // the socket had data at the last wake (at first: look)
    bool requests_waiting_ = false;  // requests made since the last flush
    bool focus_asked_ = false;
    Time made_at_ = CurrentTime;  // the server's time when the window was made, once known
    bool centred_ = false;
    std::int64_t centring_deadline_ms_ = 0;
    // Last, so that the thread has stopped before any member it uses goes.
    BackendThread thread_;
};

}  // namespace

std::unique_ptr<Backend> start_x11_backend(ScreenLink& link) {
    if (link.width() <= 0 || link.height() <= 0) return nullptr;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return nullptr;
    if (!address_space_to_spare(x11_window_room)) return nullptr;
    if (!load_xlib_libraries()) return nullptr;
    // Before the display is opened, so that nothing is printed from the first request on.
    install_silent_x_error_handlers();
    Display* opened = open_display_in_time();
    if (opened == nullptr) return nullptr;
    auto backend = std::make_unique<X11Backend>(link, opened);
    if (!backend->start()) return nullptr;
    return backend;
}

}  // namespace gfx
