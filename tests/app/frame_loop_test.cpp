// The frame loop's calls, their order and arguments, how held keys steer the sprite and how
// queued codes end the run.

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/animation.h"
#include "tests/app/recording_facility.h"
#include "tests/app/temp_art_dir.h"
#include "tests/support/case_name.h"

namespace {

using app_test::RecordingFacility;

constexpr int up = 72, down = 80, left = 75, right = 77;

// The loop over the default art in a working directory of its own, on a recording facility
// that the test scripts before it calls run().
template <class Base>
class LoopOnDefaultArt : public Base {
  protected:
    LoopOnDefaultArt() { dir.write_default_art(); }
    void run() { animation::run_animation(gfx); }

    // The frame's calls that start with `prefix`.
    std::vector<std::string> calls_of(int frame, const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& call : gfx.frame_calls(frame))
            if (call.rfind(prefix, 0) == 0) found.push_back(call);
        return found;
    }

    // The frame's one transparent put, the sprite's; else what is wrong with the frame.
    std::string sprite_put(int frame) const {
        std::vector<std::string> found;
        for (const std::string& call : calls_of(frame, "put_image("))
            if (call.find("transparent") != std::string::npos) found.push_back(call);
        if (found.size() != 1) return std::to_string(found.size()) + " transparent puts";
        return found.front();
    }

    app_test::TempArtDir dir;
    RecordingFacility gfx;
};

using FrameLoop = LoopOnDefaultArt<::testing::Test>;
using FrameLoopKeys = LoopOnDefaultArt<::testing::Test>;

// The index of the first of `calls` from `from` on that starts with `prefix`; calls.size() when
// none does.
std::size_t find_call(const std::vector<std::string>& calls, const std::string& prefix,
                      std::size_t from = 0) {
    for (std::size_t i = from; i < calls.size(); ++i)
        if (calls[i].rfind(prefix, 0) == 0) return i;
    return calls.size();
}

TEST_F(FrameLoop, OpensTheScreenThenLoadsEachPictureIntoAnImageOfItsOwnSize) {
    gfx.escape_on_frame = 1;
    run();
    ASSERT_EQ(gfx.frames_run, 1);
    const std::vector<std::string> start_up(gfx.calls.begin(),
                                            gfx.calls.begin() + gfx.frame_starts[0]);
    ASSERT_FALSE(start_up.empty());
    EXPECT_EQ(start_up.front(), "set_screen_mode(240, 160, 32, 0, 0, 0)");
    // The recording facility names the n-th image made "image<n>".
    std::vector<std::string> made;
    for (const std::string& call : start_up)
        if (call.rfind("create_image(", 0) == 0) made.push_back(call);
    const struct {
        std::string file;
        std::string made_as;
    } pictures[] = {
        {"background.bmp", "create_image(427, 160)"},
        {"unicorn1.bmp", "create_image(112, 79)"},
        {"unicorn2.bmp", "create_image(112, 79)"},
    };
    std::set<std::string> loaded_into;
    for (const auto& picture : pictures) {
        const std::string prefix = "load_bitmap(" + picture.file + ", image";
        const std::size_t load = find_call(start_up, prefix);
        ASSERT_LT(load, start_up.size()) << picture.file << " is not loaded";
        const std::size_t number = std::stoul(start_up[load].substr(prefix.size()));
        ASSERT_TRUE(number >= 1 && number <= made.size()) << start_up[load];
        EXPECT_EQ(made[number - 1], picture.made_as) << picture.file;
        EXPECT_TRUE(loaded_into.insert(start_up[load].substr(prefix.size())).second)
            << picture.file << " is loaded into an image already loaded";
    }
}

TEST_F(FrameLoop, EachFrameDrawsUnderTheLockAndSleeps18MsAfterIt) {
    gfx.escape_on_frame = 3;
    run();
    ASSERT_EQ(gfx.frames_run, 3);
    for (int frame = 1; frame <= 3; ++frame) {
        const std::vector<std::string> calls = gfx.frame_calls(frame);
        EXPECT_EQ(calls_of(frame, "lock_screen(").size(), 1u) << "frame " << frame;
        EXPECT_EQ(calls_of(frame, "unlock_screen(").size(), 1u) << "frame " << frame;
        EXPECT_EQ(calls_of(frame, "sleep_ms(").size(), 1u) << "frame " << frame;
        const std::size_t lock = find_call(calls, "lock_screen()");
        const std::size_t unlock = find_call(calls, "unlock_screen(-1, -1)");
        const std::size_t sleep = find_call(calls, "sleep_ms(18)");
        ASSERT_LT(lock, unlock) << "frame " << frame;
        ASSERT_LT(unlock, calls.size()) << "frame " << frame;
        EXPECT_LT(unlock, sleep) << "frame " << frame << " sleeps holding the lock, or not 18 ms";
        EXPECT_EQ(calls_of(frame, "put_image(").size(), 3u) << "frame " << frame;
        for (std::size_t put = find_call(calls, "put_image("); put < calls.size();
             put = find_call(calls, "put_image(", put + 1)) {
            EXPECT_TRUE(lock < put && put < unlock)
                << "frame " << frame << ": " << calls[put] << " outside the lock";
        }
    }
    // The lock is balanced when the loop ends.
    EXPECT_EQ(gfx::memory::lock_depth(), 0);
}

