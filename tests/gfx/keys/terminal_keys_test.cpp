// The terminal's byte sequences, as a terminal sends them for each key, and the codes and held
// scancodes they stand for: whole, split across reads, and with the lone Escape told apart by
// time or by the end of input.

#include "gfx/keys/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace {

using gfx::TerminalKey;
using Keys = std::vector<TerminalKey>;

// Extended codes start with this byte, as in the key-press codes.
const std::string ext = "\xFF";
// Each TerminalKey pairs the code bound for the key queue with the scancode held for it. For these
// keys the code's second byte equals the scancode: up is 0xFF then 'H', and 'H' is 72.
const TerminalKey up{ext + "H", 72}, down{ext + "P", 80}, left{ext + "K", 75}, right{ext + "M", 77},
    home{ext + "G", 71}, end{ext + "O", 79}, page_up{ext + "I", 73}, page_down{ext + "Q", 81},
    insert{ext + "R", 82}, del{ext + "S", 83}, escape{"\x1b", 1}, enter{"\r", 28},
    backspace{"\b", 14}, tab{"\t", 15};
// Builds key Fn for n from 1 to 12, the only range the tables cover. Codes and scancodes match
// through F10 (59 to 68) and part at F11 and F12, whose code bytes are 133 and 134 while their
// scancodes are 87 and 88.
TerminalKey f(int n) {
    static const int codes[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
    static const int scancodes[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88};
    return {std::string{'\xFF', static_cast<char>(codes[n - 1])}, scancodes[n - 1]};
}
// A one-byte character code with the scancode its key is expected to hold, e.g. ch('x', 45).
TerminalKey ch(char c, int scancode) {
    return {std::string(1, c), scancode};
}

// The parser's calls, each call's keys added to `keys`.
void feed(gfx::TerminalKeyParser& parser, std::span<const unsigned char> bytes, std::int64_t now,
          Keys& keys) {
    // Each call gets a fresh list whose keys are appended to the vector, so keys from many calls
    // build up in order without any one list having to hold them all.
    gfx::TerminalKeys got;
    gfx::feed_terminal_bytes(parser, bytes, now, got);
    keys.insert(keys.end(), got.begin(), got.end());
}
// Passes the current time, so a lone Escape whose time is up is emitted without waiting for more
// bytes.
void expire(gfx::TerminalKeyParser& parser, std::int64_t now, Keys& keys) {
    gfx::TerminalKeys got;
    gfx::expire_terminal_input(parser, now, got);
    keys.insert(keys.end(), got.begin(), got.end());
}
// End of input: whatever is held is turned into keys, so "\x1b" gives Escape and "\x1b[" gives '['
// with scancode 26.
void finish(gfx::TerminalKeyParser& parser, Keys& keys) {
    gfx::TerminalKeys got;
    gfx::finish_terminal_input(parser, got);
    keys.insert(keys.end(), got.begin(), got.end());
}

// Renders each key as its code bytes in decimal, then its scancode, e.g. up becomes "[255 72 sc
// 72] ". An empty list becomes "(none)", so a missing key shows plainly in a failed comparison.
std::string describe(const Keys& keys) {
    std::string out;
    for (const TerminalKey& k : keys) {
        out += "[";
        // The cast keeps 0xFF printing as 255 where char is signed.
        for (const char b : k.code)
            out += std::to_string(static_cast<unsigned char>(b)) + " ";
        out += "sc " + std::to_string(k.scancode) + "] ";
    }
    return out.empty() ? "(none)" : out;
}

// One read at time 0, then finish, so a trailing Escape is settled by the end of input rather than
// by time.
Keys parse(const std::string& bytes) {
    gfx::TerminalKeyParser parser;
    Keys keys;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    feed(parser, std::span(data, bytes.size()), 0, keys);
    finish(parser, keys);
    return keys;
}

// One read per byte, 1 ms apart: well inside the lone-Escape time.
Keys parse_byte_by_byte(const std::string& bytes) {
    // Time starts at 1000, so every moment the loop passes is well clear of 0.
    gfx::TerminalKeyParser parser;
    Keys keys;
    std::int64_t now = 1000;
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        feed(parser, std::span(&byte, 1), now, keys);
        // Expiring after every byte checks that a sequence split across reads is not cut off just
        // because a read ended.
        expire(parser, ++now, keys);
    }
    finish(parser, keys);
    return keys;
}

