// The link every backend meets the program through: keys wait while the program holds the
// screen lock and are handed over whole at the next try; a frame's rows are taken once; a focus
// change lets every key go and forgets a waiting accent.

#include "gfx/screen_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "gfx/backend.h"
#include "gfx/keys/typed_key.h"
#include "gfx/screen.h"
#include "tests/support/case_name.h"

namespace {

// X keysyms, as a layout gives them.
constexpr unsigned long keysym_dead_acute = 0xFE51;
// The one keysym the dead-accent cases flag as a modifier, so pressing it between an accent and a
// letter can be shown to leave the accent waiting.
constexpr unsigned long keysym_shift_l = 0xFFE1;

// A lost-display handler that does nothing; no test in this file calls display_lost.
void never_lost() {}

// Drains the screen's key queue into one string by popping until pop_key_code gives an empty code,
// so an empty queue yields an empty string and the queue is left empty.
std::string all_codes(gfx::Screen& screen) {
    std::string all;
    for (std::string code = gfx::pop_key_code(screen.keys); !code.empty();
         code = gfx::pop_key_code(screen.keys))
        all += code;
    return all;
}

// Each test gets a 16 x 8 black framebuffer and a link over it; the link sits in an optional so a
// test can destroy it early, as the wake test does with reset.
class Link : public ::testing::Test {
  protected:
    Link() {
        screen.framebuffer = *gfx::make_image(16, 8, gfx::screen_black);
        link.emplace(screen, never_lost);
    }
    gfx::Screen screen;
    std::optional<gfx::ScreenLink> link;
};

TEST_F(Link, KnowsTheScreensSize) {
    EXPECT_EQ(link->width(), 16);
    EXPECT_EQ(link->height(), 8);
}

// While the program holds the lock, hand_over_keys returns false and leaves both the held flags
// and the queue untouched. After the outermost unlock, one call delivers the press and both typed
// codes in order. The later release also needs its own hand-over before held[72] clears.
TEST_F(Link, KeysWaitWhileTheProgramHoldsTheLockAndArriveWholeAfter) {
    gfx::lock(screen);
    link->key_down(72);
    link->typed("a");
    link->typed("\xFFH");
    EXPECT_FALSE(link->hand_over_keys());
    EXPECT_TRUE(link->keys_waiting());
    EXPECT_FALSE(screen.held[72]);
    EXPECT_EQ(screen.keys.count, 0);
    gfx::unlock(screen, gfx::RowSpan{});
    EXPECT_TRUE(link->hand_over_keys());
    EXPECT_FALSE(link->keys_waiting());
    EXPECT_TRUE(screen.held[72]);
    EXPECT_EQ(all_codes(screen), "a\xFFH");
    link->key_up(72);
    EXPECT_TRUE(link->hand_over_keys());
    EXPECT_FALSE(screen.held[72]);
}

// Scancodes -1, 0, 128 and 1000 are dropped, so after one hand-over the flag for 127 is the only
// one set, checked over every slot of held.
TEST_F(Link, OnlyScancodesOneTo127CanBeHeld) {
    for (const int outside : {-1, 0, 128, 1000})
        link->key_down(outside);
    link->key_down(127);
    ASSERT_TRUE(link->hand_over_keys());
    for (std::size_t i = 0; i < screen.held.size(); ++i)
        EXPECT_EQ(screen.held[i], i == 127) << i;
}

// The release comes after the accent and before any hand-over, so it drops the waiting accent as
// well as both presses. The e that follows is queued plain, and neither held flag is set once keys
// are handed over.
TEST_F(Link, AFocusChangeLetsEveryKeyGoAndForgetsAWaitingAccent) {
    link->key_down(75);
    link->key_down(77);
    gfx::TypedKey acute;
    acute.keysym = keysym_dead_acute;
    link->typed_key(acute);
    link->release_all_keys();
    gfx::TypedKey e;
    e.keysym = 'e';
    e.character = U'e';
    link->typed_key(e);
    ASSERT_TRUE(link->hand_over_keys());
    EXPECT_FALSE(screen.held[75]);
    EXPECT_FALSE(screen.held[77]);
    EXPECT_EQ(all_codes(screen), "e");
}

// A close request reaches the program as a queued key code, delivered by the next hand-over like
// any typed key.
TEST_F(Link, TheCloseButtonQueuesItsCode) {
    link->close_requested();
    ASSERT_TRUE(link->hand_over_keys());
    EXPECT_EQ(all_codes(screen), "\xFFk");
}

// The mark 2..40 becomes rows 2..7 of the 8-row framebuffer. While locked, take_frame returns
// false without calling back. After the unlock it passes the framebuffer itself and the span once.
// A second take still returns true but gets an empty span.
TEST_F(Link, AFramesRowsAreTakenOnceAndNotWhileTheProgramDraws) {
    gfx::mark_rows(screen, gfx::RowSpan{2, 40});  // clamped to the 8 rows
    gfx::lock(screen);
    int calls = 0;
    EXPECT_FALSE(link->take_frame([&calls](const gfx::Image&, gfx::RowSpan) { ++calls; }));
    EXPECT_EQ(calls, 0);
    // An unlock with an empty span adds no rows, so the frame holds exactly the earlier mark.
    gfx::unlock(screen, gfx::RowSpan{});
    gfx::RowSpan taken;
    const gfx::Image* seen = nullptr;
    EXPECT_TRUE(link->take_frame([&](const gfx::Image& framebuffer, gfx::RowSpan rows) {
        seen = &framebuffer;
        taken = rows;
    }));
    EXPECT_EQ(seen, &screen.framebuffer);
    EXPECT_EQ(taken.first_row, 2);
    EXPECT_EQ(taken.last_row, 7);
    EXPECT_TRUE(link->take_frame([&](const gfx::Image&, gfx::RowSpan rows) { taken = rows; }));
    EXPECT_TRUE(taken.empty());
}

// The wake is a function plus a context pointer. The program's unlock calls it once, and after the
// link is destroyed a further unlock leaves the count at 1.
TEST_F(Link, TheProgramsUnlockWakesWhatTheBackendSet) {
    int wakes = 0;
    link->set_wake(gfx::PresentWake{[](void* count) { ++*static_cast<int*>(count); }, &wakes});
    gfx::lock(screen);
    gfx::unlock(screen, gfx::RowSpan{0, 3});
    EXPECT_EQ(wakes, 1);
    link.reset();  // a link that goes takes its wake with it
    gfx::lock(screen);
    gfx::unlock(screen, gfx::RowSpan{0, 3});
    EXPECT_EQ(wakes, 1);
}

// What a sequence of presses types, each press a keysym and the character it gives (0: none).
struct Press {
    unsigned long keysym;
    char32_t character;
    // Left at 0 for presses that only type a character or are dead keys.
    int usage = 0;  // USB usage, for keys with a code of their own
};

// A named case: the presses fed in order and the exact bytes the queue must hold afterward.
struct DeadCase {
    const char* name;
    std::vector<Press> presses;
    const char* typed;
};

class DeadAccents : public ::testing::TestWithParam<DeadCase> {};

// Each press becomes a TypedKey fed through one DeadKeys into a bare queue, with no screen or link
// involved. Only left shift is flagged as a modifier.
TEST_P(DeadAccents, ComposeWithTheNextCharacterWhereLatin1HasIt) {
    gfx::DeadKeys dead;
    gfx::KeyQueue queue;
    for (const Press& press : GetParam().presses) {
        gfx::TypedKey key;
        key.keysym = press.keysym;
        key.character = press.character;
        key.modifier = press.keysym == keysym_shift_l;
        key.press.usage = press.usage;
        dead.type(key, queue);
    }
    std::string all;
    for (std::string code = gfx::pop_key_code(queue); !code.empty();
         code = gfx::pop_key_code(queue))
        all += code;
    EXPECT_EQ(all, GetParam().typed);
}

// Given to the 0xFF52 press so it carries a code of its own. The waiting accent is then dropped,
// that key's code is queued, and the e after it comes out plain.
constexpr int usage_up = 0x52;

// An accent followed by e or y composes to one byte, and two accents give the accent alone. An
// accent followed by x gives the accent, then x. The last case has no accent waiting, and a
// character outside Latin-1 queues nothing.
INSTANTIATE_TEST_SUITE_P(
    , DeadAccents,
    ::testing::Values(
        DeadCase{"acute_e", {{keysym_dead_acute, 0}, {'e', U'e'}}, "\xE9"},
        DeadCase{"acute_y", {{keysym_dead_acute, 0}, {'y', U'y'}}, "\xFD"},
        DeadCase{
            "acute_twice_is_the_accent", {{keysym_dead_acute, 0}, {keysym_dead_acute, 0}}, "\xB4"},
        DeadCase{"acute_then_x_types_both", {{keysym_dead_acute, 0}, {'x', U'x'}}, "\xB4x"},
        DeadCase{"shift_between_keeps_it_waiting",
                 {{keysym_dead_acute, 0}, {keysym_shift_l, 0}, {'E', U'E'}},
                 "\xC9"},
        DeadCase{"a_key_with_its_own_code_drops_it",
                 {{keysym_dead_acute, 0}, {0xFF52, 0, usage_up}, {'e', U'e'}},
                 "\xFFHe"},
        DeadCase{"no_character_beyond_latin1", {{0x10003B1, U'\u03B1'}}, ""}),
    case_test::case_name);

}  // namespace
