#include "gfx/facility.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

#include "gfx/backend.h"
#include "gfx/bmp/bmp_file.h"
#include "gfx/os/sleep.h"
#include "gfx/os/standard_fds.h"
#include "gfx/screen.h"
#include "gfx/screen_link.h"

namespace gfx {
namespace {

// A backend and the link it meets the program through.
struct Running {
    std::unique_ptr<ScreenLink> link;
    std::unique_ptr<Backend> backend;
};

// The one screen of the process. At exit its backends go first (the destructor closes it while
// the screen they feed still exists): the window is removed and the terminal gets its modes
// back without the program having to ask.
struct Facility;
void close(Facility& f);

struct Facility {
    Screen screen;
    // What shows the screen (a window), when something does.
    Running shown;
    // The terminal's keys, whenever no window delivers them: while a window is being opened,
    // beside a window nobody can type into, and without a window.
    Running keys;
    // The window has had the keys since the terminal stopped.
    bool keys_in_window = false;

    Facility() = default;
    ~Facility() { close(*this); }
    Facility(const Facility&) = delete;
    Facility& operator=(const Facility&) = delete;
};

Facility& facility() {
    static Facility instance;
    return instance;
}

// The backends running now, for a display lost on another thread, which must not touch the
// facility's members while the program's thread may be changing them.
std::array<std::atomic<Backend*>, 2> running_backends{};

[[noreturn]] void lose_display() {
    for (std::atomic<Backend*>& running : running_backends) {
        if (Backend* backend = running.load()) backend->give_back();
    }
    std::_Exit(display_lost_exit_status);
}

bool has_screen(const Screen& shared) {
    return shared.framebuffer.width > 0;
}

bool mode_supported(int width, int height, int depth, int pages, int flags, int refresh) {
    // One windowed 32-bit page is all a software framebuffer in a window can honestly offer.
    return width > 0 && height > 0 && width <= max_image_side && height <= max_image_side &&
           depth == 32 && (pages == 0 || pages == 1) && flags == 0 && refresh >= 0;
}

// A backend's thread may report a lost display at any moment, which gives back what every
// registered backend changed: one is registered only while it runs, never once it is going.
void stop(Running& running, std::atomic<Backend*>& registered) {
    if (running.link) running.link->set_wake(PresentWake{});  // the program wakes it no more
    registered = nullptr;
    running.backend.reset();
    running.link.reset();
}

void run(Running& running, std::atomic<Backend*>& registered, Running started) {
    running = std::move(started);
    registered = running.backend.get();
}

void drop_screen(Screen& screen) {
    std::lock_guard guard(screen.lock);
    screen.framebuffer = Image{};
    screen.marked = RowSpan{};
}

void close(Facility& f) {
    f.keys_in_window = false;
    stop(f.keys, running_backends[1]);
    stop(f.shown, running_backends[0]);
    drop_screen(f.screen);
    std::lock_guard guard(f.screen.lock);
    f.screen.held = {};
    f.screen.keys = KeyQueue{};
}

// The entry UNICORN_GFX_BACKEND names, or nullptr (unset, empty, or no backend of this build).
const BackendEntry* named_entry() {
    const char* name = std::getenv(backend_variable);
    if (name == nullptr) return nullptr;
    for (const BackendEntry& entry : backend_table()) {
        if (std::strcmp(entry.name, name) == 0) return &entry;
    }
    return nullptr;
}

// Whether `entry` is one to try: every entry but those tried only when named, or the named one
// alone.
bool tried(const BackendEntry& entry, const BackendEntry* named) {
    return named != nullptr ? &entry == named : !entry.only_when_named;
}

// The first backend of the table that starts, among those that show a screen (`to_show`) or
// read keys alone; only `named` when given.
Running start_first(Screen& screen, bool to_show, const BackendEntry* named) {
    for (const BackendEntry& entry : backend_table()) {
        if (to_show ? !entry.shows_screen : !entry.keys_alone) continue;
        if (!tried(entry, named)) continue;
        // A backend that could not have the memory it needs is one that cannot be had here. The
        // terminal's reader throws nothing and has its room even when the heap has none.
        try {
            Running running;
            running.link.reset(new (std::nothrow) ScreenLink(screen, lose_display));
            if (!running.link) continue;
            running.backend = entry.start(*running.link);
            if (running.backend) return running;
        } catch (const std::exception&) {
        }
    }
    return {};
}

// What reads the keys without a screen: the named backend if it can, else the default.
const BackendEntry* keys_entry(const BackendEntry* named) {
    return named != nullptr && named->keys_alone ? named : nullptr;
}

// Whether a window to be tried may keep the program waiting for its display's answer.
bool may_wait_for_a_display(const BackendEntry* named) {
    for (const BackendEntry& entry : backend_table()) {
        if (entry.shows_screen && entry.waits_for_display && tried(entry, named)) return true;
    }
    return false;
}

bool window_has_the_keys(const Facility& f) {
    return f.shown.backend && f.shown.backend->delivers_keys() && f.shown.backend->answering();
}

// The terminal stops, and the keys it holds are let go (it would never let them go now); those
// the window has reported meanwhile stay held.
void hand_keys_to_window(Facility& f) {
    if (f.keys.link) f.keys.link->set_wake(PresentWake{});
    // Kept past its backend, which uses it until it has stopped.
    std::unique_ptr<ScreenLink> terminal = std::move(f.keys.link);
    stop(f.keys, running_backends[1]);
    f.keys_in_window = true;
    if (!terminal) return;
    std::lock_guard guard(f.screen.lock);
    for (std::size_t i = 0; i < f.screen.held.size(); ++i)
        if (terminal->held()[i]) f.screen.held[i] = false;
}

// A window that can no longer read its keys (memory ran out, or its keymap could not be had)
// leaves them to the terminal again, which needs none of the heap; nothing it held stays held.
void take_keys_back_from_window(Facility& f) {
    f.keys_in_window = false;
    {
        std::lock_guard guard(f.screen.lock);
        f.screen.held = {};
    }
    run(f.keys, running_backends[1], start_first(f.screen, false, keys_entry(named_entry())));
}

// Outside the screen lock: a backend without a thread publishes its keys the way its thread
// would, by trying the lock.
void pump_keys(Facility& f) {
    if (f.keys.backend && window_has_the_keys(f))
        hand_keys_to_window(f);
    else if (f.keys_in_window && !window_has_the_keys(f))
        take_keys_back_from_window(f);
    if (f.keys.backend)
        f.keys.backend->pump();
    else if (f.shown.backend)
        f.shown.backend->pump();
}

}  // namespace

bool set_screen_mode(int width, int height, int depth, int pages, int flags, int refresh) {
    reopen_closed_standard_fds();
    Facility& f = facility();
    close(f);
    const BackendEntry* named = named_entry();
    const BackendEntry* keys_named = keys_entry(named);
    if (mode_supported(width, height, depth, pages, flags, refresh)) {
        // A display may take its time to answer, or never answer at all (each window gives up
        // after answer_patience_ms): meanwhile the keys come from the terminal, as without a
        // window, so that nothing typed there is echoed and Escape counts. Started before the
        // screen exists, as a backend that shows none.
        if (may_wait_for_a_display(named))
            run(f.keys, running_backends[1], start_first(f.screen, false, keys_named));
        bool framebuffer = false;
        if (auto made = make_image(width, height, screen_black)) {
            std::lock_guard guard(f.screen.lock);
            f.screen.framebuffer = std::move(*made);
            mark_rows(f.screen, RowSpan{0, height - 1});
            framebuffer = true;
        }
        // Without memory for the framebuffer there is no screen, and the terminal's keys.
        if (framebuffer) run(f.shown, running_backends[0], start_first(f.screen, true, named));
        if (f.shown.backend) {
            // The window has the keys once its display has answered; until then, and beside a
            // window nobody can type into, the terminal has them.
            if (window_has_the_keys(f))
                hand_keys_to_window(f);
            else if (!f.keys.backend)
                run(f.keys, running_backends[1], start_first(f.screen, false, keys_named));
            return true;
        }
        // No window after all: no screen, and the keys typed meanwhile stay queued.
        drop_screen(f.screen);
    }
    if (!f.keys.backend) run(f.keys, running_backends[1], start_first(f.screen, false, keys_named));
    return false;
}

void close_screen() {
    close(facility());
}

std::unique_ptr<Image> create_image(int width, int height) {
    Screen& shared = facility().screen;
    {
        std::lock_guard guard(shared.lock);
        if (!has_screen(shared)) return nullptr;
    }
    return make_image(width, height);
}

LoadResult load_bitmap(const char* file_name, Image* image) {
    Screen& shared = facility().screen;
    {
        std::lock_guard guard(shared.lock);
        if (!has_screen(shared)) return LoadResult::no_screen;
    }
    // A file whose pixels there is no memory to read cannot be read now.
    try {
        return load_bmp_file(file_name, image);
    } catch (const std::bad_alloc&) {
        return LoadResult::cannot_open;
    }
}

void put_image(ScreenTarget, int x, int y, const Image* image, PutMode mode) {
    Screen& shared = facility().screen;
    if (image == nullptr) return;
    lock(shared);
    RowSpan touched;
    if (has_screen(shared)) touched = blit(shared.framebuffer, x, y, *image, mode);
    unlock(shared, touched);
}

void lock_screen() {
    lock(facility().screen);
}

void unlock_screen(int first_row, int last_row) {
    Screen& shared = facility().screen;
    // Negative rows stand for the screen's edges; the span is then clamped to the screen.
    const int last_screen_row = std::numeric_limits<int>::max();
    unlock(shared,
           RowSpan{first_row < 0 ? 0 : first_row, last_row < 0 ? last_screen_row : last_row});
}

int is_key_down(int scancode) {
    if (scancode < 0 || scancode >= scancode_count) return 0;
    pump_keys(facility());
    Screen& shared = facility().screen;
    std::lock_guard guard(shared.lock);
    return shared.held[static_cast<std::size_t>(scancode)] ? -1 : 0;
}

std::string read_key() {
    pump_keys(facility());
    Screen& shared = facility().screen;
    std::lock_guard guard(shared.lock);
    return pop_key_code(shared.keys);
}

void sleep_ms(int milliseconds) {
    if (milliseconds > 0) sleep_for_ms(milliseconds);
}

}  // namespace gfx
