// The window backend of a web page: the screen on a canvas, keys from the page's key events.
//
// A page has one thread, the browser's, and the program runs on it, so this backend has no
// thread of its own. The program hands the thread back to the browser in every sleep (see
// gfx/os/web/sleep.cpp); the page's events are delivered then, and the callbacks below run
// between two frames, never inside one. Frames reach the canvas from the present wake, which
// the outermost unlock calls once the frame is whole. Closing the tab needs nothing of ours.

#include <emscripten/html5.h>

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/backend.h"
#include "gfx/keys/dom_keys.h"
#include "gfx/keys/set1_scancodes.h"
#include "gfx/platforms/backend_starts.h"
#include "gfx/web/canvas.h"

namespace gfx {
namespace {

const char* const page_window = EMSCRIPTEN_EVENT_TARGET_WINDOW;

class WebBackend final : public Backend {
  public:
    explicit WebBackend(ScreenLink& link) : link_(link) {}

    ~WebBackend() override {
        emscripten_set_keydown_callback(page_window, nullptr, false, nullptr);
        emscripten_set_keyup_callback(page_window, nullptr, false, nullptr);
        emscripten_set_blur_callback(page_window, nullptr, false, nullptr);
        emscripten_set_focus_callback(page_window, nullptr, false, nullptr);
        link_.set_wake(PresentWake{});
        close_canvas();  // the canvas keeps the last frame
    }

    bool start() {
        if (!open_canvas(link_.width(), link_.height())) return false;
        rgba_.resize(static_cast<std::size_t>(link_.width()) *
                     static_cast<std::size_t>(link_.height()) * 4);
        link_.set_wake(PresentWake{&WebBackend::present, this});
        emscripten_set_keydown_callback(page_window, this, false, &WebBackend::on_key_down);
        emscripten_set_keyup_callback(page_window, this, false, &WebBackend::on_key_up);
        emscripten_set_blur_callback(page_window, this, false, &WebBackend::on_focus_change);
        emscripten_set_focus_callback(page_window, this, false, &WebBackend::on_focus_change);
        return true;
    }

    // Keys that came while the program held the lock, which a callback cannot (the program
    // holds it only between two of its own calls, so this is for safety's sake).
    void pump() override { link_.hand_over_keys(); }

  private:
    // A frame still being drawn is left alone: its unlock wakes us again.
    static void present(void* context) {
        auto& self = *static_cast<WebBackend*>(context);
        self.link_.take_frame(
            [&self](const Image& framebuffer, RowSpan rows) { self.show(framebuffer, rows); });
    }

    void show(const Image& framebuffer, RowSpan rows) {
        if (rows.empty()) return;
        // 0xAARRGGBB to the canvas's R, G, B, A bytes. The top byte plays no part in what is
        // shown (a transparent put writes 0 there), so every pixel is opaque.
        const int width = framebuffer.width;
        const auto first =
            static_cast<std::size_t>(rows.first_row) * static_cast<std::size_t>(width);
        const auto count = static_cast<std::size_t>(rows.last_row - rows.first_row + 1) *
                           static_cast<std::size_t>(width);
        std::uint8_t* out = rgba_.data() + first * 4;
        for (std::size_t i = 0; i < count; ++i) {
            const Pixel p = framebuffer.pixels[first + i];
            out[i * 4 + 0] = static_cast<std::uint8_t>(p >> 16);
            out[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
            out[i * 4 + 2] = static_cast<std::uint8_t>(p);
            out[i * 4 + 3] = 0xFF;
        }
        show_canvas_rows(out, width, rows.first_row, rows.last_row - rows.first_row + 1);
    }

    static EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* event, void* context) {
        auto& self = *static_cast<WebBackend*>(context);
        const int usage = usb_usage_from_dom_code(event->code);
        if (usage > 0 && usage <= last_mapped_usb_usage)
            self.down_[static_cast<std::size_t>(usage)] = true;
        // One code a press and one an auto-repeat, as the page delivers them.
        const std::string code = code_for_dom_key_down(DomKeyDown{
            event->code, event->key, event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0});
        if (!code.empty()) self.link_.typed(code);
        self.publish();
        return claims(*event) ? EM_TRUE : EM_FALSE;
    }

    static EM_BOOL on_key_up(int, const EmscriptenKeyboardEvent* event, void* context) {
        auto& self = *static_cast<WebBackend*>(context);
        const int usage = usb_usage_from_dom_code(event->code);
        if (usage > 0 && usage <= last_mapped_usb_usage)
            self.down_[static_cast<std::size_t>(usage)] = false;
        self.publish();
        return claims(*event) ? EM_TRUE : EM_FALSE;
    }

    // Losing the focus (another tab, window or frame) or getting it back: what was held then is
    // unknown, as its release went elsewhere, so nothing is held.
    static EM_BOOL on_focus_change(int, const EmscriptenFocusEvent*, void* context) {
        auto& self = *static_cast<WebBackend*>(context);
        self.down_ = {};
        self.publish();
        return EM_FALSE;
    }

    // Whether the page keeps the key from the browser: the keys the program reads would
    // otherwise scroll the page (arrows, space, the keypad) or move the focus (Tab). Shortcuts
    // with Ctrl, Alt or the command key, and the function keys, stay the browser's.
    static bool claims(const EmscriptenKeyboardEvent& event) {
        if (event.ctrlKey || event.altKey || event.metaKey) return false;
        const int usage = usb_usage_from_dom_code(event.code);
        constexpr int usage_f1 = 58, usage_f12 = 69;
        return usage > 0 && !(usage >= usage_f1 && usage <= usage_f12);
    }

    // Hands the held keys and the codes waiting here to the program, unless it holds the lock.
    void publish() {
        std::array<bool, scancode_count> held{};
        for (std::size_t usage = 0; usage < down_.size(); ++usage) {
            if (!down_[usage]) continue;
            const int scancode = set1_from_usb_usage(static_cast<int>(usage));
            // The arrow block and the keypad's 8/2/4/6 answer to one scancode: held while
            // either is down.
            if (scancode > 0 && scancode < scancode_count)
                held[static_cast<std::size_t>(scancode)] = true;
        }
        link_.hold_keys(held);
        link_.hand_over_keys();
    }

    ScreenLink& link_;
    std::vector<std::uint8_t> rgba_;
    std::array<bool, last_mapped_usb_usage + 1> down_{};  // by USB usage
};

}  // namespace

std::unique_ptr<Backend> start_web_backend(ScreenLink& link) {
    if (link.width() <= 0 || link.height() <= 0) return nullptr;
    auto backend = std::make_unique<WebBackend>(link);
    if (!backend->start()) return nullptr;
    return backend;
}

}  // namespace gfx
