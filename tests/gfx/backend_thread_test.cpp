// A backend's thread: its start waits for the body's word, a body that cannot open is joined at
// once, wakes reach it from other threads, and a stop ends and joins it.

#include "gfx/os/backend_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(BackendThread, StartsWhenTheBodySaysItIsReady) {
    gfx::BackendThread thread;
    std::atomic<int> wakes{0};
    ASSERT_TRUE(thread.start([&wakes](gfx::BackendThread& self) {
        self.ready(true);
        while (!self.stopping()) {
            if (self.wait(-1) && !self.stopping()) ++wakes;
        }
    }));
    EXPECT_TRUE(thread.started());
    thread.wake();
    // The wake reaches the thread, however long the machine takes to run it.
    while (wakes.load() == 0)
        std::this_thread::yield();
    thread.stop();
    EXPECT_FALSE(thread.started());
    EXPECT_EQ(wakes.load(), 1);
}

TEST(BackendThread, ABodyThatCannotOpenIsJoinedAtOnce) {
    gfx::BackendThread thread;
    EXPECT_FALSE(thread.start([](gfx::BackendThread& self) { self.ready(false); }));
    EXPECT_FALSE(thread.started());
}

TEST(BackendThread, ABodyThatEndsWithoutAWordCountsAsNotReady) {
    gfx::BackendThread thread;
    EXPECT_FALSE(thread.start([](gfx::BackendThread&) {}));
    EXPECT_FALSE(thread.started());
}

}  // namespace
