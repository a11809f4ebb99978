// The window backend for Wayland sessions. One thread of its own makes every Wayland call of
// the process: it connects, opens the window, and then sleeps in poll() on the connection, the
// program's "frame complete" eventfd and the key-repeat timer. Frames go out as the compositor
// asks for them (frame callbacks); while it does not (a hidden window), the newest whole frame
// is kept in a buffer, ready.

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "gfx/backend.h"
#include "gfx/os/address_space.h"
#include "gfx/os/backend_thread.h"
#include "gfx/os/executable_path.h"
#include "gfx/os/spare_descriptor.h"
#include "gfx/os/steady_clock.h"
#include "gfx/platforms/backend_starts.h"
#include "gfx/wayland/key_repeat.h"
#include "gfx/wayland/shm_buffers.h"
#include "gfx/wayland/toplevel.h"
#include "gfx/wayland/wayland_connection.h"
#include "gfx/wayland/wayland_keyboard.h"
#include "gfx/wayland/wayland_library.h"
#include "gfx/wayland/xkbcommon_library.h"
#include "gfx/window/answer_patience.h"
#include "gfx/window/buffer_rows.h"
#include "gfx/window/picture_scale.h"
#include "gfx/window/scaled_rows.h"
#include "gfx/window/window_title.h"

// After wayland_library.h, whose table its requests call through.
#include "gfx/wayland/viewporter-client-protocol.h"

namespace gfx {
namespace {

constexpr int retry_ms = 10;  // how soon to try again when the program held the lock
// How long the first configure may take before the compositor counts as one that shows
// nothing (its first answers have answer_patience_ms); and how long a first frame is waited
// for before the black screen shows.
constexpr int configure_patience_ms = 5000;
constexpr int first_frame_wait_ms = 8;
// How long a frame asked for may not come before the compositor is asked whether it is there
// (a sync a second while the window is hidden; see ping_if_kept_waiting).
constexpr std::int64_t frame_wait_before_ping_ms = 1000;
// The most a keymap from the compositor may be: real ones are tens of kilobytes.
constexpr std::uint32_t max_keymap_bytes = 16u << 20;

class WaylandBackend final : public Backend {
  public:
    explicit WaylandBackend(ScreenLink& link) : link_(link) {}

    // Settled before the window is reported open: the seat's capabilities come with it.
    // A keyboard whose keymap could not be had (no memory for it, or one that does not compile)
    // types nothing: the terminal has the keys until a keymap comes that does.
    bool delivers_keys() const override { return has_keyboard_ && !keymap_failed_; }

    ~WaylandBackend() override { thread_.stop(); }

    bool start() {
        if (!thread_.start([this](BackendThread&) { run(); })) return false;
        link_.set_wake(PresentWake{&BackendThread::wake_thread, &thread_});
        return true;
    }

  private:
    // The compositor went away (or ended our connection).
    [[noreturn]] void display_lost() const { link_.display_lost(); }

    // The connection broke. libwayland breaks it itself, with ENOMEM, when it has no memory for
    // a message: the compositor is still there, so this is no lost display. The window stops
    // here and the terminal has the keys again (see answering()).
    void connection_broken() {
        const int error = wl_display_get_error(display_);
        if ((error != 0 ? error : errno) != ENOMEM) display_lost();
        out_of_memory_ = true;
    }

    bool answering() const override { return !out_of_memory_; }
    std::int64_t waiting_on_display_since_ms() const override { return waiting_since_ms_; }

