#pragma once

// Keys as the Linux kernel numbers them (evdev, linux/input-event-codes.h): what an X server
// using evdev sends as keycode - 8, and what a Wayland compositor sends as is. Mapped to USB HID
// usages, the language of the set-1 and key-code tables, so that those stay the one truth.

namespace gfx {

// The USB HID keyboard usage of an evdev key code, or 0 for a key without one.
int usb_usage_from_evdev(int evdev_code);

// The evdev key code of an X keycode, on every server that uses evdev (Xorg, Xvfb, Xwayland).
constexpr int evdev_from_x_keycode(int keycode) {
    return keycode - 8;
}

}  // namespace gfx
