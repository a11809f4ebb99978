#!/usr/bin/python3
"""The program's page in headless Chromium, one behaviour a case:

    page_test.py PAGE_DIR CASE [--chromium PATH]

The built page (PAGE_DIR: unicorn.html, .js, .wasm) is copied into a temporary folder beside test
pictures written here, served from 127.0.0.1, and loaded in a browser of its own. Every case
also fails on anything in the page's console that it does not expect.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser import (PAGE_FILES, Browser, PageFolder, PlainHostHandler,  # noqa: E402
                     QuietHandler, decode_png)
from scene_frames import (BACKGROUND_WIDTH, HEIGHT, MAGENTA, SPRITE_BOUNDS, START,  # noqa: E402
                          WIDTH, Pictures, first_difference, frame_number, sprite_place)

ENDED = 'The program has ended.'
NOT_LOADED = 'The program could not be loaded.'


class Case:
    def __init__(self, page_dir, chromium, missing=(), device_scale_factor=None,
                 handler=QuietHandler, page_files=PAGE_FILES):
        self.page_dir = page_dir
        self.handler = handler
        self.page_files = page_files
        self.chromium = chromium
        self.missing = missing
        self.device_scale_factor = device_scale_factor
        flags = {name: name not in missing for name in ('background', 'sprite1', 'sprite2')}
        self.files = Pictures.files(**flags)
        self.last_frame = None
        self.pictures = Pictures(**flags)

    def __enter__(self):
        self.folder = PageFolder(self.page_dir, self.page_files, self.handler).__enter__()
        for name, data in self.files.items():
            self.folder.write(name, data)
        self.page = Browser(self.folder.url('unicorn.html'), self.device_scale_factor,
                            self.chromium).__enter__()
        # main has been called, and it opens the screen before anything else.
        if 'unicorn.wasm' in self.page_files:
            self.page.wait_for('window.Module && Module.calledRun')
        return self

    def __exit__(self, *exc):
        self.page.__exit__(*exc)
        self.folder.__exit__(*exc)

    def grab(self):
        """The canvas and which frame it shows, checked whole against that frame's composition
        with the sprite wherever it is found."""
        rgba = self.page.canvas_rgba()
        n = frame_number(rgba)
        # The scroll repeats every 427 frames (8 s); grabs come far more often than that, so
        # each is the first frame with that scroll after the one before.
        if self.last_frame is not None:
            n = self.last_frame + (n - self.last_frame) % BACKGROUND_WIDTH
        self.last_frame = n
        place = sprite_place(self.pictures, rgba, n)
        expected = self.pictures.frame(n, place or START)
        difference = first_difference(expected, rgba)
        assert difference is None, 'frame %d, sprite at %s: %s' % (n, place, difference)
        return n, place

    def grab_after(self, frames, n):
        """A grab at least `frames` frames after frame n, however slowly they come."""
        while True:
            later, place = self.grab()
            if later >= n + frames:
                return later, place
            time.sleep(0.02)

    def hold_until_still(self, key):
        """Holds `key` until the sprite stops moving (at a bound: it stays put for 10 frames,
        counted, not timed), releases it, and returns where the sprite stopped."""
        self.page.key_down(key)
        n, place = self.grab()
        while True:
            later, moved_to = self.grab_after(10, n)
            if moved_to == place:
                break
            n, place = later, moved_to
        self.page.key_up(key)
        return place

    def end(self):
        self.page.press('Escape')
        self.page.wait_for('document.getElementById("status").textContent == %r' % ENDED,
                           timeout=5)

    def check_console(self, expected=()):
        """Nothing in the console but the expected lines (each given by words it contains)."""
        unexpected = [m for m in self.page.messages
                      if not any(all(w in m for w in words) for words in expected)]
        assert not unexpected, 'unexpected in the console: %s' % unexpected
        for words in expected:
            assert any(all(w in m for w in words) for m in self.page.messages), \
                'missing from the console: %s' % (words,)


def whole_frames(case):
    """Frames follow from the first, each exactly the composition of its number."""
    seen = []
    # 20 frames span both sprite frames' runs of 5, however slowly the machine lets us grab
    # them.
    while len(set(seen)) < 20:
        n, place = case.grab()
        assert place == START, 'sprite at %s untouched' % (place,)
        seen.append(n)
    assert {1 if n % 10 < 5 else 2 for n in seen} == {1, 2}, 'one sprite frame only: %s' % seen
    # At a ratio of 1 the canvas is shown 1:1: a screenshot of it is the canvas itself.
    case.end()
    shown = screenshot_of_canvas(case)
    assert shown[:2] == (WIDTH, HEIGHT), 'shown at %dx%d' % shown[:2]
    difference = first_difference(case.page.canvas_rgba(), shown[2])
    assert difference is None, 'the screen is not the canvas: %s' % difference
    case.check_console()


def plain_host(case):
    """From a host that serves the wasm as plain bytes the page runs all the same."""
    for _ in range(3):
        n, place = case.grab()
        assert place == START and n >= 1
    case.check_console()


def steering(case):
    """The arrows, and the keypad's 8 and 2 whatever NumLock says, steer to the bounds."""
    case.page.call('Page.bringToFront')
    (min_x, max_x), (min_y, max_y) = SPRITE_BOUNDS
    for key, expected in (('ArrowRight', (max_x, START[1])), ('Numpad2', (max_x, max_y)),
                          ('ArrowLeft', (min_x, max_y)), ('Numpad8Up', (min_x, min_y)),
                          ('ArrowDown', (min_x, max_y)), ('ArrowUp', (min_x, min_y))):
        place = case.hold_until_still(key)
        assert place == expected, '%s held: sprite at %s, not %s' % (key, place, expected)
    # Released, it stays.
    assert case.grab_after(10, case.grab()[0])[1] == (min_x, min_y)
    case.check_console()


