#include "gfx/x11/x11_keyboard.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "gfx/keys/evdev_keys.h"
#include "gfx/keys/key_codes.h"
#include "gfx/keys/set1_scancodes.h"
#include "gfx/x11/xlib_library.h"

namespace gfx {

int set1_from_x_keycode(unsigned int keycode) {
    return set1_from_usb_usage(
        usb_usage_from_evdev(evdev_from_x_keycode(static_cast<int>(keycode))));
}

int latin1_from_keysym(unsigned long keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return static_cast<int>(keysym);
    // Unicode keysyms: 0x01000000 + the code point.
    if (keysym >= 0x010000A0 && keysym <= 0x010000FF) return static_cast<int>(keysym & 0xFF);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<int>('0' + (keysym - XK_KP_0));
    switch (keysym) {
        case XK_KP_Space:
            return ' ';
        case XK_KP_Multiply:
            return '*';
        case XK_KP_Add:
            return '+';
        case XK_KP_Separator:
            return ',';
        case XK_KP_Subtract:
            return '-';
        case XK_KP_Decimal:
            return '.';
        case XK_KP_Divide:
            return '/';
        case XK_KP_Equal:
            return '=';
        default:
            return 0;
    }
}

TypedKey typed_key(XKeyEvent& event) {
    KeySym keysym = NoSymbol;
    char text[8];
    // The keysym through the layout, its shift levels and groups (the text it also writes is
    // in the locale's charset: the keysym says it the same in every locale).
    XLookupString(&event, text, sizeof text, &keysym, nullptr);
    TypedKey key;
    key.keysym = keysym;
    key.modifier = IsModifierKey(keysym);
    key.character = static_cast<char32_t>(latin1_from_keysym(keysym));
    key.press.symbol = static_cast<char32_t>(latin1_from_keysym(XLookupKeysym(&event, 0)));
    key.press.ctrl = (event.state & ControlMask) != 0;
    key.press.alt = (event.state & Mod1Mask) != 0;
    return key;
}

bool holds_focus_after(const XFocusChangeEvent& event, bool held_before) {
    if (event.type == FocusIn) {
        switch (event.detail) {
            case NotifyAncestor:          // from the root (or another ancestor) to the window
            case NotifyInferior:          // back from a descendant
            case NotifyNonlinear:         // from another window
            case NotifyVirtual:           // to a descendant, from an ancestor
            case NotifyNonlinearVirtual:  // to a descendant, from another window
                return true;
            default:  // NotifyPointer: the focus is the root's, the pointer merely over us
                return false;
        }
    }
    if (event.type == FocusOut && event.detail == NotifyInferior) return held_before;
    return false;
}

void hold_keys_in_keymap(const XKeymapEvent& keymap, std::array<bool, scancode_count>& held) {
    for (unsigned int keycode = 8; keycode < 256; ++keycode) {
        const auto byte = static_cast<unsigned char>(keymap.key_vector[keycode / 8]);
        if ((byte >> (keycode % 8) & 1) == 0) continue;
        const int set1 = set1_from_x_keycode(keycode);
        if (set1 > 0 && set1 < scancode_count) held[static_cast<std::size_t>(set1)] = true;
    }
}

}  // namespace gfx
