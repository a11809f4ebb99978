#include "gfx/x11/x11_connect.h"

#include "gfx/os/call_within.h"
#include "gfx/os/quiet_stderr.h"
#include "gfx/window/answer_patience.h"
#include "gfx/x11/x11_errors.h"
#include "gfx/x11/xlib_library.h"

namespace gfx {

Display* open_display_in_time() {
    return call_within<Display*>(
               answer_patience_ms,
               [] {
                   // libxcb writes a refusing server's reason to stderr itself; an answer that
                   // comes after the bound is as quiet.
                   const QuietStderr quiet;
                   opening_display_on_this_thread(true);
                   Display* opened = XOpenDisplay(nullptr);
                   opening_display_on_this_thread(false);
                   return opened;
               },
               [](Display* late) {
                   if (late == nullptr) return;
                   // Nobody's display: should the server go away while it is closed, that is
                   // no lost display of the program's.
                   let_connection_break_quietly(late);
                   XCloseDisplay(late);
               })
        .value_or(nullptr);
}

}  // namespace gfx
