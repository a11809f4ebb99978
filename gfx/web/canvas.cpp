#include "gfx/web/canvas.h"

#include <emscripten.h>

namespace gfx {
namespace {

// At a device pixel ratio of r, a CSS pixel is r device pixels. The canvas takes its size in
// CSS pixels, as every page's content does (240 x 160 at any zoom, as a desktop's window takes
// the desktop's units), rounded to whole device pixels so that no edge is smeared; `pixelated`
// fills them by nearest neighbour, never blending: each pixel an exact 2 x 2 block at 2, 1 or 2
// device pixels wide at 1.5. The canvas keeps following the ratio after the program ends, as it
// keeps the last frame.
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
        canvas.style.width = (Math.max(1, Math.round(width * ratio)) / ratio) + 'px';
        canvas.style.height = (Math.max(1, Math.round(height * ratio)) / ratio) + 'px';
    };
    fit();
    // For the page's life, fitting whichever screen was opened last: at each resize (a zoom
    // changes the viewport) and each change of the ratio alone (a move to another display),
    // which a media query on the current ratio reports.
    if (!Module['canvasFit']) {
        var refit = function() {
            Module['canvasFit']();
        };
        var watch_ratio = function() {
            var query = window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)');
            query.addEventListener('change',
                                   function() {
                                       refit();
                                       watch_ratio();
                                   },
                                   {once : true});
        };
        window.addEventListener('resize', refit);
        watch_ratio();
    }
    Module['canvasFit'] = fit;
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    Module['screenCanvas'] = {context : context};
    return 1;
});

// The rows as an ImageData over the program's memory: no copy on our side of the call.
EM_JS(void, show_page_canvas_rows, (const void* rgba, int width, int first_row, int row_count), {
    var screen = Module['screenCanvas'];
    if (!screen) return;
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * row_count * 4);
    screen.context.putImageData(new ImageData(bytes, width, row_count), 0, first_row);
});

EM_JS(void, close_page_canvas, (), { Module['screenCanvas'] = null; });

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
