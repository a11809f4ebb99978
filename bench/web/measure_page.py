#!/usr/bin/python3
"""The page's goals, measured side by side in one run (never a test: the machines are shared):

  size         the page (the program's script is inside it) and its wasm gzipped (-9),
               together at most 64 KB;
  first frame  milliseconds from the start of navigation to the first whole frame on the
               canvas, the page against a plain JavaScript page (plain_page.html) that fetches
               the same three pictures, decodes them with createImageBitmap and draws the same
               first frame: alternating loads in one headless Chromium with its cache off,
               medians and spread. A third page in the rounds is the plain page that also
               fetches and compiles the program's wasm and runs none of it: the part of the
               page's time that comes with loading a wasm program at all;
  frame period the page's over N seconds against the desktop program's over as long under
               Xvfb (scripts/measure_run.sh with the frame-period shim), alternating rounds.

    bench/web/measure_page.py [--page-dir build/web/page] [--desktop-build build/release]
                              [--loads 15] [--seconds 10] [--period-rounds 1]
"""

import argparse
import gzip
import os
import re
import statistics
import subprocess
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(root, 'tests', 'web'))

from browser import PAGE_FILES, Browser, PageFolder  # noqa: E402

PICTURES = ('background.bmp', 'unicorn1.bmp', 'unicorn2.bmp')

# Notes when a frame reaches the page's screen canvas, the moment the copy onto it returns.
FRAME_HOOK = '''(() => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  window.frame_times = [];
  CanvasRenderingContext2D.prototype.putImageData = function () {
    put.apply(this, arguments);
    if (this.canvas.id !== 'screen') return;
    const now = performance.now();
    if (window.first_frame_ms === undefined) window.first_frame_ms = now;
    window.frame_times.push(now);
  };
})();'''


def spread(values):
    values = sorted(values)
    return 'median %.1f (min %.1f, max %.1f, n %d)' % (
        statistics.median(values), values[0], values[-1], len(values))


def sizes(page_dir):
    total = 0
    for name in ('unicorn.html', 'unicorn.wasm'):
        with open(os.path.join(page_dir, name), 'rb') as f:
            data = f.read()
        packed = len(gzip.compress(data, 9))
        total += packed
        print('  %-13s %7d bytes, %6d gzipped' % (name, len(data), packed))
    verdict = 'within' if total <= 64 * 1024 else 'OVER'
    print('  page + wasm gzipped: %d bytes = %.1f KB (%s the 64 KB goal)' % (
        total, total / 1024, verdict))


def load(page, url):
    page.call('Page.navigate', url=url)
    deadline = time.monotonic() + 20
    while True:
        value = page.evaluate('window.first_frame_ms === undefined ? null : '
                              'window.first_frame_ms')
        if value is not None:
            return value
        if time.monotonic() > deadline:
            raise RuntimeError('no first frame from ' + url)
        time.sleep(0.01)


def first_frames(folder, loads):
    pages = {'the page': 'unicorn.html', 'plain JS page': 'plain_page.html',
             'plain + wasm': 'plain_page.html?with-wasm'}
    times = {name: [] for name in pages}
    with Browser('about:blank') as page:
        page.call('Network.enable')
        page.call('Network.setCacheDisabled', cacheDisabled=True)
        page.call('Page.addScriptToEvaluateOnNewDocument', source=FRAME_HOOK)
        for name in pages:  # one of each first, not counted: warm-up
            load(page, folder.url(pages[name]))
        names = list(pages)
        for round_number in range(loads):
            # Each page first in turn, so that none always follows the same one.
            turn = round_number % len(names)
            for name in names[turn:] + names[:turn]:
                times[name].append(load(page, folder.url(pages[name])))
    for name, values in times.items():
        print('  %-15s %s' % (name, spread(values)))
    for name in ('the page', 'plain + wasm'):
        # Medians, then each load against the plain load of the same round.
        print('  %s - plain, medians: %+.1f ms; load by load: %s' % (
            name, statistics.median(times[name]) - statistics.median(times['plain JS page']),
            spread([a - b for a, b in zip(times[name], times['plain JS page'])])))


def page_period(folder, seconds):
    with Browser('about:blank') as page:
        page.call('Page.addScriptToEvaluateOnNewDocument', source=FRAME_HOOK)
        page.call('Page.navigate', url=folder.url('unicorn.html'))
        page.wait_for('window.first_frame_ms !== undefined')
        time.sleep(1)  # past the start
        first = page.evaluate('window.frame_times.length')
        time.sleep(seconds)
        times = page.evaluate('window.frame_times')[first:]
    gaps = [b - a for a, b in zip(times, times[1:])]
    return statistics.median(gaps), (times[-1] - times[0]) / (len(times) - 1), len(gaps)


def desktop_period(build, seconds):
    out = subprocess.run(['bash', os.path.join(root, 'scripts', 'measure_run.sh'), str(seconds),
                          build], capture_output=True, text=True, check=True).stdout
    found = re.search(r'frames (\d+), period median ([\d.]+) ms', out)
    if not found:
        raise RuntimeError('no frame period from measure_run.sh:\n' + out)
    return float(found.group(2)), int(found.group(1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--page-dir', default=os.path.join(root, 'build', 'web', 'page'))
    parser.add_argument('--desktop-build', default=os.path.join(root, 'build', 'release'))
    parser.add_argument('--loads', type=int, default=15)
    parser.add_argument('--seconds', type=int, default=10)
    parser.add_argument('--period-rounds', type=int, default=1)
    args = parser.parse_args()

    print('size')
    sizes(args.page_dir)
    with PageFolder(args.page_dir, PAGE_FILES + PICTURES) as folder:
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                               'plain_page.html'), 'rb') as f:
            folder.write('plain_page.html', f.read())
        print('first whole frame, ms from navigation (%d rounds of alternating loads)' % args.loads)
        first_frames(folder, args.loads)
        print('frame period over %d s' % args.seconds)
        for _ in range(args.period_rounds):
            median, count = desktop_period(args.desktop_build, args.seconds)
            print('  desktop (Xvfb)  median %.3f ms over %d frames' % (median, count))
            page_median, page_mean, page_count = page_period(folder, args.seconds)
            print('  the page        median %.3f ms, mean %.3f ms over %d frames' % (
                page_median, page_mean, page_count))
            print('  page / desktop, medians: %+.1f %%' % ((page_median / median - 1) * 100))


if __name__ == '__main__':
    main()