def blur(case):
    """Losing the focus while a key is held stops the sprite; the key stays released when the
    focus comes back, since its release went elsewhere."""
    case.page.call('Page.bringToFront')
    case.page.key_down('ArrowLeft')
    while case.grab()[1][0] > START[0] - 10:
        time.sleep(0.01)
    other = case.page.call('Target.createTarget', session=None, url='about:blank')['targetId']
    assert not case.page.evaluate('document.hasFocus()')
    n1, stopped = case.grab_after(2, case.grab()[0])
    # The background goes on scrolling (grab_after waits for it) while the sprite stays.
    _, later = case.grab_after(15, n1)
    assert later == stopped, 'moved from %s to %s without the focus' % (stopped, later)
    assert SPRITE_BOUNDS[0][0] < stopped[0] < START[0], 'stopped at %s' % (stopped,)
    case.page.call('Target.activateTarget', session=None, targetId=case.page.target_id)
    case.page.wait_for('document.hasFocus()')
    n3, _ = case.grab()
    assert case.grab_after(15, n3)[1] == stopped, 'the key was held after the focus came back'
    case.page.call('Target.closeTarget', session=None, targetId=other)
    case.check_console()


def escape(case):
    """Escape ends the program: the page says so, and the canvas keeps its last frame."""
    time.sleep(0.3)
    case.end()
    n, place = case.grab()
    last = case.page.canvas_rgba()
    time.sleep(0.5)
    assert case.page.canvas_rgba() == last, 'frames went on after the end'
    assert place == START and n > 1
    case.check_console()


def screenshot_of_canvas(case):
    rect = case.page.evaluate(
        '(() => { const r = document.getElementById("screen").getBoundingClientRect();'
        ' return {x: r.x, y: r.y, width: r.width, height: r.height}; })()')
    return decode_png(case.page.screenshot_png(rect))


