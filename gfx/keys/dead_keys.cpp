#include "gfx/keys/dead_keys.h"

#include <string_view>

namespace gfx {
namespace {

struct Accent {
    unsigned long keysym;
    unsigned char alone;  // the accent as a character of its own
    // The letters it goes on and, at the same position, the accented letters (Latin-1 bytes).
    std::string_view bases;
    std::string_view results;
};

// X keysyms dead_grave ... dead_cedilla.
constexpr Accent accents[] = {
    {0xFE50, '`', "AEIOUaeiou", "\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9"},
    {0xFE51, 0xB4, "AEIOUYaeiouy", "\xC1\xC9\xCD\xD3\xDA\xDD\xE1\xE9\xED\xF3\xFA\xFD"},
    {0xFE52, '^', "AEIOUaeiou", "\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB"},
    {0xFE53, '~', "ANOano", "\xC3\xD1\xD5\xE3\xF1\xF5"},
    {0xFE57, 0xA8, "AEIOUaeiouy", "\xC4\xCB\xCF\xD6\xDC\xE4\xEB\xEF\xF6\xFC\xFF"},
    {0xFE58, 0xB0, "Aa", "\xC5\xE5"},
    {0xFE5B, 0xB8, "Cc", "\xC7\xE7"},
};

const Accent* find(unsigned long keysym) {
    for (const Accent& a : accents)
        if (a.keysym == keysym) return &a;
    return nullptr;
}

}  // namespace

bool is_dead_keysym(unsigned long keysym) {
    return find(keysym) != nullptr;
}

int compose_dead_key(unsigned long dead_keysym, int base) {
    const Accent* accent = find(dead_keysym);
    if (accent == nullptr || base <= 0 || base > 0xFF) return 0;
    if (base == ' ') return accent->alone;
    const std::size_t at = accent->bases.find(static_cast<char>(base));
    if (at == std::string_view::npos) return 0;
    return static_cast<unsigned char>(accent->results[at]);
}

int dead_key_accent(unsigned long dead_keysym) {
    const Accent* accent = find(dead_keysym);
    return accent != nullptr ? accent->alone : 0;
}

}  // namespace gfx
