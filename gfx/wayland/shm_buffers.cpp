#include "gfx/wayland/shm_buffers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "gfx/wayland/shared_memory.h"
#include "gfx/wayland/wayland_library.h"

namespace gfx {
namespace {

// Whether one more descriptor can be opened right now (another thread may take it first: the
// program opening a file in that instant).
bool descriptor_free(int fd) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    ::close(copy);
    return true;
}

}  // namespace

ShmBuffers::~ShmBuffers() {
    for (std::size_t slot = 0; slot < max_buffers; ++slot)
        destroy(slot);
}

int ShmBuffers::free_buffer(int width, int height, RowSpan picture_rows) {
    for (std::size_t slot = 0; slot < max_buffers; ++slot) {
        const ShmBuffer& b = buffers_[slot];
        if (b.buffer != nullptr && !b.busy && !b.retired && b.width == width && b.height == height)
            return static_cast<int>(slot);
    }
    for (std::size_t slot = 0; slot < max_buffers; ++slot) {
        if (buffers_[slot].buffer != nullptr) continue;
        if (!make(slot, width, height)) return -1;
        lacking_[slot] = picture_rows;
        return static_cast<int>(slot);
    }
    return -1;
}

void ShmBuffers::keep_only(int width, int height) {
    for (std::size_t slot = 0; slot < max_buffers; ++slot) {
        ShmBuffer& b = buffers_[slot];
        if (b.buffer == nullptr || (b.width == width && b.height == height)) continue;
        if (b.busy)
            b.retired = true;
        else
            destroy(slot);
    }
}

bool ShmBuffers::make(std::size_t slot, int width, int height) {
    // Sizes come from the compositor's configure: bounded before any arithmetic, so the byte
    // count below fits an int32 stride and size_t.
    if (width <= 0 || height <= 0 || width > max_image_side || height > max_image_side)
        return false;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    if (bytes > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
    const int fd = make_shared_memory(bytes);
    if (fd < 0) return false;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // libwayland sends the pool's descriptor through a copy of it, and a copy it cannot make
    // breaks the connection for good: without a descriptor to spare, no buffer this time.
    if (memory == MAP_FAILED || !descriptor_free(fd)) {
        if (memory != MAP_FAILED) munmap(memory, bytes);
        ::close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(bytes));
    ::close(fd);
    // No pool when libwayland had no memory for the request (the connection is broken then).
    if (pool == nullptr) {
        munmap(memory, bytes);
        return false;
    }
    wl_buffer* buffer = wl_shm_pool_create_buffer(
        pool, 0, width, height, static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory; the pool object itself is not needed any more.
    wl_shm_pool_destroy(pool);
    if (buffer == nullptr) {
        munmap(memory, bytes);
        return false;
    }
    ShmBuffer& b = buffers_[slot];
    b = ShmBuffer{};
    b.buffer = buffer;
    b.pixels = static_cast<std::uint32_t*>(memory);
    b.bytes = bytes;
    b.width = width;
    b.height = height;
    b.owner = this;
    static const wl_buffer_listener listener{on_release};
    wl_buffer_add_listener(buffer, &listener, &b);
    return true;
}

void ShmBuffers::destroy(std::size_t slot) {
    ShmBuffer& b = buffers_[slot];
    if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
    if (b.pixels != nullptr) munmap(b.pixels, b.bytes);
    b = ShmBuffer{};
    lacking_[slot] = RowSpan{};
}

std::size_t ShmBuffers::slot_of(const ShmBuffer& buffer) const {
    return static_cast<std::size_t>(&buffer - buffers_.data());
}

void ShmBuffers::on_release(void* data, wl_buffer*) {
    auto& b = *static_cast<ShmBuffer*>(data);
    b.busy = false;
    if (b.retired) b.owner->destroy(b.owner->slot_of(b));
}

}  // namespace gfx
