// The screen lock and row marking: nesting by count, which rows an unlock or a put marks, and
// that a backend's thread is kept out for exactly as long as the program holds the lock.

#include <gtest/gtest.h>

#include <future>
#include <limits>

#include "gfx/facility.h"
#include "gfx/memory/memory_screen.h"
#include "gfx/screen.h"
#include "tests/support/case_name.h"
#include "tests/support/chosen_backend.h"
#include "tests/support/temp_dir.h"

namespace {

using gfx::RowSpan;

// Whether a backend could take the lock right now: from a thread of its own, as a backend's
// thread would; where a backend shares the program's one thread (a web page's), from this one.
bool backend_can_lock(gfx::Screen& screen) {
#ifdef __EMSCRIPTEN__
    // Here the backend shares the program's thread, so the try is made from this one. The returned
    // lock dies at the end of the statement, so a successful try is undone before the function
    // returns.
    return gfx::try_lock_for_backend(screen).owns_lock();
#else
    // A fresh thread stands in for the backend's own, and get() blocks until that thread has tried
    // and let go.
    return std::async(std::launch::async,
                      [&screen] { return gfx::try_lock_for_backend(screen).owns_lock(); })
        .get();
#endif
}

// Gives an inclusive first..last, or none for an empty span, so expectations read as text.
std::string span_text(RowSpan rows) {
    if (rows.empty()) return "none";
    return std::to_string(rows.first_row) + ".." + std::to_string(rows.last_row);
}

// Three locks raise lock_depth to 3, and the backend stays out until the third unlock brings it
// back to 0. The marks 0..0, 1..1 and 3..3 come back as the single span 0..3, covering row 2 as
// well, which no unlock named.
TEST(ScreenLock, OnlyTheOutermostUnlockLetsTheBackendIn) {
    gfx::Screen screen;
    screen.framebuffer = *gfx::make_image(4, 4);
    EXPECT_TRUE(backend_can_lock(screen));
    gfx::lock(screen);
    gfx::lock(screen);
    gfx::lock(screen);
    EXPECT_FALSE(backend_can_lock(screen));
    gfx::unlock(screen, RowSpan{0, 0});
    gfx::unlock(screen, RowSpan{1, 1});
    EXPECT_FALSE(backend_can_lock(screen));
    EXPECT_EQ(screen.lock_depth, 1);
    gfx::unlock(screen, RowSpan{3, 3});
    EXPECT_EQ(screen.lock_depth, 0);
    EXPECT_TRUE(backend_can_lock(screen));
    // Every unlock marked its rows, inner ones too.
    EXPECT_EQ(span_text(gfx::take_marked_rows(screen)), "0..3");
}

// An unlock at depth 0 still marks 2..2, but the depth stays at 0 rather than going below it.
TEST(ScreenLock, AnUnbalancedUnlockOnlyMarksRows) {
    gfx::Screen screen;
    screen.framebuffer = *gfx::make_image(4, 4);
    gfx::unlock(screen, RowSpan{2, 2});
    EXPECT_EQ(screen.lock_depth, 0);
    EXPECT_TRUE(backend_can_lock(screen));
    // The mutex was not released once too often: locking and unlocking still pair up.
    gfx::lock(screen);
    EXPECT_FALSE(backend_can_lock(screen));
    gfx::unlock(screen, RowSpan{});
    EXPECT_TRUE(backend_can_lock(screen));
    EXPECT_EQ(span_text(gfx::take_marked_rows(screen)), "2..2");
}

// The facility's own calls, on the in-memory screen (240 x 160).
class MemoryScreen : public ::testing::Test {
  protected:
    // Any screen left open by an earlier test is closed before switching to the memory backend.
    // The screen is then opened at 240 x 160, depth 32, so each test starts with nothing marked.
    void SetUp() override {
        gfx::close_screen();
        test_support::use_memory_backend(true);
        ASSERT_TRUE(gfx::set_screen_mode(240, 160, 32, 0, 0, 0));
        gfx::memory::take_presented_rows();  // the opening mark of the whole screen
    }
    // Leaves no screen open and the memory backend off, so later suites start from the default.
    void TearDown() override {
        gfx::close_screen();
        test_support::use_memory_backend(false);
    }
};

// The rows passed to unlock_screen, and the span text that must end up marked on the 240 x 160
// screen.
struct UnlockCase {
    const char* name;
    int first_row, last_row;
    const char* marked;
};

class UnlockMarks : public MemoryScreen, public ::testing::WithParamInterface<UnlockCase> {};

// One lock and one unlock per case, so the depth returns to 0 and the marked rows are exactly what
// this one unlock gives.
TEST_P(UnlockMarks, RowsAreClampedAndNegativeOnesStandForTheEdges) {
    const UnlockCase c = GetParam();
    gfx::lock_screen();
    gfx::unlock_screen(c.first_row, c.last_row);
    EXPECT_EQ(gfx::memory::lock_depth(), 0);
    EXPECT_EQ(span_text(gfx::memory::take_presented_rows()), c.marked)
        << "unlock_screen(" << c.first_row << ", " << c.last_row << ")";
}

// The extremes show the clamping survives the whole int range: int_min..int_max marks the whole
// screen, and the reverse marks nothing.
constexpr int int_min = std::numeric_limits<int>::min();
constexpr int int_max = std::numeric_limits<int>::max();

// A first row of -1 stands for the top, and a last row of -1 for the bottom (159 here). A first
// row above the top is raised to 0, and a last row past the bottom is lowered to 159. A span lying
// wholly below the screen, or with first after last, marks nothing.
INSTANTIATE_TEST_SUITE_P(
    , UnlockMarks,
    ::testing::Values(UnlockCase{"both_minus_one_is_the_whole_screen", -1, -1, "0..159"},
                      UnlockCase{"rows_10_to_20", 10, 20, "10..20"},
                      UnlockCase{"first_above_the_top", -7, 20, "0..20"},
                      UnlockCase{"last_minus_one_is_the_bottom", 100, -1, "100..159"},
                      UnlockCase{"last_below_the_bottom", 150, 400, "150..159"},
                      UnlockCase{"bottom_row_alone", 159, 159, "159..159"},
                      UnlockCase{"all_below_the_screen", 160, 200, "none"},
                      UnlockCase{"first_after_last", 20, 10, "none"},
                      UnlockCase{"int_min_to_int_max", int_min, int_max, "0..159"},
                      UnlockCase{"int_max_to_int_min", int_max, int_min, "none"}),
    case_test::case_name);

// Two nested unlocks mark 30..40, then 5..8. The marks merge into 5..40, and taking them clears
// them, so a second take gives none.
TEST_F(MemoryScreen, MarksAddUpUntilPresented) {
    gfx::lock_screen();
    gfx::lock_screen();
    gfx::unlock_screen(30, 40);
    gfx::unlock_screen(5, 8);
    EXPECT_EQ(span_text(gfx::memory::take_presented_rows()), "5..40");
    EXPECT_EQ(span_text(gfx::memory::take_presented_rows()), "none");
}

// Where a 10 x 5 image is put on the 240 x 160 screen, and the rows that put must mark.
struct PutCase {
    const char* name;
    int x, y;
    const char* marked;
};

class PutMarks : public MemoryScreen, public ::testing::WithParamInterface<PutCase> {};

// At y 7 the image covers rows 7..11. At y -3 only rows 0..1 remain, and at y 157 rows 157..159.
// Lying wholly left of the screen marks nothing, though its rows 20..24 are on screen, so rows are
// marked only where pixels land.
TEST_P(PutMarks, APutMarksTheRowsItTouched) {
    const PutCase c = GetParam();
    const auto image = gfx::create_image(10, 5);
    ASSERT_NE(image, nullptr);
    gfx::put_image(gfx::screen, c.x, c.y, image.get(), gfx::PutMode::opaque);
    EXPECT_EQ(gfx::memory::lock_depth(), 0);  // the put took and released the lock itself
    EXPECT_EQ(span_text(gfx::memory::take_presented_rows()), c.marked);
}

INSTANTIATE_TEST_SUITE_P(, PutMarks,
                         ::testing::Values(PutCase{"inside", 3, 7, "7..11"},
                                           PutCase{"over_the_top", 0, -3, "0..1"},
                                           PutCase{"over_the_bottom", 0, 157, "157..159"},
                                           PutCase{"left_of_the_screen", -10, 20, "none"},
                                           PutCase{"below_the_screen", 0, 160, "none"}),
                         case_test::case_name);

// A null image returns without marking any rows and without leaving the lock held.
TEST_F(MemoryScreen, PutWithoutImageDoesNothing) {
    gfx::put_image(gfx::screen, 0, 0, nullptr, gfx::PutMode::opaque);
    EXPECT_EQ(span_text(gfx::memory::take_presented_rows()), "none");
    EXPECT_EQ(gfx::memory::lock_depth(), 0);
}

// set_screen_mode again over the open screen: the screen of the new size, black, showing what
// is drawn next, and the keys typed and held after it read as before.
struct NewSize {
    const char* name;
    int width, height;
};

class NewModeWhileOpen : public MemoryScreen, public ::testing::WithParamInterface<NewSize> {};

// The old screen is first filled with red through an opaque put, and the test checks that it
// shows. After reopening at the case's size, the shown picture must be exactly that size and every
// pixel black.
TEST_P(NewModeWhileOpen, GivesABlackScreenOfItsSizeThatShowsAndTakesTheKeys) {
    const NewSize c = GetParam();
    const auto red = gfx::create_image(240, 160);
    ASSERT_NE(red, nullptr);
    red->pixels.assign(red->pixels.size(), 0xFFE01010);
    gfx::put_image(gfx::screen, 0, 0, red.get(), gfx::PutMode::opaque);
    ASSERT_EQ(gfx::memory::shown_picture().pixels.front(), 0xFFE01010u);

    ASSERT_TRUE(gfx::set_screen_mode(c.width, c.height, 32, 0, 0, 0));
    EXPECT_EQ(gfx::memory::lock_depth(), 0);
    const gfx::Image shown = gfx::memory::shown_picture();
    ASSERT_EQ(shown.width, c.width);
    ASSERT_EQ(shown.height, c.height);
    for (std::size_t i = 0; i < shown.pixels.size(); ++i)
        ASSERT_EQ(shown.pixels[i], 0xFF000000u) << "pixel " << i << " is not black";

    // A put at the new screen's bottom-right corner lands there and nowhere else.
    const auto green = gfx::create_image(2, 2);
    ASSERT_NE(green, nullptr);
    green->pixels.assign(4, 0xFF30A050);
    // This places the 2 x 2 image on the last two columns and rows, for example at 158, 98 in the
    // 160 x 100 mode. The check at -3, -3 shows it spilled no further.
    gfx::put_image(gfx::screen, c.width - 2, c.height - 2, green.get(), gfx::PutMode::opaque);
    const gfx::Image after = gfx::memory::shown_picture();
    ASSERT_EQ(after.width, c.width);
    EXPECT_EQ(after.at(c.width - 1, c.height - 1), 0xFF30A050u);
    EXPECT_EQ(after.at(c.width - 2, c.height - 2), 0xFF30A050u);
    EXPECT_EQ(after.at(c.width - 3, c.height - 3), 0xFF000000u);

    // Keys fed in after the reopen still reach read_key and is_key_down, which reports a held key
    // as -1 and a released one as 0.
    gfx::memory::type_code("z");
    EXPECT_EQ(gfx::read_key(), "z");
    gfx::memory::hold_key(75, true);
    EXPECT_EQ(gfx::is_key_down(75), -1);
    gfx::memory::hold_key(75, false);
    EXPECT_EQ(gfx::is_key_down(75), 0);
}

INSTANTIATE_TEST_SUITE_P(, NewModeWhileOpen,
                         ::testing::Values(NewSize{"same_size", 240, 160},
                                           NewSize{"larger", 320, 200},
                                           NewSize{"smaller", 160, 100}),
                         case_test::case_name);

// The arguments to set_screen_mode, in call order, and whether it must open.
struct ModeCase {
    const char* name;
    int width, height, depth, pages, flags, refresh;
    bool opens;
};

class ScreenModes : public ::testing::TestWithParam<ModeCase> {
  protected:
    void TearDown() override {
        gfx::close_screen();
        test_support::use_memory_backend(false);
    }
};

// A mode that opens gives a working create_image, and load_bitmap reports cannot_open for a
// missing file. A mode that fails leaves no screen: create_image gives null, load_bitmap reports
// no_screen, and the shown picture has width 0.
TEST_P(ScreenModes, OpenWhatCanBeShownAndLeaveNoScreenOtherwise) {
    const ModeCase c = GetParam();
    test_support::use_memory_backend(true);
    EXPECT_EQ(gfx::set_screen_mode(c.width, c.height, c.depth, c.pages, c.flags, c.refresh),
              c.opens);
    const auto image = gfx::create_image(8, 8);
    EXPECT_EQ(image != nullptr, c.opens);
    gfx::Image target = *gfx::make_image(1, 1);
    // A name in a folder of the test's own, so that no file of the machine's can answer it.
    const test_support::TempDir empty("screen_modes");
    ASSERT_FALSE(empty.path().empty());
    EXPECT_EQ(gfx::load_bitmap((empty.path() / "does-not-exist.bmp").string().c_str(), &target),
              c.opens ? gfx::LoadResult::cannot_open : gfx::LoadResult::no_screen);
    const gfx::Image shown = gfx::memory::shown_picture();
    if (c.opens) {
        ASSERT_EQ(shown.width, c.width);
        ASSERT_EQ(shown.height, c.height);
        for (const gfx::Pixel p : shown.pixels)
            ASSERT_EQ(p, 0xFF000000u);  // starts black
    } else {
        EXPECT_EQ(shown.width, 0);
    }
}

// Depth 32 with zero or one page, flags 0, a positive size and a non-negative refresh opens. Depth
// 16 or 24, two pages, a set flag, zero width, negative height or negative refresh each fails.
INSTANTIATE_TEST_SUITE_P(
    , ScreenModes,
    ::testing::Values(ModeCase{"size_240_by_160_depth_32", 240, 160, 32, 0, 0, 0, true},
                      ModeCase{"one_page_at_60_hz", 240, 160, 32, 1, 0, 60, true},
                      ModeCase{"size_640_by_480", 640, 480, 32, 0, 0, 0, true},
                      ModeCase{"depth_16", 240, 160, 16, 0, 0, 0, false},
                      ModeCase{"depth_24", 240, 160, 24, 0, 0, 0, false},
                      ModeCase{"two_pages", 240, 160, 32, 2, 0, 0, false},
                      ModeCase{"a_flag_set", 240, 160, 32, 0, 1, 0, false},
                      ModeCase{"zero_width", 0, 160, 32, 0, 0, 0, false},
                      ModeCase{"negative_height", 240, -1, 32, 0, 0, 0, false},
                      ModeCase{"negative_refresh", 240, 160, 32, 0, 0, -1, false}),
    case_test::case_name);

// This test opens and closes its own screen without a fixture. Scancodes 72 and 127 read as held
// (-1), while the unheld 80 reads 0. Out-of-range values read 0, including 72 + 256, which shares
// its low byte with the held 72.
TEST(HeldKeys, OnlyScancodesZeroTo127CanBeHeld) {
    test_support::use_memory_backend(true);
    ASSERT_TRUE(gfx::set_screen_mode(240, 160, 32, 0, 0, 0));
    gfx::memory::hold_key(72, true);
    gfx::memory::hold_key(127, true);
    EXPECT_EQ(gfx::is_key_down(72), -1);
    EXPECT_EQ(gfx::is_key_down(127), -1);
    EXPECT_EQ(gfx::is_key_down(80), 0);
    for (const int outside : {-1, 128, 72 + 256, int_min, int_max})
        EXPECT_EQ(gfx::is_key_down(outside), 0) << outside;
    gfx::memory::hold_key(72, false);
    EXPECT_EQ(gfx::is_key_down(72), 0);
    gfx::close_screen();
    test_support::use_memory_backend(false);
}

}  // namespace
