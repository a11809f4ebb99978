// The window system going away under the running program, in each of the three ways it
// happens: the X server ends, another client kills the program's connection (xkill), another
// client destroys its window. The program must end by itself, promptly, silently, not by a
// signal, and with the status that says the display was lost (not 0: that is Escape's).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>

#include "gfx/backend.h"
#include "tests/e2e/art_directory.h"
#include "tests/e2e/program_process.h"
#include "tests/e2e/silent_exit.h"
#include "tests/support/x11_session.h"

namespace {

using namespace std::chrono_literals;

enum class Loss { server_ends, client_killed, window_destroyed };

struct LossCase {
    Loss loss;
    const char* name;
};

// Printed as its name, so that test listings (and CTest's test names) stay readable and stable.
void PrintTo(const LossCase& c, std::ostream* os) {
    *os << c.name;
}

class LostDisplay : public ::testing::TestWithParam<LossCase> {};

TEST_P(LostDisplay, EndsPromptlyAndSilentlyWithTheLostDisplayStatus) {
    x11_test::X11Session x;
    ASSERT_TRUE(x.ok()) << x.error();
    e2e::ArtDirectory dir(UNICORN_ASSETS_DIR);
    e2e::ProgramProcess program(
        e2e::on_x_display(UNICORN_EXECUTABLE, dir.path(), x.display_name()));
    ASSERT_TRUE(program.started());
    const auto window = x.find_window("unicorn", 10s);
    ASSERT_TRUE(window) << "no window titled \"unicorn\"";
    switch (GetParam().loss) {
        case Loss::server_ends:
            x.end_server();
            break;
        case Loss::client_killed:
            ASSERT_TRUE(x.kill_client(*window));
            break;
        case Loss::window_destroyed:
            ASSERT_TRUE(x.destroy_window(*window));
            break;
    }
    EXPECT_TRUE(e2e::ended_silently_with(program, gfx::display_lost_exit_status, 3s));
}

INSTANTIATE_TEST_SUITE_P(, LostDisplay,
                         ::testing::Values(LossCase{Loss::server_ends, "ServerEnds"},
                                           LossCase{Loss::client_killed, "ClientKilled"},
                                           LossCase{Loss::window_destroyed, "WindowDestroyed"}),
                         [](const ::testing::TestParamInfo<LossCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

}  // namespace
