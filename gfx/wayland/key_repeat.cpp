#include "gfx/wayland/key_repeat.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace gfx {
namespace {

// Beyond this a repeat would be sooner than the facility's own cycle could matter, or slower
// than anyone would wait: such figures are the compositor's mistake, and end repeating.
constexpr std::int32_t max_rate = 1000;
constexpr std::int32_t max_delay_ms = 10'000;

itimerspec repeat_schedule(int delay_ms, int interval_ms) {
    const auto ts = [](int ms) {
        return timespec{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
    };
    return itimerspec{ts(interval_ms), ts(delay_ms)};
}

}  // namespace

RepeatTiming repeat_timing(std::int32_t rate, std::int32_t delay) {
    if (rate <= 0 || rate > max_rate || delay < 0 || delay > max_delay_ms) return {};
    // A zero delay would disarm the timer: the first repeat comes after at least 1 ms.
    return RepeatTiming{std::max(1, static_cast<int>(delay)), std::max(1, 1000 / rate)};
}

KeyRepeat::KeyRepeat() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {}

KeyRepeat::~KeyRepeat() {
    if (fd_ >= 0) ::close(fd_);
}

void KeyRepeat::start(std::uint32_t key) {
    stop();
    if (fd_ < 0 || timing_.interval_ms <= 0) return;
    const itimerspec schedule = repeat_schedule(timing_.delay_ms, timing_.interval_ms);
    if (timerfd_settime(fd_, 0, &schedule, nullptr) != 0) return;
    key_ = key;
    running_ = true;
}

void KeyRepeat::stop() {
    if (!running_) return;
    const itimerspec off{};
    timerfd_settime(fd_, 0, &off, nullptr);
    running_ = false;
    // A pending expiry of the stopped timer is cleared by settime; nothing left to read.
}

void KeyRepeat::released(std::uint32_t key) {
    if (running_ && key == key_) stop();
}

int KeyRepeat::take_due(int most) {
    std::uint64_t expirations = 0;
    if (fd_ < 0 || read(fd_, &expirations, sizeof expirations) != sizeof expirations) return 0;
    if (!running_) return 0;
    return static_cast<int>(
        std::min<std::uint64_t>(expirations, static_cast<std::uint64_t>(std::max(most, 0))));
}

}  // namespace gfx