// Two copies of the background, 427 apart, cover the screen at each offset, and the sprite is
// drawn over them, after both.
TEST_F(FrameLoop, DrawsTwoBackgroundCopiesThenTheSprite) {
    gfx.escape_on_frame = 2;
    run();
    ASSERT_EQ(gfx.frames_run, 2);
    const struct {
        int frame;
        std::set<std::string> background_puts;
    } frames[] = {
        {1,
         {"put_image(screen, 424, 0, image1, opaque)", "put_image(screen, -3, 0, image1, opaque)"}},
        {2,
         {"put_image(screen, 421, 0, image1, opaque)", "put_image(screen, -6, 0, image1, opaque)"}},
    };
    for (const auto& f : frames) {
        const std::vector<std::string> puts = calls_of(f.frame, "put_image(");
        ASSERT_EQ(puts.size(), 3u) << "frame " << f.frame;
        EXPECT_EQ(std::set<std::string>(puts.begin(), puts.begin() + 2), f.background_puts)
            << "frame " << f.frame;
        EXPECT_EQ(puts.back(), sprite_put(f.frame)) << "frame " << f.frame;
    }
}

TEST_F(FrameLoop, ShowsSpriteFramesInRunsOfFiveAfterAnOpeningRunOfFour) {
    gfx.escape_on_frame = 20;
    run();

    std::string shown;
    for (int frame = 1; frame <= 20; ++frame) {
        const std::string sprite_call = sprite_put(frame);
        shown += sprite_call.find("image2") != std::string::npos   ? '1'
                 : sprite_call.find("image3") != std::string::npos ? '2'
                                                                   : '?';
    }
    EXPECT_EQ(shown, "11112222211111222221");
}

// Keys held on chosen frames, and where the sprite is drawn on a later frame.
struct SteerCase {
    const char* name;
    std::map<int, std::set<int>> held;
    int frames;
    std::string want_sprite_call_on_last_frame;
};

class FrameLoopSteering : public LoopOnDefaultArt<::testing::TestWithParam<SteerCase>> {};

TEST_P(FrameLoopSteering, DrawsTheSpriteWhereTheHeldKeysTookIt) {
    gfx.held_on_frame = GetParam().held;
    gfx.escape_on_frame = GetParam().frames;
    run();
    ASSERT_EQ(gfx.frames_run, GetParam().frames);
    EXPECT_EQ(sprite_put(GetParam().frames), GetParam().want_sprite_call_on_last_frame);
}

std::map<int, std::set<int>> holding(std::set<int> keys, int first_frame, int last_frame) {
    std::map<int, std::set<int>> held;
    for (int frame = first_frame; frame <= last_frame; ++frame)
        held[frame] = keys;
    return held;
}

INSTANTIATE_TEST_SUITE_P(
    , FrameLoopSteering,
    ::testing::Values(SteerCase{"right_on_frame_1_moves_at_once", holding({right}, 1, 1), 1,
                                "put_image(screen, 105, 50, image2, transparent)"},
                      SteerCase{"right_on_frames_2_to_3", holding({right}, 2, 3), 4,
                                "put_image(screen, 110, 50, image2, transparent)"},
                      SteerCase{"right_held_long_stops_at_130", holding({right}, 1, 30), 30,
                                "put_image(screen, 130, 50, image2, transparent)"},
                      SteerCase{"up_held_long_stops_at_40", holding({up}, 1, 9), 9,
                                "put_image(screen, 100, 40, image3, transparent)"},
                      SteerCase{"down_then_left",
                                [] {
                                    auto held = holding({down}, 1, 20);
                                    for (auto& [frame, keys] : holding({left}, 21, 45))
                                        held[frame] = keys;
                                    return held;
                                }(),
                                45, "put_image(screen, 0, 100, image3, transparent)"},
                      SteerCase{"opposite_keys_cancel", holding({left, right, up, down}, 1, 4), 4,
                                "put_image(screen, 100, 50, image2, transparent)"}),
    case_test::case_name);

TEST_F(FrameLoopKeys, EscapeBehindOtherCodesEndsTheRunWhenItReachesTheHead) {
    // Typed on frame 3: 'a', Up's two-byte code, the close request, then Escape: one code is
    // read per frame, so Escape is read on frame 6.
    gfx.typed_on_frame[3] = {"a", "\xffH", "\xffk", "\x1b"};
    run();
    EXPECT_EQ(gfx.frames_run, 6);
}

TEST_F(FrameLoopKeys, OnlyTheOneCharacterEscapeEndsTheRun) {
    // Escape's byte inside a two-byte code, and a plain character 27 + 255, do not end it.
    gfx.typed_on_frame[1] = {"\xff\x1b", "\x1b\xff", "x"};
    gfx.escape_on_frame = 10;
    run();
    EXPECT_EQ(gfx.frames_run, 10);
}

}  // namespace