def pixel_ratio(case):
    """At a device pixel ratio of 2 each pixel is a 2 x 2 block of device pixels, exactly."""
    assert case.page.evaluate('devicePixelRatio') == 2
    case.end()
    canvas = case.page.canvas_rgba()
    width, height, shown = screenshot_of_canvas(case)
    assert (width, height) == (2 * WIDTH, 2 * HEIGHT), 'shown at %dx%d' % (width, height)
    for y in range(height):
        for x in range(width):
            i, j = (y * width + x) * 4, ((y // 2) * WIDTH + x // 2) * 4
            assert shown[i:i + 4] == canvas[j:j + 4], \
                'device pixel (%d, %d) is #%s, canvas pixel (%d, %d) #%s' % (
                    x, y, shown[i:i + 4].hex(), x // 2, y // 2, canvas[j:j + 4].hex())
    case.check_console()


def set_ratio(case, ratio, width=480):
    """The device pixel ratio changed under the page. A page hears of it when its viewport
    changes too, as at a browser's zoom: a new `width` in CSS pixels."""
    case.page.call('Emulation.setDeviceMetricsOverride', width=width, height=360,
                   deviceScaleFactor=ratio, mobile=False)
    case.page.wait_for('Math.abs(devicePixelRatio - %r) < 1e-6' % ratio)


def shown_size(case, ratio):
    """The canvas as shown, in device pixels: 240 x 160 CSS pixels in whole device pixels."""
    expected = (round(WIDTH * ratio), round(HEIGHT * ratio))
    deadline = time.monotonic() + 5
    while True:
        size = case.page.evaluate(
            '(() => { const r = document.getElementById("screen").getBoundingClientRect();'
            ' return [r.width * devicePixelRatio, r.height * devicePixelRatio]; })()')
        # Layout keeps CSS sizes in 64ths of a pixel: a tenth of a device pixel off is whole.
        fits = all(abs(v - e) < 0.1 for v, e in zip(size, expected))
        if fits or time.monotonic() > deadline:
            break
        time.sleep(0.02)
    assert fits, \
        'at a ratio of %g the canvas is %s device pixels, not %s' % (ratio, size, expected)
    return expected


def check_nearest_neighbour(case, ratio):
    """Every device pixel is the canvas pixel it falls in, exactly: never a blend."""
    width, height = shown_size(case, ratio)
    canvas = case.page.canvas_rgba()
    shot_width, shot_height, shown = screenshot_of_canvas(case)
    assert (shot_width, shot_height) == (width, height), \
        'shown at %dx%d at a ratio of %g' % (shot_width, shot_height, ratio)
    for y in range(height):
        for x in range(width):
            # Device pixel x lies in canvas pixel floor(x / scale), scale = width / 240.
            cx, cy = x * WIDTH // width, y * HEIGHT // height
            i, j = (y * width + x) * 4, (cy * WIDTH + cx) * 4
            assert shown[i:i + 3] == canvas[j:j + 3], \
                'at a ratio of %g device pixel (%d, %d) is #%s, canvas pixel (%d, %d) #%s' % (
                    ratio, x, y, shown[i:i + 3].hex(), cx, cy, canvas[j:j + 3].hex())


def pixel_ratios(start, while_running, after_end):
    """240 x 160 CSS pixels at every ratio, sharp: at the start, after a change while the
    program runs, and after a change once it has ended, which the last frame follows."""
    def run(case):
        assert abs(case.page.evaluate('devicePixelRatio') - start) < 1e-6
        shown_size(case, start)
        set_ratio(case, while_running)
        shown_size(case, while_running)
        case.end()
        check_nearest_neighbour(case, while_running)
        # 484: the canvas, centred, still starts on a whole device pixel at every ratio here.
        set_ratio(case, after_end, width=484)
        check_nearest_neighbour(case, after_end)
        case.check_console()
    return run


def missing_pictures(case):
    """Without background.bmp the screen is magenta; without unicorn2.bmp the sprite shows only
    in frame 1's runs."""
    magenta = bytes(MAGENTA) + b'\xff'
    kinds = set()
    deadline = time.monotonic() + 1.0
    while time.monotonic() < deadline:
        rgba = case.page.canvas_rgba()
        if rgba == magenta * (WIDTH * HEIGHT):
            kinds.add('magenta')
            continue
        # The sprite over magenta: frame 1 of a run, whose scroll does not show.
        expected = case.pictures.frame(1)
        difference = first_difference(expected, rgba)
        assert difference is None, 'neither plain magenta nor the sprite over it: %s' % difference
        kinds.add('sprite')
    assert kinds == {'magenta', 'sprite'}, 'only %s seen' % kinds
    case.check_console(expected=[('404', 'background.bmp'), ('404', 'unicorn2.bmp')])


def missing_wasm(case):
    """Without its wasm there is no program: the page says so, and nothing is drawn."""
    case.page.wait_for('(document.getElementById("status") || {}).textContent == %r'
                       % NOT_LOADED, timeout=10)
    time.sleep(0.3)
    assert not case.page.evaluate('Module.calledRun'), 'a program ran'
    assert case.page.canvas_rgba() == bytes(WIDTH * HEIGHT * 4), 'something was drawn'
    case.check_console(expected=[('404', 'unicorn.wasm')])


CASES = {
    'whole_frames': (whole_frames, {}),
    'plain_host': (plain_host, {'handler': PlainHostHandler}),
    'steering': (steering, {}),
    'blur': (blur, {}),
    'escape': (escape, {}),
    'pixel_ratio': (pixel_ratio, {'device_scale_factor': 2}),
    'pixel_ratios_1_then_1.5_then_3': (pixel_ratios(1, 1.5, 3), {'device_scale_factor': 1}),
    'pixel_ratios_1.5_then_2_then_1': (pixel_ratios(1.5, 2, 1), {'device_scale_factor': 1.5}),
    'pixel_ratios_2_then_1.5_then_1': (pixel_ratios(2, 1.5, 1), {'device_scale_factor': 2}),
    'pixel_ratios_3_then_1_then_2': (pixel_ratios(3, 1, 2), {'device_scale_factor': 3}),
    'missing_pictures': (missing_pictures, {'missing': ('background', 'sprite2')}),
    'missing_wasm': (missing_wasm, {'page_files': ('unicorn.html',)}),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('page_dir')
    parser.add_argument('case', choices=sorted(CASES))
    parser.add_argument('--chromium', default='chromium')
    args = parser.parse_args()
    run, options = CASES[args.case]
    with Case(args.page_dir, args.chromium, **options) as case:
        run(case)
    print('%s: passed' % args.case)


if __name__ == '__main__':
    main()
