// The window's pictures on headless sway when memfd_create fails (a kernel or a sandbox without
// it, or no descriptor for one): another kind of shared memory takes its place, unnamed as a
// memfd is, and the window shows, its keys come (a virtual keyboard's Escape ends it). With no
// shared memory at all there is no window: the keys come from the terminal, and Escape there
// ends it. Either way with 0, nothing printed, the terminal as it was.

#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/gfx/probe_process.h"
#include "tests/gfx/sway_probe.h"
#include "tests/gfx/way_out.h"
#include "tests/support/case_name.h"
#include "tests/support/eventually.h"

namespace {

using namespace std::chrono_literals;
using test_support::eventually;

constexpr auto patience = 20s;
constexpr std::uint32_t probe_colour = 0x3366CC;  // facility_probe's default fill

// Names in /dev/shm that a pool of this process's would have, were it left there.
std::vector<std::string> named_pools(pid_t pid) {
    std::vector<std::string> names;
    const std::string prefix = "unicorn-" + std::to_string(pid) + "-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
}

struct MemoryCase {
    const char* name;
    std::vector<probe::FailingCall> failing;
    bool window;  // expected: the window shows
};

class SharedMemoryOnSway : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(SharedMemoryOnSway, TheWindowShowsOnAnotherKindOrTheTerminalHasTheKeys) {
    const MemoryCase& c = GetParam();
    if (const auto missing = probe::SwayProbe::missing()) GTEST_SKIP() << *missing;
    probe::SwayProbe sway;
    ASSERT_TRUE(sway.start()) << sway.error();
    probe::Options options = sway.options(probe::Input::terminal);
    options.failing_calls = c.failing;
    probe::ProbeProcess p(options);
    ASSERT_TRUE(p.started());
    ASSERT_EQ(probe::screen_opened(p, patience), std::optional<bool>(c.window))
        << probe::how_it_stands(p) << "; " << p.output();
    if (c.window) {
        ASSERT_TRUE(eventually([&] { return sway.picture_shown(probe_colour); }, patience))
            << "the window's picture never showed";
        EXPECT_EQ(named_pools(p.pid()), std::vector<std::string>{})
            << "shared memory left under a name";
        ASSERT_EQ(sway.type({"-k", "Escape"}), 0);
    } else {
        ASSERT_TRUE(probe::terminal_read_within(p, patience)) << "the terminal is left as it was";
        p.type("\x1b");
    }
    probe::expect_ended_by_escape(p, patience);
}

INSTANTIATE_TEST_SUITE_P(
    , SharedMemoryOnSway,
    ::testing::Values(MemoryCase{"memfd_missing", {{SYS_memfd_create, ENOSYS}}, true},
                      MemoryCase{"memfd_without_a_descriptor", {{SYS_memfd_create, EMFILE}}, true},
                      // Neither kind can be given a size: no buffer, so no window.
                      MemoryCase{"no_shared_memory",
                                 {{SYS_memfd_create, ENOSYS}, {SYS_ftruncate, EFBIG}},
                                 false}),
    case_test::case_name);

}  // namespace
