// The in-memory backend: a real backend without a display. The program's outermost unlock
// presents each complete frame at once, on the program's own thread (there is no other), and
// keys put in by the caller are handed over as a window's would be.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "gfx/backend.h"
#include "gfx/memory/memory_screen.h"
#include "gfx/platforms/backend_starts.h"

namespace gfx {
namespace {

class MemoryBackend;
std::atomic<MemoryBackend*> running{nullptr};

class MemoryBackend final : public Backend {
  public:
    explicit MemoryBackend(ScreenLink& link) : link_(link) {
        shown_.width = link.width();
        shown_.height = link.height();
        shown_.pixels.resize(static_cast<std::size_t>(shown_.width) *
                             static_cast<std::size_t>(shown_.height));
        link_.set_wake(PresentWake{&MemoryBackend::present, this});
        present(this);  // the screen as opened: black
        running = this;
    }
    ~MemoryBackend() override {
        running = nullptr;
        link_.set_wake(PresentWake{});
    }
    MemoryBackend(const MemoryBackend&) = delete;
    MemoryBackend& operator=(const MemoryBackend&) = delete;

    // Keys put in while the program held the lock.
    void pump() override { link_.hand_over_keys(); }

    ScreenLink& link() { return link_; }
    const Image& shown() const { return shown_; }
    RowSpan take_presented() { return std::exchange(presented_, RowSpan{}); }

  private:
    static void present(void* context) {
        auto& self = *static_cast<MemoryBackend*>(context);
        self.link_.take_frame([&self](const Image& framebuffer, RowSpan rows) {
            if (rows.empty()) return;
            const auto width = static_cast<std::size_t>(framebuffer.width);
            const auto first = static_cast<std::size_t>(rows.first_row) * width;
            const auto count = static_cast<std::size_t>(rows.last_row - rows.first_row + 1) * width;
            std::memcpy(self.shown_.pixels.data() + first, framebuffer.pixels.data() + first,
                        count * sizeof(Pixel));
            self.presented_ = joined(self.presented_, rows);
        });
    }

    ScreenLink& link_;
    Image shown_;
    RowSpan presented_;
};

}  // namespace

std::unique_ptr<Backend> start_memory_backend(ScreenLink& link) {
    return std::make_unique<MemoryBackend>(link);
}

namespace memory {

void hold_key(int scancode, bool held) {
    if (MemoryBackend* backend = running.load()) {
        backend->link().hold_key(scancode, held);
        backend->link().hand_over_keys();
    }
}

void type_code(std::string_view code) {
    if (MemoryBackend* backend = running.load()) {
        backend->link().typed(code);
        backend->link().hand_over_keys();
    }
}

Image shown_picture() {
    MemoryBackend* backend = running.load();
    return backend != nullptr ? backend->shown() : Image{};
}

RowSpan take_presented_rows() {
    MemoryBackend* backend = running.load();
    return backend != nullptr ? backend->take_presented() : RowSpan{};
}

int lock_depth() {
    MemoryBackend* backend = running.load();
    return backend != nullptr ? backend->link().program_locks() : 0;
}

}  // namespace memory
}  // namespace gfx
