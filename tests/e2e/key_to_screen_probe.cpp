// Measures how long programs take from an arrow key going down to the first grab of their
// window that shows the sprite moved, under one private Xvfb. Not a test: numbers to read.
//
//   key_to_screen_probe [--runs=R] [presses] [executable...]
//
// presses     presses of an arrow per run of each executable (default 20)
// --runs=R    runs of each executable (default 2); the runs alternate between the executables
//             and the order of each turn flips (A B C, C B A, ...)
// executable  default: the program. Each runs from the folder of the shipped bitmaps and is
//             recognised by a window titled after its file name, which is given the focus once
//             it shows a whole frame of the shipped art.
//
// Each press: wait a while, of a random length spanning a few frames so that presses land all
// through the frame cycle; find the sprite in a whole frame; press Left or Right (whichever
// leaves room to move) through XTEST; grab every 0.2 ms until the sprite shows one or more
// steps along; release. The time runs from just before the press to the request of that grab;
// a press whose grab is not a whole frame of the animation with the sprite moved does not
// count. Prints each run's and each program's median and spread, then the first executable
// against each other one: the ratio of their medians and the spread of the ratios of their
// runs' medians, run by run.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e/frame_matcher.h"
#include "tests/e2e/probe_arguments.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/sample_summary.h"
#include "tests/support/x11_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto poll_gap = 200us;
constexpr auto give_up_after = 5s;
constexpr auto no_move_after = 1s;
constexpr int sprite_step = 5;  // pixels the sprite moves a frame while an arrow is held
constexpr int steps_looked_for = 3;

struct Subject {
    std::filesystem::path executable;
    std::string title;
    std::vector<double> presses_ms;                 // every run's presses
    std::vector<std::optional<double>> run_median;  // each run's median, nullopt if none
    int missed = 0;
};

// How finely the waiting grabs cut time: a press is seen up to one grab-to-grab gap late.
struct PollTally {
    long grabs = 0;
    double ms = 0;
};

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The frame the window shows, retried for a moment in case a grab catches a frame half sent.
std::optional<e2e::ShownFrame> whole_frame(x11_test::X11Session& x, const e2e::Art& art,
                                           x11_test::WindowId window,
                                           std::chrono::milliseconds within) {
    const auto deadline = Clock::now() + within;
    do {
        if (const auto grab = x.grab(window)) {
            if (const auto frame = e2e::identify_frame(art, *grab)) return frame;
        }
        std::this_thread::sleep_for(2ms);
    } while (Clock::now() < deadline);
    return std::nullopt;
}

// Whether the grab shows either sprite frame `steps_looked_for` or fewer steps of `dx` from
// where `before` had it.
bool moved(const e2e::Art& art, const x11_test::WindowPixels& grab, const e2e::ShownFrame& before,
           int dx) {
    for (int step = 1; step <= steps_looked_for; ++step) {
        for (int frame = 1; frame <= 2; ++frame) {
            if (e2e::sprite_shown_at(art, grab, frame, before.sprite_x + step * dx,
                                     before.sprite_y))
                return true;
        }
    }
    return false;
}

// One press: milliseconds from the key going down to the grab that shows the sprite moved.
std::optional<double> time_one_press(x11_test::X11Session& x, const e2e::Art& art,
                                     x11_test::WindowId window, PollTally& tally) {
    const auto before = whole_frame(x, art, window, 200ms);
    if (!before) return std::nullopt;
    // Towards the side with room: the sprite's left edge stays within 0-130.
    const int dx = before->sprite_x <= 65 ? sprite_step : -sprite_step;
    const char* key = dx > 0 ? "Right" : "Left";

    const auto pressed = Clock::now();
    if (!x.key_down(key)) return std::nullopt;
    std::optional<double> result;
    std::optional<x11_test::WindowPixels> seen;
    while (Clock::now() - pressed < no_move_after) {
        const auto asked = Clock::now();
        auto grab = x.grab(window);
        ++tally.grabs;
        if (grab && moved(art, *grab, *before, dx)) {
            result = ms_between(pressed, asked);
            seen = std::move(grab);
            break;
        }
        std::this_thread::sleep_for(poll_gap);
    }
    tally.ms += ms_between(pressed, Clock::now());
    x.key_up(key);
    if (!seen) return std::nullopt;
    // Counted only when the grab is a whole frame, with the sprite where the steps took it.
    const auto after = e2e::identify_frame(art, *seen);
    if (!after || after->sprite_y != before->sprite_y || after->sprite_x == before->sprite_x ||
        (after->sprite_x - before->sprite_x) % dx != 0)
        return std::nullopt;
    return result;
}

