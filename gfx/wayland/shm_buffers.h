#pragma once

// The window's pixels: wl_shm buffers in shared memory (shared_memory.h), XRGB8888 (the
// framebuffer's own layout, its top byte unseen). A buffer the compositor was given is written
// again only once it has released it; a frame goes into one that is free, and a new one is made
// when none is.

#include <array>
#include <cstddef>
#include <cstdint>

#include "gfx/blit.h"
#include "gfx/image.h"

struct wl_buffer;
struct wl_shm;

namespace gfx {

struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;  // width * height, mapped
    std::size_t bytes = 0;
    int width = 0;
    int height = 0;
    bool busy = false;     // given to the compositor and not released yet
    bool retired = false;  // of a size no longer wanted: destroyed once released
    class ShmBuffers* owner = nullptr;
};

class ShmBuffers {
  public:
    static constexpr std::size_t max_buffers = 4;

    explicit ShmBuffers(wl_shm* shm) : shm_(shm) {}
    ~ShmBuffers();
    ShmBuffers(const ShmBuffers&) = delete;
    ShmBuffers& operator=(const ShmBuffers&) = delete;

    // The index of a buffer of this size the compositor does not hold, made black if need be
    // (it then lacks `picture_rows`); -1 when none is free and no more can be made.
    int free_buffer(int width, int height, RowSpan picture_rows);
    ShmBuffer& at(int index) { return buffers_[static_cast<std::size_t>(index)]; }

    // Buffers of any other size go: now if free, else once released.
    void keep_only(int width, int height);

    // The rows of the picture each slot lacks (see rows_to_copy), by slot.
    std::array<RowSpan, max_buffers>& lacking() { return lacking_; }

    // Marks the buffer given to the compositor.
    void attached(int index) { at(index).busy = true; }

  private:
    bool make(std::size_t slot, int width, int height);
    void destroy(std::size_t slot);
    static void on_release(void* data, wl_buffer* buffer);
    std::size_t slot_of(const ShmBuffer& buffer) const;

    wl_shm* shm_;
    std::array<ShmBuffer, max_buffers> buffers_{};
    std::array<RowSpan, max_buffers> lacking_{};
};

}  // namespace gfx
