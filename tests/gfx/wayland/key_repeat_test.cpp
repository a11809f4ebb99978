// Auto-repeat from the compositor's repeat_info: the timer's figures, and the timer itself
// counting repeats for the key held and no other.

#include "gfx/wayland/key_repeat.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>

#include "tests/support/eventually.h"

namespace {

struct TimingCase {
    std::int32_t rate;
    std::int32_t delay;
    int delay_ms;
    int interval_ms;  // 0: no repeat
};

TEST(RepeatTiming, FollowsTheCompositorsFiguresAndRefusesNonsense) {
    const TimingCase cases[] = {
        {25, 600, 600, 40},  // weston's and sway's defaults
        {33, 250, 250, 30},      {1000, 1, 1, 1},
        {1, 10000, 10000, 1000}, {30, 0, 1, 33},  // no delay still arms the timer
        {0, 600, 0, 0},                           // rate 0: keys do not repeat
        {-5, 600, 0, 0},         {1001, 600, 0, 0},
        {25, -1, 0, 0},          {25, 10001, 0, 0},
    };
    for (const TimingCase& c : cases) {
        const gfx::RepeatTiming t = gfx::repeat_timing(c.rate, c.delay);
        EXPECT_EQ(t.interval_ms, c.interval_ms) << c.rate << " " << c.delay;
        if (c.interval_ms > 0) {
            EXPECT_EQ(t.delay_ms, c.delay_ms) << c.rate << " " << c.delay;
        }
    }
}

bool readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeout_ms) == 1;
}

TEST(KeyRepeat, RepeatsTheKeyHeldUntilItIsReleased) {
    gfx::KeyRepeat repeat;
    ASSERT_GE(repeat.fd(), 0);
    repeat.set_timing(gfx::RepeatTiming{1, 1});
    repeat.start(30);
    ASSERT_TRUE(readable(repeat.fd(), 5000));
    EXPECT_GE(repeat.take_due(15), 1);
    EXPECT_EQ(repeat.key(), 30u);
    // Another key's release leaves it repeating; its own stops it.
    repeat.released(31);
    EXPECT_TRUE(repeat.running());
    ASSERT_TRUE(readable(repeat.fd(), 5000));
    repeat.released(30);
    EXPECT_FALSE(repeat.running());
    EXPECT_FALSE(readable(repeat.fd(), 20));
    EXPECT_EQ(repeat.take_due(15), 0);
}

TEST(KeyRepeat, HandsOutNoMoreRepeatsThanAskedAndNoneWithoutTiming) {
    gfx::KeyRepeat repeat;
    repeat.set_timing(gfx::RepeatTiming{1, 1});
    repeat.start(30);
    // Once the monotonic clock the timer counts by is past its fifth expiry (1 ms delay, 1 ms
    // apart, armed before `armed` was read), at least five have piled up while nobody read:
    // three come out when three are asked for.
    const auto armed = std::chrono::steady_clock::now();
    ASSERT_TRUE(test_support::eventually(
        [&] { return std::chrono::steady_clock::now() - armed >= std::chrono::milliseconds(5); },
        std::chrono::seconds(5)));
    EXPECT_EQ(repeat.take_due(3), 3);
    repeat.stop();
    repeat.set_timing(gfx::repeat_timing(0, 600));
    repeat.start(30);
    EXPECT_FALSE(repeat.running());
    EXPECT_FALSE(readable(repeat.fd(), 20));
}

}  // namespace
