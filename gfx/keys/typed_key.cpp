#include "gfx/keys/typed_key.h"

#include "gfx/keys/dead_keys.h"
#include "gfx/keys/evdev_keys.h"
#include "gfx/keys/keysym_places.h"

namespace gfx {
namespace {

// The keypad's digits and point, as the keypad types them with NumLock on (KP_0 ... KP_9,
// KP_Decimal); without it the same keys type KP_Insert ... KP_Prior, KP_Delete.
bool keypad_digit(unsigned long keysym) {
    return (keysym >= 0xFFB0 && keysym <= 0xFFB9) || keysym == 0xFFAE;
}

// The press as the key its keysym names: the key the keysym's own code belongs to, whichever
// key typed it, and the keypad as NumLock has it for this keysym (Shift turns it over on X).
PressedKey press_by_keysym(const TypedKey& key) {
    PressedKey press = key.press;
    press.usage = usb_usage_from_evdev(evdev_from_keysym(key.keysym));
    press.num_lock = keypad_digit(key.keysym);
    return press;
}

}  // namespace

std::string latin1_code(char32_t character) {
    const bool printable =
        (character >= 0x20 && character < 0x7F) || (character >= 0xA0 && character <= 0xFF);
    if (!printable) return {};
    return std::string(1, static_cast<char>(character));
}

void DeadKeys::type(const TypedKey& key, KeyQueue& queue) {
    // Shift and the like type nothing, and leave a dead key waiting for its letter.
    if (key.modifier) return;
    if (is_dead_keysym(key.keysym)) {
        // The same dead key twice types its accent; another replaces the one waiting.
        if (waiting_ == key.keysym) {
            push_key_code(queue, latin1_code(static_cast<char32_t>(dead_key_accent(key.keysym))));
            waiting_ = 0;
        } else {
            waiting_ = key.keysym;
        }
        return;
    }
    const unsigned long dead = waiting_;
    waiting_ = 0;
    const std::string code = code_for_key_press(press_by_keysym(key));
    if (!code.empty()) {
        push_key_code(queue, code);
        return;
    }
    const std::string character = latin1_code(key.character);
    if (character.empty()) return;
    if (dead != 0) {
        const int base = static_cast<unsigned char>(character[0]);
        if (const int composed = compose_dead_key(dead, base)) {
            push_key_code(queue, latin1_code(static_cast<char32_t>(composed)));
            return;
        }
        push_key_code(queue, latin1_code(static_cast<char32_t>(dead_key_accent(dead))));
    }
    push_key_code(queue, character);
}

}  // namespace gfx
