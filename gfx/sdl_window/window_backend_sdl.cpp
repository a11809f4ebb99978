// The window backend on Wayland: an SDL2 window showing the framebuffer, run by a thread of its
// own that makes every SDL call of the process after SDL_Init (see start), so that the window's
// events are pumped on the thread that created it and the program's thread never waits on SDL.
// X11 is not SDL's here: gfx/x11/ speaks it itself.

#include <SDL.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "gfx/backend.h"
#include "gfx/keys/key_codes.h"
#include "gfx/keys/set1_scancodes.h"
#include "gfx/sdl_window/display_loss.h"
#include "gfx/sdl_window/video_driver.h"
#include "gfx/window/letterbox.h"
#include "gfx/window/quiet_stderr.h"
#include "gfx/window/sigpipe_blocked.h"
#include "gfx/window/window_backends.h"
#include "gfx/window/window_title.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GFX_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GFX_LEAK_CHECKED 1
#endif

#ifdef GFX_LEAK_CHECKED
// SDL_Init starts libdbus, whose global state only dbus_shutdown frees, and SDL 2.26 never calls
// it. That memory is libdbus's own, once per process; the leak checker is told so here, where
// SDL is brought in, so that every program linking the facility can run under it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
// Without this the checker lists the suppression it used on stderr, which must stay silent.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

namespace gfx {
namespace {

// SDL's scancodes are USB HID usages; the set-1 and key-code tables are written in those.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_UP == 82 && SDL_SCANCODE_KP_8 == 96 &&
              SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_RGUI == last_mapped_usb_usage);

constexpr long cycle_ns = 10'000'000;   // how often the window is refreshed
constexpr int first_frame_wait_ms = 8;  // see wait_for_first_frame

void discard_log(void*, int, SDL_LogPriority, const char*) {}

KeyPress key_press_of(const SDL_KeyboardEvent& key) {
    KeyPress press;
    press.usage = key.keysym.scancode;
    const SDL_Keycode sym = key.keysym.sym;
    if (sym > 0 && (sym & SDLK_SCANCODE_MASK) == 0) press.symbol = static_cast<char32_t>(sym);
    press.ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    press.alt = (key.keysym.mod & KMOD_ALT) != 0;
    press.num_lock = (key.keysym.mod & KMOD_NUM) != 0;
    return press;
}

class SdlWindowBackend final : public Backend {
  public:
    explicit SdlWindowBackend(Screen& screen) : screen_(screen) {}

    bool delivers_keys() const override { return !invisible_; }

    ~SdlWindowBackend() override {
        if (wake_fd_ >= 0) {
            std::lock_guard guard(screen_.lock);
            screen_.present_wake_fd = -1;
        }
        stop_ = true;
        wake();
        if (thread_.joinable()) thread_.join();
        if (wake_fd_ >= 0) ::close(wake_fd_);
    }

    // Starts SDL, then the thread, and waits for it to open the window or give up.
    bool start() {
        // On the program's thread, while it is still the only one, as SDL expects.
        // The window's thread inherits this, and keeps it: see SigpipeBlocked.
        const SigpipeBlocked no_sigpipe;
        bool started_sdl = false;
        {
            const QuietStderr quiet;
            started_sdl = start_sdl();
        }
        if (!started_sdl) {
            close();
            return false;
        }
        // SDL keeps data for this thread (its error message) that only this thread can free.
        SDL_TLSCleanup();
        wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_fd_ >= 0) {
            std::lock_guard guard(screen_.lock);
            screen_.present_wake_fd = wake_fd_;
        }
        std::promise<bool> ready;
        std::future<bool> started = ready.get_future();
        try {
            thread_ = std::thread([this, promise = std::move(ready)]() mutable { run(promise); });
        } catch (const std::system_error&) {
            close();  // no thread, no window: the terminal then
            return false;
        }
        if (started.get()) return true;
        thread_.join();
        return false;
    }

  private:
    void run(std::promise<bool>& ready) {
        if (!open_quietly()) {
            close();
            ready.set_value(false);
            return;
        }
        // The window is there: the program can draw while the first frame is made ready.
        ready.set_value(true);
        watch_for_window_loss(window_);
        wait_for_first_frame();
        // Shown before the window's first events are read: none of them changes what it shows.
        if (!show_frame(nullptr)) {
            // The program holds the lock: show the window's surface as it is, black like the
            // framebuffer, rather than leave the window empty until the unlock.
            SDL_UpdateWindowSurface(window_);
        }
        settle();
        // Now the events that came with the window (mapped, exposed, focused).
        cycle();
        while (!stop_) {
            wait_for_work();
            cycle();
        }
        close();
    }

