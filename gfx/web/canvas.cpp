#include "gfx/web/canvas.h"

#include <emscripten.h>

namespace gfx {
namespace {

// At a device pixel ratio of r, a CSS pixel is r device pixels. The canvas is shown at a whole
// number of device pixels a pixel (r rounded, at least 1): 1:1 at a ratio of 1, 2 x 2 at 2, and
// never a fraction that would smear pixels across device pixels. `pixelated` keeps the
// browser from smoothing the enlargement. The page's zoom changes the ratio and fires resize.
EM_JS(int, open_page_canvas, (int width, int height), {
    var canvas = Module['canvas'];
    if (!canvas || !canvas.getContext) return 0;
    var context = canvas.getContext('2d', {alpha : false});
    if (!context) return 0;
    canvas.width = width;
    canvas.height = height;
    canvas.style.imageRendering = 'pixelated';
    var fit = function() {
        var ratio = window.devicePixelRatio || 1;
        var scale = Math.max(1, Math.round(ratio));
        canvas.style.width = (width * scale / ratio) + 'px';
        canvas.style.height = (height * scale / ratio) + 'px';
    };
    fit();
    window.addEventListener('resize', fit);
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    Module['screenCanvas'] = {context : context, fit : fit};
    return 1;
});

// The rows as an ImageData over the program's memory: no copy on our side of the call.
EM_JS(void, show_page_canvas_rows, (const void* rgba, int width, int first_row, int row_count), {
    var screen = Module['screenCanvas'];
    if (!screen) return;
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * row_count * 4);
    screen.context.putImageData(new ImageData(bytes, width, row_count), 0, first_row);
});

EM_JS(void, close_page_canvas, (), {
    var screen = Module['screenCanvas'];
    if (!screen) return;
    window.removeEventListener('resize', screen.fit);
    Module['screenCanvas'] = null;
});

}  // namespace

bool open_canvas(int width, int height) {
    return open_page_canvas(width, height) != 0;
}

void show_canvas_rows(const std::uint8_t* rgba, int width, int first_row, int row_count) {
    show_page_canvas_rows(rgba, width, first_row, row_count);
}

void close_canvas() {
    close_page_canvas();
}

}  // namespace gfx
