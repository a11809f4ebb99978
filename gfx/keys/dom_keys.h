#pragma once

// Key events of a web page (KeyboardEvent) into the facility's terms. `code` names the
// physical key whatever the layout ("ArrowUp", "Numpad8", "KeyA"), so it gives the USB HID
// usage and through it the set-1 scancode; `key` is what the key types under the layout ("a",
// "é", "8") or the name of a key that types nothing ("ArrowUp", "Escape", "Dead").

#include <string>
#include <string_view>

namespace gfx {

// The USB HID keyboard usage of a KeyboardEvent.code, or 0 for a code without one.
int usb_usage_from_dom_code(std::string_view code);

struct DomKeyDown {
    std::string_view code;
    std::string_view key;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

// The key code one keydown (a press or an auto-repeat) queues, or "" when it queues none.
std::string code_for_dom_key_down(const DomKeyDown& event);

}  // namespace gfx