    // The program draws its first frame as soon as set_screen_mode returns, so a black one shown
    // first would only delay it. Without a frame in first_frame_wait_ms, the black screen shows.
    void wait_for_first_frame() {
        if (wake_fd_ < 0) return;
        pollfd fd{wake_fd_, POLLIN, 0};
        if (poll(&fd, 1, first_frame_wait_ms) > 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = read(wake_fd_, &count, sizeof count);
        }
    }

    // What the first frame need not wait for, done just after it: still well before a person
    // could notice.
    void settle() {
        // An arrow over the window, as a desktop program has; X's own default is a cross.
        cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        if (cursor_ != nullptr) SDL_SetCursor(cursor_);
        SDL_StartTextInput();
        // Woken by the program's unlock just before it goes to sleep itself: as a batch thread
        // this one waits for that instead of preempting it, which saves a switch per frame.
        // Not sooner: the start is a chain of replies, and at each a batch thread may have to
        // wait its turn on a busy machine.
        sched_param batch{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
    }

    void wake() {
        if (wake_fd_ < 0) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t wrote = write(wake_fd_, &one, sizeof one);
    }

    // Sleeps for a cycle: SDL offers no descriptor to wait on for its Wayland events.
    void wait_for_work() {
        timespec tick{0, cycle_ns};
        while (clock_nanosleep(CLOCK_MONOTONIC, 0, &tick, &tick) == EINTR) {
        }
    }

    // Opens the window with stderr silenced.
    bool open_quietly() {
        const QuietStderr quiet;
        return open();
    }

    bool start_sdl() {
        const char* driver_hint = video_driver_to_use();
        if (driver_hint == nullptr) return false;
        // SDL writes its warnings to stderr; the program prints nothing.
        SDL_LogSetOutputFunction(discard_log, nullptr);
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        if (driver_hint[0] != '\0') SDL_SetHint(SDL_HINT_VIDEODRIVER, driver_hint);
        sdl_started_ = SDL_Init(SDL_INIT_VIDEO) == 0;
        if (!sdl_started_) return false;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (invisible_driver(driver)) {
            const char* chosen = std::getenv("SDL_VIDEODRIVER");
            if (chosen == nullptr || driver == nullptr || std::strcmp(chosen, driver) != 0)
                return false;
            invisible_ = true;
        }
        // Wayland has no window framebuffer of SDL's own, so there the window surface is a
        // texture of SDL's renderer. Read by SDL when the window surface is first made.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, invisible_ ? "0" : "1");
        return true;
    }

    bool open() {
        const Screen& s = screen_;
        const int width = s.framebuffer.width;
        const int height = s.framebuffer.height;
        const std::string title = window_title_from_path(executable_path());
        window_ =
            SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                             SDL_WINDOWPOS_CENTERED_DISPLAY(0), width, height, SDL_WINDOW_SHOWN);
        if (window_ == nullptr) return false;
        window_id_ = SDL_GetWindowID(window_);
        SDL_RaiseWindow(window_);
        return SDL_GetWindowSurface(window_) != nullptr;
    }

    void close() {
        watch_for_window_loss(nullptr);  // from here on, errors about the window are our own doing
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (cursor_ != nullptr) SDL_FreeCursor(cursor_);
        cursor_ = nullptr;
        if (sdl_started_) SDL_Quit();
        sdl_started_ = false;
        // SDL keeps per-thread data (its error message) that it frees only when asked to, on
        // the thread it belongs to; this thread is about to end.
        SDL_TLSCleanup();
    }

    void cycle() {
        // One pump a cycle (SDL_PollEvent would pump once per event).
        SDL_PumpEvents();
        end_process_if_wayland_lost();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            handle(event);

        // The held table follows SDL's keyboard state while the window has the focus; at any
        // change of focus, and all the time without it, every key reads released.
        const bool focused = SDL_GetKeyboardFocus() == window_;
        const bool activation_changed = focused != focused_;
        focused_ = focused;
        std::array<bool, scancode_count> held{};
        if (focused && !activation_changed && !invisible_) {
            int count = 0;
            const Uint8* state = SDL_GetKeyboardState(&count);
            const int last = std::min(count - 1, last_mapped_usb_usage);
            for (int usage = 0; usage <= last; ++usage) {
                const int set1 = set1_from_usb_usage(usage);
                if (set1 != 0 && state[usage] != 0) held[static_cast<std::size_t>(set1)] = true;
            }
        }

        // Locked by the program: nothing is shown, and the keys wait here until the next try.
        // Right after a change of focus every key reads released; come back soon to read the
        // keys that are down from then on.
        show_frame(&held);
    }