// One row: the bytes a terminal sends and the keys they must become, in order.
struct SequenceCase {
    const char* name;
    std::string bytes;
    Keys keys;
};

class TerminalSequences : public ::testing::TestWithParam<SequenceCase> {};

// The same bytes must give the same keys whether they come whole or one byte per read.
TEST_P(TerminalSequences, BecomeTheirKeysWholeOrSplitAcrossReads) {
    const SequenceCase& c = GetParam();
    EXPECT_EQ(describe(parse(c.bytes)), describe(c.keys)) << c.name << ", in one read";
    EXPECT_EQ(describe(parse_byte_by_byte(c.bytes)), describe(c.keys))
        << c.name << ", one byte per read";
}

// The rows pin these rules. Modifier parameters are dropped, so "\x1b[1;5A" is plain up. Keypad 5
// gives no code but scancode 76. Unknown sequences vanish whole, and so does an overlong one,
// leaving the following 'q'. A control byte cuts a sequence short and counts as its own key.
// Escape before a letter yields just the letter. CR and LF both give Enter, and DEL and BS both
// give Backspace. A Latin-1 character from UTF-8 has scancode 0.
INSTANTIATE_TEST_SUITE_P(
    , TerminalSequences,
    ::testing::Values(
        SequenceCase{"csi_arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {up, down, left, right}},
        SequenceCase{"ss3_arrows", "\x1bOA\x1bOB\x1bOD\x1bOC", {up, down, left, right}},
        SequenceCase{"ctrl_arrow", "\x1b[1;5A", {up}},
        SequenceCase{"shift_alt_arrow", "\x1b[1;4D", {left}},
        SequenceCase{"home_end", "\x1b[H\x1b[F\x1bOH\x1bOF", {home, end, home, end}},
        SequenceCase{"tilde_keys",
                     "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~",
                     {home, insert, del, end, page_up, page_down, home, end}},
        SequenceCase{"ctrl_delete", "\x1b[3;5~", {del}},
        SequenceCase{"f1_to_f4_ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {f(1), f(2), f(3), f(4)}},
        SequenceCase{"f1_csi_with_modifier", "\x1b[1;2P", {f(1)}},
        SequenceCase{"f_keys_tilde",
                     "\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
                     {f(1), f(5), f(6), f(10), f(11), f(12)}},
        SequenceCase{"linux_console_f_keys", "\x1b[[A\x1b[[E", {f(1), f(5)}},
        SequenceCase{"keypad_5", "\x1b[E", {{"", 76}}},
        SequenceCase{
            "keypad_application_digits", "\x1bOx\x1bOp\x1bOM", {ch('8', 72), ch('0', 82), enter}},
        SequenceCase{"shift_tab", "\x1b[Z", {tab}},
        SequenceCase{
            "unknown_sequences_are_dropped", "\x1b[99~\x1b[?1;2c\x1b[200~x", {ch('x', 45)}},
        SequenceCase{"overlong_sequence_is_skipped_whole",
                     "\x1b[1;2;3;4;5;6;7;8;9;10;11A"
                     "q",
                     {ch('q', 16)}},
        SequenceCase{"lone_escape_at_end", "\x1b", {escape}},
        SequenceCase{"escape_escape", "\x1b\x1b", {escape, escape}},
        SequenceCase{"escape_then_arrow", "\x1b\x1b[A", {escape, up}},
        SequenceCase{"alt_letter_is_the_letter", "\x1bx", {ch('x', 45)}},
        SequenceCase{"alt_bracket_at_end", "\x1b[", {ch('[', 26)}},
        SequenceCase{"sequence_cut_by_a_control_byte", "\x1b[1\r", {enter}},
        SequenceCase{"enter_cr_and_lf", "\r\n", {enter, enter}},
        SequenceCase{"backspace_del_and_bs", "\x7f\b", {backspace, backspace}},
        SequenceCase{"tab", "\t", {tab}},
        SequenceCase{"ctrl_letters", "\x01\x1a", {ch('\x01', 30), ch('\x1a', 44)}},
        SequenceCase{"ctrl_space_nothing", std::string(1, '\0'), {}},
        SequenceCase{
            "letters_and_digits", "aZ1 ", {ch('a', 30), ch('Z', 44), ch('1', 2), ch(' ', 57)}},
        SequenceCase{"shifted_symbols", "!_", {ch('!', 2), ch('_', 12)}},
        SequenceCase{"latin1_from_utf8", "\xC3\xA9", {{"\xE9", 0}}},
        SequenceCase{"beyond_latin1_dropped",
                     "\xE2\x82\xAC"
                     "a",
                     {ch('a', 30)}},
        SequenceCase{"invalid_bytes_dropped",
                     "\xFF\x80\xC3"
                     "b",
                     {ch('b', 48)}}),
    case_test::case_name);

// Escape at 500 sets the deadline to 500 plus lone_escape_ms. One millisecond short of it nothing
// comes out; at the deadline Escape is emitted and the deadline returns to -1, meaning nothing is
// pending.
TEST(TerminalEscape, ALoneEscapeWaitsForItsTimeThenCounts) {
    gfx::TerminalKeyParser parser;
    Keys keys;
    const unsigned char escape_byte = 0x1b;
    feed(parser, std::span(&escape_byte, 1), 500, keys);
    EXPECT_EQ(gfx::terminal_input_deadline(parser), 500 + gfx::lone_escape_ms);
    expire(parser, 500 + gfx::lone_escape_ms - 1, keys);
    EXPECT_TRUE(keys.empty()) << describe(keys);
    expire(parser, 500 + gfx::lone_escape_ms, keys);
    EXPECT_EQ(describe(keys), describe({escape}));
    EXPECT_EQ(gfx::terminal_input_deadline(parser), -1);
}

// At 200 the Escape's time has passed, so feed settles it first. The following '[' and 'A' then
// become plain characters rather than an up arrow.
TEST(TerminalEscape, BytesAfterTheTimeAreKeysOfTheirOwn) {
    gfx::TerminalKeyParser parser;
    Keys keys;
    const unsigned char escape_byte = 0x1b;
    const unsigned char rest[] = {'[', 'A'};
    feed(parser, std::span(&escape_byte, 1), 0, keys);
    feed(parser, rest, 200, keys);  // nobody called expire in between
    EXPECT_EQ(describe(keys), describe({escape, ch('[', 26), ch('A', 30)}));
}

// After a complete sequence and a letter nothing is held, so no deadline is set.
TEST(TerminalEscape, NothingWaitsAfterACompleteKey) {
    gfx::TerminalKeyParser parser;
    Keys keys;
    const unsigned char bytes[] = {0x1b, '[', 'A', 'x'};
    feed(parser, bytes, 0, keys);
    EXPECT_EQ(gfx::terminal_input_deadline(parser), -1);
}

// The most one call can complete: a lone Escape whose time ran out, then a whole read of
// letters. The list holding them has no room to grow, so none may be lost.
TEST(TerminalEscape, AFullReadAfterALateEscapeLosesNoKey) {
    // The list must hold max_terminal_bytes plus one keys: the late Escape and every byte of a
    // full read.
    gfx::TerminalKeyParser parser;
    const unsigned char escape_byte = 0x1b;
    gfx::TerminalKeys keys;
    gfx::feed_terminal_bytes(parser, std::span(&escape_byte, 1), 0, keys);
    // The lone Escape is held, waiting for its time.
    ASSERT_TRUE(keys.empty());
    const std::string letters(gfx::max_terminal_bytes, 'q');
    const auto* data = reinterpret_cast<const unsigned char*>(letters.data());
    // At 100 the Escape's time has passed, as the expected list shows by starting with it.
    gfx::feed_terminal_bytes(parser, std::span(data, letters.size()), 100, keys);
    Keys expected{escape};
    expected.insert(expected.end(), letters.size(), ch('q', 16));
    EXPECT_EQ(describe(Keys(keys.begin(), keys.end())), describe(expected));
}

}  // namespace
