/*
 * Checks the Latin-1 composition of dead keys: compose_dead_key turns an accent keysym and a base
 * character into one code, and returns 0 when Latin-1 has no such letter. is_dead_keysym and
 * dead_key_accent accept only the accents that compose.
 */
#include "gfx/keys/dead_keys.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned long dead_grave = 0xFE50, dead_acute = 0xFE51, dead_circumflex = 0xFE52,
                        dead_tilde = 0xFE53, dead_diaeresis = 0xFE57, dead_abovering = 0xFE58,
                        dead_cedilla = 0xFE5B, dead_caron = 0xFE5A;

// result 0 means no composed character, and is also expected for a non-accent first key such as
// 'a'.
struct ComposeCase {
    unsigned long dead;
    int base;
    int result;
};

TEST(DeadKeys, ComposeLatin1LettersAndTheAccentAloneWithSpace) {
    const ComposeCase cases[] = {
        {dead_acute, 'e', 0xE9},
        {dead_acute, 'Y', 0xDD},
        {dead_grave, 'a', 0xE0},
        {dead_grave, 'U', 0xD9},
        {dead_circumflex, 'o', 0xF4},
        {dead_tilde, 'n', 0xF1},
        {dead_tilde, 'A', 0xC3},
        {dead_diaeresis, 'y', 0xFF},
        {dead_diaeresis, 'O', 0xD6},
        {dead_abovering, 'a', 0xE5},
        {dead_cedilla, 'C', 0xC7},
        {dead_acute, ' ', 0xB4},
        {dead_circumflex, ' ', '^'},
        {dead_diaeresis, ' ', 0xA8},
        // No such letter in Latin-1, or nothing to put an accent on.
        {dead_acute, 'z', 0},
        {dead_grave, 'y', 0},
        {dead_cedilla, 'e', 0},
        {dead_acute, 0xE9, 0},
        {dead_acute, 0, 0},
        {dead_acute, 0x1E9, 0},
        // An accent composed nowhere in Latin-1.
        {dead_caron, 'c', 0},
        {'a', 'e', 0},
    };
    // The hex stream makes a failure name the accent keysym and the base it was given.
    for (const ComposeCase& c : cases)
        EXPECT_EQ(gfx::compose_dead_key(c.dead, c.base), c.result)
            << std::hex << c.dead << " + " << c.base;
}

TEST(DeadKeys, OnlyTheComposedAccentsAreDead) {
    EXPECT_TRUE(gfx::is_dead_keysym(dead_acute));
    EXPECT_TRUE(gfx::is_dead_keysym(dead_cedilla));
    // Caron composes nowhere in Latin-1 (see the compose cases), so it is not treated as dead.
    EXPECT_FALSE(gfx::is_dead_keysym(dead_caron));
    EXPECT_FALSE(gfx::is_dead_keysym('a'));
    EXPECT_EQ(gfx::dead_key_accent(dead_grave), '`');
    // 0 marks an accent with no character of its own here.
    EXPECT_EQ(gfx::dead_key_accent(dead_caron), 0);
}

}  // namespace
