// Measures how long programs take from their start to the first whole frame of the animation in
// their windows, under one private Xvfb. Not a test: numbers to read.
//
//   first_frame_probe [--rounds=R] [--weston] [starts] [[--dpi=N] executable...]
//
// starts      starts of each executable per round (default 10)
// --rounds=R  repeat the whole round R times (default 1) to see how much the medians move
// --weston    on weston nested in the Xvfb (Wayland, no DISPLAY for the programs): the frame
//             is looked for on weston's output, wherever the compositor put the window
// --dpi=N     the executables after it start on a desktop of Xft.dpi N (set with xrdb before
//             each of their starts; the others' starts have none), and their frames are looked
//             for at the window's size, scaled by nearest neighbour; --dpi=0 ends that. On X11
//             only. The same executable may be named once without and once with it. Every
//             start of such a run is watched through the pixel at its window's centre, and the
//             whole window grabbed only once that is lit: a grab of a 480 x 320 window keeps
//             the server twelve times as long as one of 240 x 160, which would slow the very
//             start it times. The time is then that of the look after which the grab showed a
//             whole frame.
// executable  default: the program. Each runs from the folder of the shipped bitmaps and is
//             recognised by a window titled after its file name; the frame must match the
//             shipped art exactly. With several, their starts alternate and the order of each
//             turn flips (A B C, C B A, ...), so that a start never always follows the same
//             program; the first executable is then compared with each other one: the ratio of
//             their medians, and the spread of the ratios of their starts turn by turn.
//
// The time runs from just before the process is spawned to the request of the first grab that
// shows a whole frame. Grabs are 0.2 ms apart so that the probe does not take a core from the
// programs it measures. One start of each, not counted, warms the server and the page cache.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e/frame_matcher.h"
#include "tests/e2e/probe_arguments.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/sample_summary.h"
#include "tests/support/weston_session.h"
#include "tests/support/x11_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto poll_gap = 200us;
constexpr auto give_up_after = 5s;

// Each start's time by turn, nullopt for a start that showed no whole frame, so that the
// programs' starts pair up turn by turn.
using Turns = std::vector<std::optional<double>>;

struct Subject {
    std::filesystem::path executable;
    std::string title;  // its window's
    int dpi = 0;        // the desktop's Xft.dpi for its starts; 0: none set
    std::string label;  // in the report
    Turns round_ms;     // this round's starts
    Turns all_ms;       // every round's
    int missed = 0;
};

// Where the programs run: the Xvfb itself, or weston nested in it (`output` its window).
struct Desktop {
    x11_test::X11Session& x;
    const x11_test::WestonSession* weston = nullptr;
    x11_test::WindowId output = 0;
};

