// The messages between the program and a window's process, over a SOCK_SEQPACKET pair as the
// two use it: a message arrives whole, a packet that is no message is refused, and the last
// message of a peer that ended is read before its end, however it ended.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/window_process/window_messages.h"

namespace {

using gfx::WindowMessage;

// A connected pair, closed at the end of the test (either end may be closed before).
struct Pair {
    std::array<int, 2> ends{-1, -1};
    Pair() { socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()); }
    ~Pair() {
        for (const int end : ends)
            if (end >= 0) close(end);
    }
    void close_end(std::size_t i) {
        close(ends[i]);
        ends[i] = -1;
    }
};

WindowMessage lost_display() {
    WindowMessage message;
    message.kind = WindowMessage::Kind::lost;
    return message;
}

TEST(WindowMessages, AKeysMessageArrivesAsItWasSent) {
    Pair pair;
    ASSERT_GE(pair.ends[0], 0);
    WindowMessage sent;
    sent.kind = WindowMessage::Kind::keys;
    sent.code_count = 2;
    sent.code_lengths = {};
    sent.code_lengths[0] = 1;
    sent.code_lengths[1] = 2;
    sent.codes[0] = {'\x1b', 0};
    sent.codes[1] = {'\0', 'K'};
    sent.held[0x4B] = 1;
    ASSERT_TRUE(gfx::send_message(pair.ends[1], sent));
    WindowMessage got;
    ASSERT_TRUE(gfx::receive_message(pair.ends[0], got));
    EXPECT_EQ(got.kind, WindowMessage::Kind::keys);
    EXPECT_EQ(got.code_count, 2);
    EXPECT_EQ(got.codes[0][0], '\x1b');
    EXPECT_EQ(got.codes[1][1], 'K');
    EXPECT_EQ(got.held[0x4B], 1);
    EXPECT_EQ(got.held[0x4D], 0);
}

// A peer that ends with messages of ours unread resets the connection, and the kernel reports
// that once, ahead of what the peer sent before it ended: a window's process whose last word
// was a lost display, sent while a frame of the program's waited unread.
TEST(WindowMessages, TheLastWordOfAPeerThatEndedIsReadBeforeItsEnd) {
    for (const bool ours_unread : {false, true}) {
        SCOPED_TRACE(ours_unread ? "a message of ours left unread" : "nothing of ours unread");
        Pair pair;
        ASSERT_GE(pair.ends[0], 0);
        WindowMessage frame;
        frame.kind = WindowMessage::Kind::frame;
        if (ours_unread) {
            ASSERT_TRUE(gfx::send_message(pair.ends[0], frame));
        }
        ASSERT_TRUE(gfx::send_message(pair.ends[1], lost_display()));
        pair.close_end(1);
        WindowMessage got;
        ASSERT_TRUE(gfx::receive_message(pair.ends[0], got)) << "its last word was not read";
        EXPECT_EQ(got.kind, WindowMessage::Kind::lost);
        EXPECT_FALSE(gfx::receive_message(pair.ends[0], got)) << "and then its end";
    }
}

// Packets that are not a message from our own other process: each is refused, not read into
// the fields they would overrun.
TEST(WindowMessages, APacketThatIsNoMessageIsRefused) {
    struct Case {
        const char* name;
        std::vector<unsigned char> packet;
    };
    std::vector<unsigned char> whole(sizeof(WindowMessage), 0);
    const auto with = [&](std::size_t offset, unsigned char value) {
        std::vector<unsigned char> packet = whole;
        packet[offset] = value;
        return packet;
    };
    const std::size_t kind_at = offsetof(WindowMessage, kind);
    const std::size_t count_at = offsetof(WindowMessage, code_count);
    const std::size_t lengths_at = offsetof(WindowMessage, code_lengths);
    std::vector<unsigned char> longer = whole;
    longer.push_back(0);
    std::vector<unsigned char> overlong_code = with(count_at, 1);
    overlong_code[lengths_at] = 3;  // a code is two bytes at most
    const std::vector<Case> cases = {
        {"shorter", std::vector<unsigned char>(whole.begin(), whole.end() - 1)},
        {"longer", longer},
        {"empty", {}},
        {"unknown kind", with(kind_at, 200)},
        {"more codes than there is room for",
         with(count_at, static_cast<unsigned char>(WindowMessage{}.codes.size() + 1))},
        {"a code longer than a code is", overlong_code},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair;
        ASSERT_GE(pair.ends[0], 0);
        ASSERT_EQ(send(pair.ends[1], c.packet.data(), c.packet.size(), 0),
                  static_cast<ssize_t>(c.packet.size()));
        WindowMessage got;
        EXPECT_FALSE(gfx::receive_message(pair.ends[0], got));
    }
}

}  // namespace
