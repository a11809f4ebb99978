/*
 * Finds the desktop's scale from the resource text Xlib kept when it opened the display.
 * xft_dpi_thousandths walks that text line by line and keeps the value of the last line named
 * Xft.dpi; decimal_thousandths turns the value into thousandths of a dot per inch.
 * desktop_picture_size passes that number with 96000 to size_at_scale, or returns the size
 * unchanged when no usable setting is found.
 */
#include "gfx/x11/x11_scale.h"

#include <cstring>

#include "gfx/x11/xlib_library.h"

namespace gfx {
namespace {

constexpr long thousandths_per_inch_at_1 = 96'000;  // 96 dots per inch: a scale of 1
// 999999 whole units become at most 999999999 thousandths, which fits even a 32-bit long.
constexpr int max_whole_digits = 6;  // far above any desktop's, far inside a long's thousandths

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// "192", "144.5", "120.": thousandths; nullopt for anything else, and for 0.
std::optional<long> decimal_thousandths(std::string_view text) {
    std::size_t at = 0;
    long whole = 0;
    int whole_digits = 0;
    for (; at < text.size() && is_digit(text[at]); ++at) {
        if (++whole_digits > max_whole_digits) return std::nullopt;
        whole = whole * 10 + (text[at] - '0');
    }
    long fraction = 0;
    int fraction_digits = 0;
    bool any_after_point = false;
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && is_digit(text[at]); ++at) {
            any_after_point = true;
            // Digits past the third are still read but dropped, so the value is cut short rather
            // than rounded: "144.56789" gives 144567.
            if (fraction_digits == 3) continue;
            fraction = fraction * 10 + (text[at] - '0');
            ++fraction_digits;
        }
    }
    // Rejects trailing text such as "96dpi", and text with no digits at all, such as "" or ".".
    if (at != text.size() || (whole_digits == 0 && !any_after_point)) return std::nullopt;
    // Pads the fraction to three digits: "144.5" reads as fraction 5 with one digit, which becomes
    // 500, so the value is 144500.
    for (; fraction_digits < 3; ++fraction_digits)
        fraction *= 10;
    const long value = whole * 1000 + fraction;
    if (value <= 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<long> xft_dpi_thousandths(std::string_view resources) {
    std::optional<long> dpi;
    while (!resources.empty()) {
        const std::size_t end = resources.find('\n');
        const std::string_view line = resources.substr(0, end);
        // Skips past the newline, or to the end when the last line has none, so that line is still
        // read.
        resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
        // A later line replaces an earlier one even when the later value is unusable, which leaves
        // nullopt.
        dpi = decimal_thousandths(trimmed(line.substr(colon + 1)));
    }
    return dpi;
}

PictureSize desktop_picture_size(Display* display, int width, int height) {
    // Xlib's own copy, ended by a NUL it added (the property's bytes up to any NUL of their own).
    const char* resources = XResourceManagerString(display);
    const auto dpi = resources == nullptr
                         ? std::nullopt
                         : xft_dpi_thousandths(std::string_view(resources, std::strlen(resources)));
    if (!dpi) return PictureSize{width, height};
    return size_at_scale(width, height, *dpi, thousandths_per_inch_at_1);
}

}  // namespace gfx