    // Under the screen lock, hands the program the keys read and the held table (when given)
    // and takes the rows it completed; then presents what changed. False when the program held
    // the lock.
    bool show_frame(const std::array<bool, scancode_count>* held) {
        RowSpan copied;
        {
            auto guard = try_lock_for_backend(screen_);
            if (!guard.owns_lock()) return false;
            // Without a visible window the terminal's backend feeds the keys.
            if (held != nullptr && !invisible_) {
                while (pending_.count > 0)
                    push_key_code(screen_.keys, pop_key_code(pending_));
                screen_.held = *held;
            }
            copied = copy_rows(take_marked_rows(screen_));
        }
        if (repainted_) {
            SDL_UpdateWindowSurface(window_);
        } else if (!copied.empty()) {
            SDL_Rect rect{box_.offset_x + box_.visible_x, box_.offset_y + copied.first_row,
                          box_.visible_width, copied.last_row - copied.first_row + 1};
            SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
        } else if (exposed_) {
            SDL_UpdateWindowSurface(window_);
        }
        exposed_ = false;
        repainted_ = false;
        return true;
    }

    // Copies framebuffer rows to the window surface (call under the screen lock), 1:1 and
    // centred in it. Returns the rows copied. A window manager may force the window to another
    // size: a surface of a new size is painted whole (black around the picture) and
    // repainted_ set, so that the whole window is presented and nothing stale stays in it.
    RowSpan copy_rows(RowSpan rows) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);  // may be new after a resize
        if (surface == nullptr) return RowSpan{};
        const Image& fb = screen_.framebuffer;
        if (surface->w != surface_width_ || surface->h != surface_height_) {
            surface_width_ = surface->w;
            surface_height_ = surface->h;
            box_ = letterbox(surface->w, surface->h, fb.width, fb.height);
            if (!box_.fills_window)
                SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            rows = RowSpan{0, fb.height - 1};
            repainted_ = true;
        }
        rows.first_row = std::max(rows.first_row, box_.visible_y);
        rows.last_row = std::min(rows.last_row, box_.visible_y + box_.visible_height - 1);
        if (rows.empty() || box_.visible_width <= 0) return RowSpan{};
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return RowSpan{};
        const int src_pitch = fb.width * static_cast<int>(sizeof(Pixel));
        const Pixel* src =
            fb.pixels.data() +
            static_cast<std::size_t>(rows.first_row) * static_cast<std::size_t>(fb.width) +
            static_cast<std::size_t>(box_.visible_x);
        const int bytes_per_pixel = surface->format->BytesPerPixel;
        auto* dst = static_cast<Uint8*>(surface->pixels) +
                    static_cast<std::ptrdiff_t>(rows.first_row + box_.offset_y) * surface->pitch +
                    static_cast<std::ptrdiff_t>(box_.visible_x + box_.offset_x) * bytes_per_pixel;
        // The framebuffer is XRGB8888 as far as the window goes: the top byte is not shown.
        SDL_ConvertPixels(box_.visible_width, rows.last_row - rows.first_row + 1,
                          SDL_PIXELFORMAT_RGB888, src, src_pitch, surface->format->format, dst,
                          surface->pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return rows;
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_KEYDOWN:
                if (event.key.windowID == window_id_) {
                    push_key_code(pending_, code_for_key_press(key_press_of(event.key)));
                }
                break;
            case SDL_TEXTINPUT:
                push_key_code(pending_, code_for_text(event.text.text));
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    // The close button asks; the program decides. The window stays.
                    push_key_code(pending_, extended_code(extended::close_request));
                } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    exposed_ = true;
                } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // SDL makes a new surface, even when the size comes back to one painted
                    // before: paint it whole.
                    surface_width_ = -1;
                }
                break;
            default:
                break;  // SDL_QUIT included: closing is the program's business
        }
    }

    Screen& screen_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    bool sdl_started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
    Uint32 window_id_ = 0;
    bool focused_ = false;
    bool exposed_ = false;
    KeyQueue pending_;        // codes typed while the program held the lock, oldest first
    int wake_fd_ = -1;        // eventfd: the program completed a frame, or stop
    bool invisible_ = false;  // a driver that shows nothing (dummy, offscreen)
    int surface_width_ = -1;  // the size of the surface last painted
    int surface_height_ = -1;
    Letterbox box_;           // where the framebuffer sits in that surface
    bool repainted_ = false;  // the whole surface was painted: present all of it
};

}  // namespace

std::unique_ptr<Backend> start_sdl_backend(Screen& screen) {
    if (screen.framebuffer.width <= 0 || screen.framebuffer.height <= 0) return nullptr;
    if (video_driver_to_use() == nullptr) return nullptr;
    auto backend = std::make_unique<SdlWindowBackend>(screen);
    if (!backend->start()) return nullptr;
    return backend;
}

}  // namespace gfx
