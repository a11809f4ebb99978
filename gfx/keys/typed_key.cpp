#include "gfx/keys/typed_key.h"

#include "gfx/keys/dead_keys.h"

namespace gfx {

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
    const std::string code = code_for_key_press(key.press);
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