    void run() {
        const bool opened = open();
        if (!opened) {
            close();
            thread_.ready(false);
            return;
        }
        thread_.ready(true);
        wait_for_first_frame();
        cycle();
        // Woken by the program's unlock just before it sleeps itself: as a batch thread this one
        // waits for that instead of preempting it. Not sooner: the start is a chain of replies.
        sched_param batch{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
        while (!thread_.stopping() && !out_of_memory_) {
            wait_for_events();
            if (!out_of_memory_) cycle();
        }
        if (out_of_memory_) {
            // Taking the window down needs memory too (libdecor's plugin, libwayland): its
            // objects are left as they are, and the compositor, seeing the connection end,
            // takes the window away itself.
            shutdown(wl_display_get_fd(display_), SHUT_RDWR);
            return;
        }
        close();
    }

    // The window, up to its first configure. False, with the next backend to be tried, when the
    // compositor does not answer in time or something the window needs cannot be had: a global,
    // a descriptor kept for what the compositor sends, its first buffer. Found here, a shortage
    // is a window not made; found later, it would break a connection that is still there.
    bool open() {
        // The first round trips have answer_patience_ms; the first configure may take longer
        // (a compositor may wait for its outputs before it places a window).
        const auto started = std::chrono::steady_clock::now();
        const auto answer_deadline = started + std::chrono::milliseconds(answer_patience_ms);
        const int connection = connect_wayland_socket(answer_deadline);
        if (connection < 0) return false;
        display_ = wl_display_connect_to_fd(connection);  // closes it when it fails
        if (display_ == nullptr) return false;
        if (!spare_.hold()) return false;
        if (!read_globals(display_, globals_, answer_deadline, spare_)) return false;
        if (globals_.seat != nullptr) {
            static const wl_seat_listener seat_listener{on_seat_capabilities, on_seat_name};
            wl_seat_add_listener(globals_.seat, &seat_listener, this);
        }
        // The seat's capabilities and the outputs' scales, which the first buffer's size needs.
        if (!roundtrip_until(display_, answer_deadline, spare_)) return false;
        has_keyboard_ = keyboard_ != nullptr;
        surface_ = wl_compositor_create_surface(globals_.compositor);
        if (surface_ == nullptr) return false;
        follow_surface(globals_.outputs, surface_);
        if (globals_.viewporter != nullptr)
            viewport_ = wp_viewporter_get_viewport(globals_.viewporter, surface_);
        picture_width_ = link_.width();
        picture_height_ = link_.height();
        buffers_.emplace(globals_.shm);
        // The size the window asks for at the outputs' scale, which the first configure gives
        // it but for a forced one.
        const WindowScale scale = window_scale(globals_.outputs);
        int fraction = scale.fraction;
        if (fraction % scale_denominator != 0 && viewport_ == nullptr)
            fraction = scale.whole * scale_denominator;
        const auto device = [fraction](int side) {
            return static_cast<int>((std::int64_t{side} * fraction + scale_denominator / 2) /
                                    scale_denominator);
        };
        if (buffers_->free_buffer(device(picture_width_), device(picture_height_),
                                  RowSpan{0, picture_height_ - 1}) < 0)
            return false;
        const std::string title = window_title_from_path(executable_path());
        toplevel_.emplace();
        if (!toplevel_->open(display_, globals_, surface_, title, picture_width_, picture_height_))
            return false;
        const auto configure_deadline = started + std::chrono::milliseconds(configure_patience_ms);
        if (!dispatch_until(
                display_, [this] { return toplevel_->state().configured; }, configure_deadline,
                spare_))
            return false;
        // A request that could not be sent (libwayland out of descriptors or memory) has broken
        // the connection: no window, rather than a lost display later.
        return wl_display_get_error(display_) == 0;
    }

    void close() {
        repeat_.stop();
        if (frame_callback_ != nullptr) wl_callback_destroy(frame_callback_);
        frame_callback_ = nullptr;
        if (ping_ != nullptr) wl_callback_destroy(ping_);
        ping_ = nullptr;
        release_keyboard();
        toplevel_.reset();
        buffers_.reset();
        if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
        viewport_ = nullptr;
        if (surface_ != nullptr) wl_surface_destroy(surface_);
        surface_ = nullptr;
        release_globals(globals_);
        if (display_ != nullptr) {
            wl_display_flush(display_);
            wl_display_disconnect(display_);
        }
        display_ = nullptr;
    }

    void release_keyboard() {
        if (keyboard_ == nullptr) return;
        if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(keyboard_);
        else
            wl_keyboard_destroy(keyboard_);
        keyboard_ = nullptr;
    }

    // The program draws its first frame as soon as set_screen_mode returns, so a black one shown
    // first would only delay it. Without a frame in first_frame_wait_ms, the black screen shows.
    void wait_for_first_frame() { thread_.wait(first_frame_wait_ms); }

    // Sleeps until the compositor sends something, the program completes a frame, a key
    // repeats, or a stop; every retry_ms while the program held the lock with work waiting.
    // Reading follows libwayland's prepare/read protocol, so no event is left unread in its
    // queue while this thread sleeps.
    void wait_for_events() {
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0) return connection_broken();
        }
        std::array<pollfd, 3> fds{};
        fds[0] = {wl_display_get_fd(display_), POLLIN, 0};
        fds[1] = {static_cast<int>(thread_.signal()), POLLIN, 0};
        fds[2] = {repeat_.fd(), POLLIN, 0};
        // A full socket: wait until it drains as well.
        if (wl_display_flush(display_) < 0) {
            if (errno != EAGAIN) {
                wl_display_cancel_read(display_);
                return connection_broken();
            }
            fds[0].events |= POLLOUT;
        }
        const int ready = poll(fds.data(), fds.size(), retry_ ? retry_ms : -1);
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            if (!read_and_dispatch(display_, spare_)) return connection_broken();
        } else {
            wl_display_cancel_read(display_);
        }
        if (wl_display_dispatch_pending(display_) < 0) return connection_broken();
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) thread_.drain();
        if (ready > 0 && (fds[2].revents & POLLIN) != 0) repeat_due();
    }

    // Hands the program the keys and takes the rows it completed, under the lock; then gives
    // the compositor the newest frame if it is ready for one.
    void cycle() {
        ToplevelState& window = toplevel_->state();
        while (window.close_requests > 0) {
            link_.close_requested();
            --window.close_requests;
        }
        follow_scale(window);
        if (window.resized) prepare_size(window);
        retry_ = !take_frame_and_publish_keys(window);
        // The program held the lock before anything was shown: the window shows black, as its
        // screen starts, rather than nothing until the program lets go.
        if (retry_ && !shown_once_ && ready_ < 0)
            ready_ = buffers_->free_buffer(buffer_width_, buffer_height_,
                                           RowSpan{0, picture_height_ - 1});
        if (ready_ >= 0 && frame_callback_ == nullptr) commit(window);
        ping_if_kept_waiting();
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) connection_broken();
    }

    // A frame asked for and not given for a while: the window may be hidden, which gives it no
    // frames for as long as it is, or the compositor may have stopped (SIGSTOP, a hang). A live
    // compositor answers a sync at once either way: until it does, the thread waits on it.
    void ping_if_kept_waiting() {
        if (frame_callback_ == nullptr || ping_ != nullptr) return;
        const std::int64_t now = steady_ms();
        if (now - frame_asked_ms_ < frame_wait_before_ping_ms) return;
        ping_ = wl_display_sync(display_);
        if (ping_ == nullptr) return;
        static const wl_callback_listener ping_listener{on_ping_answered};
        wl_callback_add_listener(ping_, &ping_listener, this);
        waiting_since_ms_ = now;
    }

    static void on_ping_answered(void* data, wl_callback* callback, std::uint32_t) {
        auto& self = *static_cast<WaylandBackend*>(data);
        wl_callback_destroy(callback);
        self.ping_ = nullptr;
        self.waiting_since_ms_ = 0;
        self.frame_asked_ms_ = steady_ms();  // the next, if still no frame, a while from now
    }

    // The outputs the window is on, or their scales, changed: at a new scale the window is
    // drawn again as if resized.
    void follow_scale(ToplevelState& window) {
        WaylandOutputs& outputs = globals_.outputs;
        if (!outputs.changed) return;
        outputs.changed = false;
        const WindowScale scale = window_scale(outputs);
        if (scale.whole == output_scale_.whole && scale.fraction == output_scale_.fraction) return;
        output_scale_ = scale;
        if (window.configured) window.resized = true;
    }

    // A configure changed the window's size, or made it the first time, or the scale changed:
    // buffers of the window's size at the output's scale, the picture in them at that scale
    // (or the largest whole one that fits a larger window), centred, black around; the whole
    // window is sent again. A whole scale is the surface's buffer scale; a fractional one is a
    // buffer of that many device pixels shown at the window's size through the viewport, which
    // on an output of that scale maps each of its pixels to one of the output's.
    void prepare_size(ToplevelState& window) {
        window.resized = false;
        int fraction = output_scale_.fraction;
        if (fraction % scale_denominator != 0 && viewport_ == nullptr)
            fraction = output_scale_.whole * scale_denominator;
        // Device pixels stay within what a buffer can describe.
        const auto device = [&](int side) {
            return static_cast<int>((std::int64_t{side} * fraction + scale_denominator / 2) /
                                    scale_denominator);
        };
        while (fraction > scale_denominator &&
               (device(window.width) > max_image_side || device(window.height) > max_image_side))
            fraction = (fraction - 1) / scale_denominator * scale_denominator;
        if (window.width == window_width_ && window.height == window_height_ &&
            fraction == buffer_fraction_ && ready_ >= 0) {
            resend_whole_ = true;
            return;
        }
        window_width_ = window.width;
        window_height_ = window.height;
        buffer_fraction_ = fraction;
        const bool whole = fraction % scale_denominator == 0;
        buffer_scale_ = whole ? fraction / scale_denominator : 1;
        buffer_width_ = whole ? window_width_ * buffer_scale_ : device(window_width_);
        buffer_height_ = whole ? window_height_ * buffer_scale_ : device(window_height_);
        viewport_size_ = whole ? PictureSize{} : PictureSize{window_width_, window_height_};
        const PictureSize size = fitted_size(
            buffer_width_, buffer_height_, picture_width_, picture_height_,
            size_at_scale(picture_width_, picture_height_, fraction, scale_denominator));
        scaled_ = scaled_rows(buffer_width_, buffer_height_, picture_width_, picture_height_, size);
        buffers_->keep_only(buffer_width_, buffer_height_);
        ready_ = -1;
        resend_whole_ = true;
    }

    // Hands the keys over and takes the program's newest rows into a free buffer. False when
    // the program held the lock and something waits for it.
    bool take_frame_and_publish_keys(const ToplevelState& window) {
        if (!window.configured) return link_.hand_over_keys();
        int target = ready_;
        const RowSpan all_rows{0, picture_height_ - 1};
        if (target < 0) target = buffers_->free_buffer(buffer_width_, buffer_height_, all_rows);
        // No free buffer (the compositor holds them all): the rows stay marked until one is
        // released, which comes with the events that wake this thread.
        if (target < 0) return link_.hand_over_keys();
        return link_.take_frame([&](const Image& picture, RowSpan fresh) {
            // Nothing new: a ready frame stays as it is; otherwise only a new size needs one.
            if (fresh.empty() && (ready_ >= 0 || !resend_whole_)) return;
            const RowSpan rows =
                rows_to_copy(buffers_->lacking(), static_cast<std::size_t>(target), fresh);
            copy_rows(picture, buffers_->at(target), rows);
            damage_ = joined(damage_, window_rows(scaled_, fresh));
            ready_ = target;
        });
    }

    // XRGB8888 is the framebuffer's own format: rows are widened straight into the buffer.
    void copy_rows(const Image& picture, ShmBuffer& buffer, RowSpan rows) {
        WindowBuffer target;
        target.data = reinterpret_cast<unsigned char*>(buffer.pixels);
        target.bytes_per_line = static_cast<std::ptrdiff_t>(buffer.width) * 4;
        copy_scaled_rows(scaled_, picture, rows, target);
    }

    // The ready buffer to the compositor, with only the rows that changed since the last one
    // damaged (all of it after a resize), and a frame callback that says when to send the next.
    // Its scale goes with it: the buffer is buffer_scale_ times the window's size.
    void commit(const ToplevelState& window) {
        if (!window.configured) return;
        ShmBuffer& buffer = buffers_->at(ready_);
        if (buffer_scale_ != committed_scale_) {
            wl_surface_set_buffer_scale(surface_, buffer_scale_);
            committed_scale_ = buffer_scale_;
        }
        if (viewport_ != nullptr && viewport_size_ != committed_viewport_) {
            // -1 x -1: no viewport, the buffer's size over its scale.
            if (viewport_size_.width > 0)
                wp_viewport_set_destination(viewport_, viewport_size_.width, viewport_size_.height);
            else
                wp_viewport_set_destination(viewport_, -1, -1);
            committed_viewport_ = viewport_size_;
        }
        wl_surface_attach(surface_, buffer.buffer, 0, 0);
        if (resend_whole_) {
            wl_surface_damage_buffer(surface_, 0, 0, buffer.width, buffer.height);
        } else if (!damage_.empty()) {
            wl_surface_damage_buffer(surface_, 0, damage_.first_row, buffer.width,
                                     damage_.last_row - damage_.first_row + 1);
        }
        frame_callback_ = wl_surface_frame(surface_);
        frame_asked_ms_ = steady_ms();
        static const wl_callback_listener frame_listener{on_frame_done};
        if (frame_callback_ != nullptr)
            wl_callback_add_listener(frame_callback_, &frame_listener, this);
        wl_surface_commit(surface_);
        buffers_->attached(ready_);
        shown_once_ = true;
        ready_ = -1;
        damage_ = RowSpan{};
        resend_whole_ = false;
    }

    static void on_frame_done(void* data, wl_callback* callback, std::uint32_t) {
        auto& self = *static_cast<WaylandBackend*>(data);
        wl_callback_destroy(callback);
        self.frame_callback_ = nullptr;
    }

    // The seat

    static void on_seat_capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
        auto& self = *static_cast<WaylandBackend*>(data);
        const bool has_keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
        if (has_keyboard && self.keyboard_ == nullptr) {
            self.keyboard_ = wl_seat_get_keyboard(seat);
            self.focus_known_ = false;
            static const wl_keyboard_listener listener{on_keymap, on_enter,     on_leave,
                                                       on_key,    on_modifiers, on_repeat_info};
            if (self.keyboard_ != nullptr)
                wl_keyboard_add_listener(self.keyboard_, &listener, &self);
        } else if (!has_keyboard && self.keyboard_ != nullptr) {
            // The keyboard went away: what it held is released.
            self.release_keyboard();
            self.release_all_keys();
        }
    }

    static void on_seat_name(void*, wl_seat*, const char*) {}

    void release_all_keys() {
        link_.release_all_keys();
        repeat_.stop();
    }

    static void on_keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                          std::uint32_t size) {
        auto& self = *static_cast<WaylandBackend*>(data);
        bool compiled = false;
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0 && size <= max_keymap_bytes) {
            void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (text != MAP_FAILED) {
                compiled =
                    self.keys_.use_keymap(std::string_view(static_cast<const char*>(text), size));
                // Key numbers may mean other keys now: none is taken as still held.
                self.release_all_keys();
                munmap(text, size);
            }
        }
        self.keymap_failed_ = !compiled;
        ::close(fd);
    }

    static void on_enter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
        auto& self = *static_cast<WaylandBackend*>(data);
        // The picture's surface, or one of the title bar's (libdecor's), whose keys are not the
        // program's. Keys already down count from their next press.
        self.focused_ = surface == self.surface_;
        self.focus_known_ = true;
        self.release_all_keys();
    }

    static void on_leave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
        auto& self = *static_cast<WaylandBackend*>(data);
        if (surface != self.surface_) return;
        self.focused_ = false;
        self.release_all_keys();
    }

    static void on_key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                       std::uint32_t state) {
        auto& self = *static_cast<WaylandBackend*>(data);
        // A keyboard made while the window already had the focus may get no enter (wlroots
        // 0.15 sends none to a keyboard its client makes later): keys come only to the client
        // with the focus, and this one has a single surface that takes keys.
        if (!self.focus_known_) self.focused_ = self.focus_known_ = true;
        if (!self.focused_) return;
        const bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
        if (const int scancode = self.keys_.held_scancode(key))
            self.link_.hold_key(scancode, pressed);
        if (!pressed) {
            self.repeat_.released(key);
            return;
        }
        self.link_.typed_key(self.keys_.typed_key(key));
        if (self.keys_.repeats(key))
            self.repeat_.start(key);
        else
            self.repeat_.stop();
    }

    static void on_modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                             std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
        static_cast<WaylandBackend*>(data)->keys_.set_modifiers(depressed, latched, locked, group);
    }

    static void on_repeat_info(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
        auto& self = *static_cast<WaylandBackend*>(data);
        self.repeat_.set_timing(repeat_timing(rate, delay));
        self.repeat_.stop();
    }

    // One code per repeat that fell due, as if the key had been pressed again.
    void repeat_due() {
        const int due = repeat_.take_due(KeyQueue::capacity);
        if (!focused_) return;
        for (int i = 0; i < due; ++i)
            link_.typed_key(keys_.typed_key(repeat_.key()));
    }

    ScreenLink& link_;
    bool retry_ = false;

    wl_display* display_ = nullptr;
    WaylandGlobals globals_;
    wl_surface* surface_ = nullptr;
    std::optional<Toplevel> toplevel_;
    std::optional<ShmBuffers> buffers_;
    SpareDescriptor spare_;  // for what the compositor sends (see spare_descriptor.h)
    wl_callback* frame_callback_ = nullptr;  // the compositor has not asked for the next frame
    std::int64_t frame_asked_ms_ = 0;        // when it was asked to (steady_ms)
    wl_callback* ping_ = nullptr;            // a sync not yet answered (ping_if_kept_waiting)
    std::atomic<std::int64_t> waiting_since_ms_{0};  // when it was sent, or 0

    int picture_width_ = 0;
    int picture_height_ = 0;
    int window_width_ = 0;  // in the compositor's units (surface coordinates)
    int window_height_ = 0;
    wp_viewport* viewport_ = nullptr;          // nullptr: no viewporter, so whole scales only
    WindowScale output_scale_;                 // the outputs' scale the window is drawn for
    int buffer_fraction_ = scale_denominator;  // the scale the buffers are made at, in 120ths
    int buffer_scale_ = 1;                     // the surface's buffer scale for them
    int committed_scale_ = 1;                  // the surface's buffer scale, as last committed
    PictureSize viewport_size_;                // the viewport's destination for them (0 x 0: none)
    PictureSize committed_viewport_;           // as last committed
    int buffer_width_ = 0;                     // the window's size in device pixels
    int buffer_height_ = 0;
    ScaledRows scaled_;         // the picture's size and place in the buffers
    int ready_ = -1;            // the buffer holding the newest frame, not yet committed
    RowSpan damage_;            // buffer rows changed since the last commit
    bool resend_whole_ = true;  // a new size: the whole buffer is damaged
    bool shown_once_ = false;   // a buffer was committed

    wl_keyboard* keyboard_ = nullptr;
    std::atomic<bool> has_keyboard_{false};
    std::atomic<bool> out_of_memory_{false};  // the connection broke for want of memory
    std::atomic<bool> keymap_failed_{false};  // the last keymap sent could not be used
    KeymapKeys keys_;
    KeyRepeat repeat_;
    bool focused_ = false;
    bool focus_known_ = false;  // an enter or leave came since the keyboard was made
    // Last, so that the thread has stopped before any member it uses goes.
    BackendThread thread_;
};

}  // namespace

// Address space a window takes from the start to its end (its thread's stack, libwayland,
// libxkbcommon and its keymaps, libdecor and its plugin's libraries, the buffers at 2x): 24 MB
// measured on sway, given twice.
constexpr std::size_t wayland_window_room = std::size_t{48} << 20;

std::unique_ptr<Backend> start_wayland_backend(ScreenLink& link) {
    if (link.width() <= 0 || link.height() <= 0) return nullptr;
    if (!wayland_socket_exists()) return nullptr;
    if (!address_space_to_spare(wayland_window_room)) return nullptr;
    if (!load_wayland_client_library() || !load_xkbcommon_library()) return nullptr;
    silence_wayland_log();
    auto backend = std::make_unique<WaylandBackend>(link);
    if (!backend->start()) return nullptr;
    return backend;
}

}  // namespace gfx
