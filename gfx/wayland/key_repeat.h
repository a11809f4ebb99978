#pragma once

// Auto-repeat, which Wayland leaves to the client: the compositor says how fast
// (wl_keyboard.repeat_info) and the client repeats the last key pressed while it is held. A
// timerfd the backend's thread sleeps on beside the connection.

#include <cstdint>
#include <string>

namespace gfx {

// The timer's delay and interval in milliseconds for the compositor's figures (rate in repeats
// a second, delay in ms), or interval 0 when keys do not repeat (rate 0, or figures out of
// range).
struct RepeatTiming {
    int delay_ms = 0;
    int interval_ms = 0;
};
RepeatTiming repeat_timing(std::int32_t rate, std::int32_t delay);

class KeyRepeat {
  public:
    KeyRepeat();
    ~KeyRepeat();
    KeyRepeat(const KeyRepeat&) = delete;
    KeyRepeat& operator=(const KeyRepeat&) = delete;

    int fd() const { return fd_; }
    void set_timing(RepeatTiming timing) { timing_ = timing; }

    // `key` pressed: it repeats from now on (after the delay) until stop(). Nothing when keys
    // do not repeat.
    void start(std::uint32_t key);
    // Any repeat ends (its key released, the keyboard gone elsewhere).
    void stop();
    // The key released: stops only if it is the one repeating.
    void released(std::uint32_t key);

    // Called when fd() is readable: how many repeats are due since the last call (each queues
    // one code), at most `most`.
    int take_due(int most);
    std::uint32_t key() const { return key_; }
    bool running() const { return running_; }

  private:
    int fd_ = -1;
    RepeatTiming timing_;
    std::uint32_t key_ = 0;
    bool running_ = false;
};

}  // namespace gfx
