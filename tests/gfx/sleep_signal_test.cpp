// A sleep interrupted by signals again and again still lasts as long as it was asked to.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <chrono>

#include "gfx/facility.h"

namespace {

void ignore_alarm(int) {}

TEST(SleepMs, ASignalDoesNotCutTheSleepShort) {
    struct sigaction action {};
    action.sa_handler = ignore_alarm;  // no SA_RESTART: the sleep sees EINTR
    sigemptyset(&action.sa_mask);
    struct sigaction old {};
    sigaction(SIGALRM, &action, &old);
    itimerval timer{};
    timer.it_value.tv_usec = 5000;
    timer.it_interval.tv_usec = 5000;  // many interruptions, not one
    setitimer(ITIMER_REAL, &timer, nullptr);
    const auto start = std::chrono::steady_clock::now();
    gfx::sleep_ms(60);
    const auto slept = std::chrono::steady_clock::now() - start;
    timer = itimerval{};
    setitimer(ITIMER_REAL, &timer, nullptr);
    sigaction(SIGALRM, &old, nullptr);
    EXPECT_GE(slept, std::chrono::milliseconds(60));
}

}  // namespace
