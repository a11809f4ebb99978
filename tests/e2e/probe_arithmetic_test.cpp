// What the timing probes rely on beyond the X server: finding the sprite in a grab without
// knowing the background, and the medians, spread and paired ratios they print.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/frame_matcher.h"
#include "tests/e2e/sample_summary.h"
#include "tests/support/case_name.h"

namespace {

const std::filesystem::path assets_dir = UNICORN_ASSETS_DIR;

// A frame as the animation draws it: the background scrolled by `scroll_x`, the sprite frame
// over it at (x, y), its mask colour skipped.
x11_test::WindowPixels compose(const e2e::Art& art, int scroll_x, int frame, int x, int y) {
    x11_test::WindowPixels grab;
    grab.width = 240;
    grab.height = 160;
    for (int row = 0; row < grab.height; ++row) {
        for (int column = 0; column < grab.width; ++column) {
            std::uint32_t rgb =
                art::get(art.background, ((column - scroll_x) % 427 + 427) % 427, row);
            const int sx = column - x, sy = row - y;
            const art::Canvas& sprite = art.sprite[frame - 1];
            if (sx >= 0 && sy >= 0 && sx < sprite.width && sy < sprite.height &&
                art::get(sprite, sx, sy) != art::mask_colour)
                rgb = art::get(sprite, sx, sy);
            grab.rgb.push_back(rgb);
        }
    }
    return grab;
}

struct SpriteCase {
    const char* name;
    int drawn_x, drawn_y;    // where the frame has sprite frame 1
    int looked_x, looked_y;  // where sprite_shown_at looks for it
    bool expected;
};

class SpriteShownAt : public testing::TestWithParam<SpriteCase> {};

TEST_P(SpriteShownAt, FindsTheSpriteOnlyWhereItIs) {
    const auto art = e2e::load_art(assets_dir);
    ASSERT_TRUE(art);
    const SpriteCase& c = GetParam();
    for (const int scroll_x : {0, 200, 426}) {
        const auto grab = compose(*art, scroll_x, 1, c.drawn_x, c.drawn_y);
        EXPECT_EQ(e2e::sprite_shown_at(*art, grab, 1, c.looked_x, c.looked_y), c.expected)
            << "scroll " << scroll_x;
    }
}

// A step is 5 pixels: the probe must tell a sprite that moved one step from one that did not.
INSTANTIATE_TEST_SUITE_P(
    , SpriteShownAt,
    testing::Values(SpriteCase{"where_drawn", 100, 50, 100, 50, true},
                    SpriteCase{"one_step_right_of_it", 100, 50, 105, 50, false},
                    SpriteCase{"one_step_left_of_it", 100, 50, 95, 50, false},
                    SpriteCase{"one_step_below_it", 100, 50, 100, 55, false},
                    // At the right bound the sprite's last two columns are off the window.
                    SpriteCase{"cut_off_at_the_right_bound", 130, 100, 130, 100, true},
                    SpriteCase{"one_step_in_from_the_right_bound", 130, 100, 125, 100, false},
                    SpriteCase{"at_the_left_bound", 0, 40, 0, 40, true}),
    case_test::case_name);

TEST(SpriteShownAtEdges, NeitherOtherFrameNorOtherPlaceNorOtherSize) {
    const auto art = e2e::load_art(assets_dir);
    ASSERT_TRUE(art);
    const auto grab = compose(*art, 0, 1, 100, 50);
    EXPECT_FALSE(e2e::sprite_shown_at(*art, grab, 2, 100, 50)) << "the other sprite frame";
    EXPECT_FALSE(e2e::sprite_shown_at(*art, grab, 0, 100, 50)) << "no such sprite frame";
    EXPECT_FALSE(e2e::sprite_shown_at(*art, grab, 3, 100, 50)) << "no such sprite frame";
    // A smaller grab is looked at only where it has pixels, never read past its end.
    const auto part = e2e::crop(grab, 0, 0, 150, 100);
    EXPECT_TRUE(e2e::sprite_shown_at(*art, part, 1, 100, 50));
    EXPECT_FALSE(e2e::sprite_shown_at(*art, part, 1, 105, 50));
}

struct SpreadCase {
    const char* name;
    std::vector<double> values;
    double median, min, max, q1, q3;
};

class Summarise : public testing::TestWithParam<SpreadCase> {};

TEST_P(Summarise, GivesMedianAndQuartilesBetweenRanks) {
    const SpreadCase& c = GetParam();
    const e2e::Spread s = e2e::summarise(c.values);
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_DOUBLE_EQ(s.min, c.min);
    EXPECT_DOUBLE_EQ(s.max, c.max);
    EXPECT_DOUBLE_EQ(s.q1, c.q1);
    EXPECT_DOUBLE_EQ(s.q3, c.q3);
    EXPECT_EQ(s.count, c.values.size());
}

INSTANTIATE_TEST_SUITE_P(
    , Summarise,
    testing::Values(SpreadCase{"none", {}, 0, 0, 0, 0, 0}, SpreadCase{"one", {7}, 7, 7, 7, 7, 7},
                    SpreadCase{"even_count_unsorted", {4, 1, 3, 2}, 2.5, 1, 4, 1.75, 3.25},
                    SpreadCase{"odd_count", {10, 30, 20, 50, 40}, 30, 10, 50, 20, 40}),
    case_test::case_name);

TEST(PairedRatios, PairsTurnByTurnAndSkipsTurnsWithoutBoth) {
    const std::vector<std::optional<double>> ours{10, std::nullopt, 30, 40, 50};
    const std::vector<std::optional<double>> theirs{5, 20, std::nullopt, 0, 25, 60};
    // Turn 1 and 2 miss one side, turn 3 has nothing to divide by, turn 5 has no partner.
    EXPECT_EQ(e2e::paired_ratios(ours, theirs), (std::vector<double>{2, 2}));
    EXPECT_EQ(e2e::present(ours), (std::vector<double>{10, 30, 40, 50}));
}

}  // namespace
