// A lost display reported through the link ends the process, through the facility's handler,
// with status 69 even should that handler return.

#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx/backend.h"
#include "gfx/screen.h"
#include "gfx/screen_link.h"

namespace {

[[noreturn]] void end_with_status_5() {
    std::_Exit(5);
}

void returns() {}

TEST(LinkLostDisplayDeathTest, EndsTheProcessThroughTheFacilitysHandler) {
    gfx::Screen screen;
    const gfx::ScreenLink link(screen, end_with_status_5);
    EXPECT_EXIT(link.display_lost(), ::testing::ExitedWithCode(5), "");
}

TEST(LinkLostDisplayDeathTest, EndsWith69EvenIfTheHandlerReturns) {
    gfx::Screen screen;
    const gfx::ScreenLink link(screen, returns);
    EXPECT_EXIT(link.display_lost(), ::testing::ExitedWithCode(gfx::display_lost_exit_status), "");
}

}  // namespace
