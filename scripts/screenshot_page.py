#!/usr/bin/python3
"""Takes the README's picture of the page: the built page (build/web/page) served from
127.0.0.1, loaded in headless Chromium at a device pixel ratio of 2, the unicorn steered up and
right for a moment, and the page written to docs/web-page.png.

    /usr/bin/python3 scripts/screenshot_page.py [page folder]
"""

import os
import sys
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, 'tests', 'web'))

from browser import PAGE_FILES, Browser, PageFolder  # noqa: E402

page_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'build', 'web', 'page')
pictures = ('background.bmp', 'unicorn1.bmp', 'unicorn2.bmp')
with PageFolder(page_dir, PAGE_FILES + pictures) as folder:
    with Browser(folder.url('unicorn.html'), device_scale_factor=2) as page:
        page.wait_for('window.Module && Module.calledRun')
        page.call('Page.bringToFront')
        time.sleep(0.5)
        page.key_down('ArrowRight')
        page.key_down('ArrowUp')
        time.sleep(0.12)
        page.key_up('ArrowRight')
        page.key_up('ArrowUp')
        time.sleep(0.6)
        # The canvas and the line under it, with a margin of the page around them.
        area = page.evaluate('''(() => {
            const c = document.getElementById('screen').getBoundingClientRect();
            const text = document.createRange();
            text.selectNodeContents(document.getElementById('status'));
            const s = text.getBoundingClientRect();
            const left = Math.min(c.left, s.left) - 24, right = Math.max(c.right, s.right) + 24;
            return {x: left, y: c.y - 24, width: right - left, height: s.bottom - c.y + 48};
        })()''')
        png = page.screenshot_png(area, beyond_viewport=True)
with open(os.path.join(root, 'docs', 'web-page.png'), 'wb') as f:
    f.write(png)
