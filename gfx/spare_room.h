#pragma once

// Room for one object kept aside in static storage, for when the heap has none. The terminal's
// key reader is the way out whatever else runs short, memory included: the objects it is made of
// take their room here when the heap cannot give it. A class uses it as its own allocator:
//
//     static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
//         return spare.allocate(size);
//     }
//     static void operator delete(void* p) noexcept { spare.release(p); }
//
// and is made with `new (std::nothrow)`, which then fails only when the heap has no room and the
// spare room is taken.

#include <atomic>
#include <cstddef>
#include <cstdlib>

namespace gfx {

template <typename T>
class SpareRoom {
  public:
    // The heap through malloc: the C++ runtime's nothrow new throws and catches inside, which
    // ends the process where the runtime had no room for an exception either.
    void* allocate(std::size_t size) noexcept {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (void* block = std::malloc(size)) return block;
        bool expected = false;
        if (size > sizeof(room_) || !taken_.compare_exchange_strong(expected, true)) return nullptr;
        return room_;
    }

    void release(void* block) noexcept {
        if (block == room_)
            taken_ = false;
        else
            std::free(block);
    }

  private:
    alignas(T) unsigned char room_[sizeof(T)];
    std::atomic<bool> taken_{false};
};

}  // namespace gfx
