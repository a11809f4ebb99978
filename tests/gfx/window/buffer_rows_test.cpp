// Which rows go into a buffer about to be written: the ones it missed while the compositor held
// it, and the new ones; the other buffers then miss the new ones.

#include "gfx/window/buffer_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using gfx::RowSpan;

// Treats any two empty spans as equal, so the checks do not depend on the rows an empty span
// stores.
bool same(RowSpan a, RowSpan b) {
    return (a.empty() && b.empty()) || (a.first_row == b.first_row && a.last_row == b.last_row);
}

// A join runs from the lower first row to the higher last row, taking in the gap: {3,5} and
// {10,12} give {3,12}, in either order.
TEST(Joined, CoversBothAndIgnoresEmptySpans) {
    EXPECT_TRUE(same(gfx::joined({3, 5}, {10, 12}), {3, 12}));
    EXPECT_TRUE(same(gfx::joined({10, 12}, {3, 5}), {3, 12}));
    EXPECT_TRUE(same(gfx::joined({}, {7, 9}), {7, 9}));
    EXPECT_TRUE(same(gfx::joined({7, 9}, {}), {7, 9}));
    EXPECT_TRUE(gfx::joined({}, {}).empty());
}

struct CopyCase {
    const char* name;
    // The rows each buffer lacks, indexed by buffer, with target choosing one of them.
    std::vector<RowSpan> lacking;  // before
    std::size_t target;
    RowSpan fresh;
    RowSpan copied;
    std::vector<RowSpan> after;
};

// In ThreeBuffers, target 1 lacked 2-2, so it copies 2 through fresh's 159. The others add fresh
// to what they lacked: {1,1} becomes {1,159} and {3,3} becomes {3,159}.
TEST(RowsToCopy, TheTargetCatchesUpAndTheOthersFallBehind) {
    const RowSpan none{};
    const CopyCase cases[] = {
        {"FreshRowsOnly", {none, none}, 0, {10, 20}, {10, 20}, {none, {10, 20}}},
        {"TargetLackedOthers", {{0, 5}, none}, 0, {10, 20}, {0, 20}, {none, {10, 20}}},
        {"OtherAlreadyLacked", {none, {50, 60}}, 0, {10, 20}, {10, 20}, {none, {10, 60}}},
        {"NewBufferLacksAll", {none, {0, 159}}, 1, {}, {0, 159}, {none, none}},
        {"NothingNew", {none, none}, 1, {}, {}, {none, none}},
        {"ThreeBuffers",
         {{1, 1}, {2, 2}, {3, 3}},
         1,
         {100, 159},
         {2, 159},
         {{1, 159}, none, {3, 159}}},
    };
    for (const CopyCase& c : cases) {
        // rows_to_copy rewrites the spans it is given, so each case works on its own copy.
        std::vector<RowSpan> lacking = c.lacking;
        const RowSpan copied = gfx::rows_to_copy(lacking, c.target, c.fresh);
        EXPECT_TRUE(same(copied, c.copied))
            << c.name << ": copied " << copied.first_row << "-" << copied.last_row;
        // after is indexed by lacking's size, so it needs as many entries.
        for (std::size_t i = 0; i < lacking.size(); ++i)
            EXPECT_TRUE(same(lacking[i], c.after[i]))
                << c.name << ": buffer " << i << " lacks " << lacking[i].first_row << "-"
                << lacking[i].last_row;
    }
}

}  // namespace
