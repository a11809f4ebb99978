// A backend's thread: its start waits for the body's word, a body that cannot open is joined at
// once, wakes reach it from other threads, and a stop ends and joins it.

#include "gfx/os/backend_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <new>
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

TEST(BackendThread, ABodyThatCannotHaveItsMemoryIsNotReadyAndEndsNothingElse) {
    gfx::BackendThread thread;
    EXPECT_FALSE(thread.start([](gfx::BackendThread&) { throw std::bad_alloc(); }));
    EXPECT_FALSE(thread.started());
}

// A thread held in a call that does not see the stop (a display that stopped answering): the
// stop says so instead of waiting, and the thread, once freed, is joined.
TEST(BackendThread, AStopWithinSaysWhetherTheThreadEnded) {
    gfx::BackendThread thread;
    std::promise<void> freed;
    std::shared_future<void> free = freed.get_future().share();
    ASSERT_TRUE(thread.start([free](gfx::BackendThread& self) {
        self.ready(true);
        free.wait();
    }));
    EXPECT_FALSE(thread.stop_within(0));
    freed.set_value();
    EXPECT_TRUE(thread.stop_within(60'000));
    thread.stop();
    EXPECT_FALSE(thread.started());
}

// Nothing to wait for (a body that could not open was joined in start): a stop within any
// time returns at once. A wait here would hold the test until its own time limit.
TEST(BackendThread, AStopWithinOfAThreadAlreadyJoinedReturnsAtOnce) {
    gfx::BackendThread thread;
    ASSERT_FALSE(thread.start([](gfx::BackendThread& self) { self.ready(false); }));
    EXPECT_TRUE(thread.stop_within(24 * 60 * 60 * 1000));
}

}  // namespace