// One start on weston: as time_one_start, with the frame looked for on weston's output.
std::optional<double> time_one_start_on_weston(const Desktop& d, const e2e::Art& art,
                                               const std::filesystem::path& assets,
                                               const Subject& subject) {
    const auto start = Clock::now();
    std::optional<double> result;
    {
        auto env = d.weston->client_env();
        e2e::ProgramProcess program(
            e2e::ProgramOptions{subject.executable, assets, env, {"DISPLAY"}, {}});
        if (!program.started()) return std::nullopt;
        while (Clock::now() - start < give_up_after) {
            const auto asked = Clock::now();
            const auto grab = d.x.grab(d.output);
            if (grab && e2e::find_frame_on_black(art, *grab)) {
                result = std::chrono::duration<double, std::milli>(asked - start).count();
                break;
            }
            std::this_thread::sleep_for(poll_gap);
        }
    }  // the program is killed here
    // Until weston has dropped the old window its frames could time the next start.
    const auto deadline = Clock::now() + give_up_after;
    while (Clock::now() < deadline) {
        const auto grab = d.x.grab(d.output);
        if (grab && !e2e::find_frame_on_black(art, *grab)) break;
        std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(50ms);
    return result;
}

// Whether the centre pixel of `window` is lit (not black).
bool centre_lit(x11_test::X11Session& x, x11_test::WindowId window,
                const x11_test::WindowGeometry& size) {
    const auto pixel = x.grab(window, size.width / 2, size.height / 2, 1, 1);
    return pixel && !pixel->rgb.empty() && pixel->rgb[0] != 0;
}

// One start: milliseconds to the first whole frame, nullopt if none came in time. `scaled_run`:
// the desktop's resources set for each start, and the window watched through its centre first.
std::optional<double> time_one_start(x11_test::X11Session& x, const e2e::Art& art,
                                     const std::filesystem::path& assets, const Subject& subject,
                                     bool scaled_run) {
    // The desktop's resources for this start, before its clock runs.
    if (scaled_run) {
        std::string resources;
        if (subject.dpi > 0)
            resources.append("Xft.dpi:\t").append(std::to_string(subject.dpi)).append("\n");
        if (!x.load_resources(resources)) return std::nullopt;
    }
    const auto start = Clock::now();
    std::optional<double> result;
    std::optional<x11_test::WindowId> window;
    {
        e2e::ProgramProcess program(
            e2e::ProgramOptions{subject.executable,
                                assets,
                                {{"DISPLAY", x.display_name()}, {"UNICORN_GFX_BACKEND", "x11"}},
                                {},
                                {}});
        if (!program.started()) return std::nullopt;
        std::optional<x11_test::WindowGeometry> size;
        while (Clock::now() - start < give_up_after) {
            if (!window) window = x.find_window(subject.title, 0ms);
            if (window && scaled_run && !size) size = x.geometry(*window);
            if (window) {
                const auto asked = Clock::now();
                if (size && !centre_lit(x, *window, *size)) {
                    std::this_thread::sleep_for(poll_gap);
                    continue;
                }
                const auto grab = x.grab(*window);
                const bool whole = grab && (subject.dpi > 0 ? e2e::identify_scaled_frame(art, *grab)
                                                            : e2e::identify_frame(art, *grab));
                if (whole) {
                    result = std::chrono::duration<double, std::milli>(asked - start).count();
                    break;
                }
            }
            std::this_thread::sleep_for(poll_gap);
        }
    }  // the program is killed here
    // Until the server has dropped the old window, the next start of the same program could be
    // timed by the old window's frames.
    const auto deadline = Clock::now() + give_up_after;
    while (window && x.window_exists(*window) && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    // Let the server finish with the old client before the next one starts.
    std::this_thread::sleep_for(50ms);
    return result;
}

void print(const Subject& subject, const Turns& turns) {
    const e2e::Spread s = e2e::summarise(e2e::present(turns));
    if (s.count == 0) {
        std::printf("  %-17s no whole frame seen (%d missed)\n", subject.label.c_str(),
                    subject.missed);
        return;
    }
    std::printf(
        "  %-17s median %6.1f ms  min %6.1f  max %6.1f  middle half %.1f-%.1f (%zu starts)\n",
        subject.label.c_str(), s.median, s.min, s.max, s.q1, s.q3, s.count);
}

// The first program against another: the ratio of the medians, and the spread of the ratios of
// the starts taken in the same turn.
void print_ratio(const Subject& first, const Turns& first_turns, const Subject& other,
                 const Turns& other_turns) {
    const e2e::Spread a = e2e::summarise(e2e::present(first_turns));
    const e2e::Spread b = e2e::summarise(e2e::present(other_turns));
    const e2e::Spread pairs = e2e::summarise(e2e::paired_ratios(first_turns, other_turns));
    if (a.count == 0 || b.count == 0 || pairs.count == 0) return;
    std::printf(
        "  %s / %s: medians %.3f; turn by turn median %.3f  min %.3f  max %.3f  "
        "middle half %.3f-%.3f (%zu pairs)\n",
        first.label.c_str(), other.label.c_str(), a.median / b.median, pairs.median, pairs.min,
        pairs.max, pairs.q1, pairs.q3, pairs.count);
}

void print_all(const std::vector<Subject>& subjects, bool whole_run) {
    for (const Subject& subject : subjects)
        print(subject, whole_run ? subject.all_ms : subject.round_ms);
    for (std::size_t k = 1; k < subjects.size(); ++k) {
        const Subject& first = subjects.front();
        const Subject& other = subjects[k];
        print_ratio(first, whole_run ? first.all_ms : first.round_ms, other,
                    whole_run ? other.all_ms : other.round_ms);
    }
}

using e2e::is_count;
using e2e::parse_count;

}  // namespace

int main(int argc, char** argv) {
    int starts = 10;
    int rounds = 1;
    std::vector<Subject> subjects;
    bool starts_given = false;
    bool on_weston = false;
    int dpi = 0;
    bool scaled_run = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        constexpr std::string_view rounds_flag = "--rounds=";
        constexpr std::string_view dpi_flag = "--dpi=";
        if (arg == "--weston") {
            on_weston = true;
        } else if (arg.starts_with(dpi_flag)) {
            const std::string_view value = arg.substr(dpi_flag.size());
            dpi = value == "0" ? 0 : parse_count(value);
            scaled_run = scaled_run || dpi > 0;
        } else if (arg.starts_with(rounds_flag)) {
            rounds = parse_count(arg.substr(rounds_flag.size()));
        } else if (!starts_given && subjects.empty() && is_count(arg)) {
            starts = parse_count(arg);
            starts_given = true;
        } else {
            const std::filesystem::path path = std::filesystem::absolute(arg);
            std::string label = path.stem().string();
            if (dpi > 0) label.append("@").append(std::to_string(dpi)).append("dpi");
            subjects.push_back(Subject{path, path.stem().string(), dpi, label, {}, {}, 0});
        }
    }
    if (subjects.empty()) {
        const std::filesystem::path program = UNICORN_EXECUTABLE;
        subjects.push_back(
            Subject{program, program.stem().string(), 0, program.stem().string(), {}, {}, 0});
    }

    const std::filesystem::path assets = UNICORN_ASSETS_DIR;
    x11_test::X11Session x(on_weston ? x11_test::WestonSession::nested_server()
                                     : x11_test::ServerOptions{});
    const auto art = e2e::load_art(assets);
    if (!x.ok() || !art) {
        std::fprintf(stderr, "no X server or no art: %s\n", x.error().c_str());
        return 1;
    }
    std::unique_ptr<x11_test::WestonSession> weston;
    Desktop desktop{x};
    if (on_weston) {
        weston = std::make_unique<x11_test::WestonSession>(
            x11_test::WestonSession::Backend::nested_x11, x.display_name());
        const auto output =
            weston->ok() ? x.find_window(x11_test::WestonSession::output_title, 10s) : std::nullopt;
        if (!output) {
            std::fprintf(stderr, "no weston: %s\n", weston->error().c_str());
            return 1;
        }
        desktop.weston = weston.get();
        desktop.output = *output;
        // weston draws its pointer into its output, in the top-left corner where it starts (the X
        // pointer moved over weston's window does not move it); a window placed there has a
        // corner of its picture hidden. The X pointer is left off weston's window.
        x.move_pointer(0, 0);
        x.move_pointer(1279, 799);
    }
    const auto time_start = [&](const Subject& subject) {
        return on_weston ? time_one_start_on_weston(desktop, *art, assets, subject)
                         : time_one_start(x, *art, assets, subject, scaled_run);
    };
    for (const Subject& subject : subjects)
        time_start(subject);

    for (int round = 1; round <= rounds; ++round) {
        for (Subject& subject : subjects)
            subject.round_ms.clear();
        for (int start = 0; start < starts; ++start) {
            for (std::size_t k = 0; k < subjects.size(); ++k) {
                Subject& subject = subjects[start % 2 == 0 ? k : subjects.size() - 1 - k];
                const auto ms = time_start(subject);
                subject.round_ms.push_back(ms);
                subject.all_ms.push_back(ms);
                if (!ms) ++subject.missed;
            }
        }
        std::printf("round %d of %d, from start to the first whole frame:\n", round, rounds);
        print_all(subjects, false);
    }
    if (rounds > 1) {
        std::printf("all %d rounds:\n", rounds);
        print_all(subjects, true);
    }
    bool every_one_seen = true;
    for (const Subject& subject : subjects) {
        if (subject.missed > 0) {
            std::printf("%s: %d starts showed no whole frame within 5 s\n", subject.label.c_str(),
                        subject.missed);
            every_one_seen = false;
        }
    }
    return every_one_seen ? 0 : 1;
}