// One run: starts the program, waits for its first whole frame, focuses its window and times
// `presses` presses. Returns the times of the presses that counted.
std::vector<double> time_one_run(x11_test::X11Session& x, const e2e::Art& art,
                                 const std::filesystem::path& assets, Subject& subject, int presses,
                                 std::mt19937& random, PollTally& tally) {
    std::vector<double> times;
    std::optional<x11_test::WindowId> window;
    {
        e2e::ProgramProcess program(
            e2e::on_x_display(subject.executable, assets, x.display_name()));
        if (program.started()) window = x.find_window(subject.title, give_up_after);
        if (!window || !whole_frame(x, art, *window, give_up_after) || !x.focus_window(*window)) {
            subject.missed += presses;
        } else {
            // From 80 ms, for the last step and release to pass, to 120 ms: two frames' spread.
            std::uniform_int_distribution<int> pause_us(80'000, 120'000);
            for (int press = 0; press < presses; ++press) {
                std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
                if (const auto ms = time_one_press(x, art, *window, tally))
                    times.push_back(*ms);
                else
                    ++subject.missed;
            }
        }
    }  // the program is killed here
    // The next run of the same program must not be timed by this window's frames.
    const auto deadline = Clock::now() + give_up_after;
    while (window && x.window_exists(*window) && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms);
    return times;
}

void print(const std::string& title, const std::vector<double>& times, const char* unit) {
    const e2e::Spread s = e2e::summarise(times);
    if (s.count == 0) {
        std::printf("  %-17s no press seen on screen\n", title.c_str());
        return;
    }
    std::printf("  %-17s median %6.1f ms  min %6.1f  max %6.1f  middle half %.1f-%.1f (%zu %s)\n",
                title.c_str(), s.median, s.min, s.max, s.q1, s.q3, s.count, unit);
}

using e2e::is_count;
using e2e::parse_count;

}  // namespace

int main(int argc, char** argv) {
    int presses = 20;
    int runs = 2;
    std::vector<Subject> subjects;
    bool presses_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        constexpr std::string_view runs_flag = "--runs=";
        if (arg.starts_with(runs_flag)) {
            runs = parse_count(arg.substr(runs_flag.size()));
        } else if (!presses_given && subjects.empty() && is_count(arg)) {
            presses = parse_count(arg);
            presses_given = true;
        } else {
            const std::filesystem::path path = std::filesystem::absolute(arg);
            subjects.push_back(Subject{path, path.stem().string(), {}, {}, 0});
        }
    }
    if (subjects.empty()) {
        const std::filesystem::path program = UNICORN_EXECUTABLE;
        subjects.push_back(Subject{program, program.stem().string(), {}, {}, 0});
    }

    const std::filesystem::path assets = UNICORN_ASSETS_DIR;
    x11_test::X11Session x;
    const auto art = e2e::load_art(assets);
    if (!x.ok() || !art) {
        std::fprintf(stderr, "no X server or no art: %s\n", x.error().c_str());
        return 1;
    }
    std::mt19937 random{std::random_device{}()};
    PollTally tally;

    for (int run = 1; run <= runs; ++run) {
        std::printf("run %d of %d, from an arrow going down to the sprite seen moved:\n", run,
                    runs);
        for (std::size_t k = 0; k < subjects.size(); ++k) {
            Subject& subject = subjects[run % 2 == 1 ? k : subjects.size() - 1 - k];
            const std::vector<double> times =
                time_one_run(x, *art, assets, subject, presses, random, tally);
            subject.presses_ms.insert(subject.presses_ms.end(), times.begin(), times.end());
            subject.run_median.push_back(
                times.empty() ? std::nullopt : std::optional(e2e::summarise(times).median));
            print(subject.title, times, "presses");
        }
    }
    std::printf("all %d runs:\n", runs);
    for (const Subject& subject : subjects)
        print(subject.title, subject.presses_ms, "presses");
    const Subject& first = subjects.front();
    for (std::size_t k = 1; k < subjects.size(); ++k) {
        const Subject& other = subjects[k];
        const e2e::Spread a = e2e::summarise(first.presses_ms);
        const e2e::Spread b = e2e::summarise(other.presses_ms);
        const e2e::Spread pairs =
            e2e::summarise(e2e::paired_ratios(first.run_median, other.run_median));
        if (a.count == 0 || b.count == 0 || pairs.count == 0) continue;
        std::printf(
            "  %s / %s: medians %.3f; run by run median %.3f  min %.3f  max %.3f  "
            "middle half %.3f-%.3f (%zu runs)\n",
            first.title.c_str(), other.title.c_str(), a.median / b.median, pairs.median, pairs.min,
            pairs.max, pairs.q1, pairs.q3, pairs.count);
    }
    if (tally.grabs > 0)
        std::printf("while waiting, a grab every %.2f ms on average\n",
                    tally.ms / static_cast<double>(tally.grabs));
    bool every_one_seen = true;
    for (const Subject& subject : subjects) {
        if (subject.missed > 0) {
            std::printf("%s: %d presses not seen on screen as a whole frame within 1 s\n",
                        subject.title.c_str(), subject.missed);
            every_one_seen = false;
        }
    }
    return every_one_seen ? 0 : 1;
}
