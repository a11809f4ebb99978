#pragma once

// One file descriptor held back for a library that must be able to take one at a moment it
// does not choose. libwayland receives the descriptors a compositor sends (a keymap) with the
// messages that carry them: with none free, the message comes cut, and the connection is
// broken for good. Held from the start, and given up just before each read, the spare keeps
// one free whatever else the process has opened since (servers keep one the same way for an
// accept() at the descriptor limit).

namespace gfx {

class SpareDescriptor {
  public:
    SpareDescriptor() = default;
    ~SpareDescriptor() { release(); }
    SpareDescriptor(const SpareDescriptor&) = delete;
    SpareDescriptor& operator=(const SpareDescriptor&) = delete;

    // Takes one (again); false when the process has none left.
    bool hold();
    // Gives it up, for the read that may need it.
    void release();
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace gfx
