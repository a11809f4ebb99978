"""Headless Chromium driven over the DevTools protocol on a pipe, and a local web server for the
page: what the page tests and the page benchmarks share. Standard library only.

    with PageFolder(page_dir) as folder:          # a copy of the page in a temporary folder
        folder.write('background.bmp', bytes)
        with Browser(folder.url('unicorn.html')) as page:
            page.wait_for('window.Module && Module.calledRun')
            page.press('Escape')
"""

import base64
import contextlib
import functools
import http.server
import json
import os
import queue
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import zlib

PAGE_FILES = ('unicorn.html', 'unicorn.wasm')  # the program's script is inside the page


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    # Served as a static host serves them; a test asks for .wasm, whose type older Pythons lack.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm'}

    def log_message(self, *args):
        pass


class PlainHostHandler(QuietHandler):
    # A host that knows nothing of wasm serves it as plain bytes.
    extensions_map = {**QuietHandler.extensions_map, '.wasm': 'application/octet-stream'}


class PageFolder:
    """The built page copied into a temporary folder served on 127.0.0.1, beside whichever
    pictures the test writes there."""

    def __init__(self, page_dir, copy_files=PAGE_FILES, handler=QuietHandler):
        self.page_dir = page_dir
        self.copy_files = copy_files
        self.handler = handler

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix='unicorn_page_')
        for name in self.copy_files:
            shutil.copy(os.path.join(self.page_dir, name), self.path)
        handler = functools.partial(self.handler, directory=self.path)
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.path, ignore_errors=True)

    def write(self, name, data):
        with open(os.path.join(self.path, name), 'wb') as f:
            f.write(data)

    def url(self, name):
        return 'http://127.0.0.1:%d/%s' % (self.server.server_address[1], name)


class ProtocolError(Exception):
    pass


class Browser:
    """One headless Chromium with one page, reached over --remote-debugging-pipe."""

    def __init__(self, url, device_scale_factor=None, chromium='chromium'):
        self.url = url
        self.device_scale_factor = device_scale_factor
        self.chromium = chromium
        self.messages = []  # console and log entries, as text, in the order they came
        self.events = queue.Queue()
        self.replies = {}
        self.replied = threading.Condition()
        self.next_id = 0

    def __enter__(self):
        self.profile = tempfile.mkdtemp(prefix='unicorn_chromium_')
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()
        args = [
            self.chromium, '--headless', '--remote-debugging-pipe', '--no-sandbox',
            '--user-data-dir=' + self.profile,
            # Off the network: Chromium looks up its own service hosts at start.
            '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1', '--no-proxy-server',
            '--no-first-run', '--no-default-browser-check', '--disable-extensions',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            '--disable-features=Translate,MediaRouter,OptimizationHints',
            '--disable-gpu', '--mute-audio', '--force-color-profile=srgb',
            # A page in the background keeps its timers' pace.
            '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
            '--disable-backgrounding-occluded-windows',
            '--window-size=480,360', 'about:blank',
        ]
        if self.device_scale_factor is not None:
            args.insert(1, '--force-device-scale-factor=%g' % self.device_scale_factor)

        def give_pipes():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)

        # Its caches and settings in the profile's folder too, not in the tester's home.
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.profile, 'config'),
                   XDG_CACHE_HOME=os.path.join(self.profile, 'cache'))
        self.process = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=give_pipes, env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        targets = self.call('Target.getTargets')['targetInfos']
        page = next(t for t in targets if t['type'] == 'page')
        self.target_id = page['targetId']
        self.session = self.call('Target.attachToTarget', targetId=self.target_id,
                                 flatten=True)['sessionId']
        for domain in ('Page', 'Runtime', 'Log'):
            self.send(domain + '.enable')
        self.send('Page.navigate', url=self.url)
        return self

    def __exit__(self, *exc):
        try:
            self.call('Browser.close', session=None, timeout=5)
        except (ProtocolError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        shutil.rmtree(self.profile, ignore_errors=True)

    # The protocol: NUL-separated JSON both ways.
    def _read(self):
        buffer = b''
        while True:
            try:
                chunk = os.read(self.from_browser, 65536)
            except OSError:
                chunk = b''
            if not chunk:
                with self.replied:
                    self.replies[None] = None
                    self.replied.notify_all()
                return
            buffer += chunk
            while b'\0' in buffer:
                raw, buffer = buffer.split(b'\0', 1)
                message = json.loads(raw)
                if 'id' in message:
                    with self.replied:
                        self.replies[message['id']] = message
                        self.replied.notify_all()
                else:
                    self._event(message)

    def _event(self, message):
        method = message.get('method')
        params = message.get('params', {})
        if method == 'Runtime.consoleAPICalled':
            text = ' '.join(str(a.get('value', a.get('description', ''))) for a in params['args'])
            self.messages.append('console.%s: %s' % (params['type'], text))
        elif method == 'Runtime.exceptionThrown':
            details = params['exceptionDetails']
            text = details.get('exception', {}).get('description', details.get('text'))
            self.messages.append('exception: %s' % text)
        elif method == 'Log.entryAdded':
            entry = params['entry']
            self.messages.append('log.%s: %s %s' % (entry['level'], entry['text'],
                                                    entry.get('url', '')))
        self.events.put(message)

    def call(self, method, session='page', timeout=30, **params):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params}
        if session == 'page' and hasattr(self, 'session'):
            message['sessionId'] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b'\0')
        deadline = time.monotonic() + timeout
        with self.replied:
            while self.next_id not in self.replies:
                if None in self.replies:
                    raise ProtocolError('the browser went away during %s' % method)
                left = deadline - time.monotonic()
                if left <= 0:
                    raise ProtocolError('no answer to %s' % method)
                self.replied.wait(left)
            reply = self.replies.pop(self.next_id)
        if 'error' in reply:
            raise ProtocolError('%s: %s' % (method, reply['error']))
        return reply.get('result', {})

    send = call

    def evaluate(self, expression):
        result = self.call('Runtime.evaluate', expression=expression, awaitPromise=True,
                           returnByValue=True)
        if 'exceptionDetails' in result:
            raise ProtocolError('%s: %s' % (expression, result['exceptionDetails']))
        return result['result'].get('value')

    def wait_for(self, expression, timeout=20):
        deadline = time.monotonic() + timeout
        while not self.evaluate(expression):
            if time.monotonic() > deadline:
                raise AssertionError('the page never got to: ' + expression)
            time.sleep(0.02)

    def canvas_rgba(self, selector='#screen'):
        """The canvas's pixels as RGBA bytes, read back exactly."""
        # Copied onto a canvas of our own first: reading the page's canvas itself again and
        # again would have Chromium advise the page, in its console, to read less.
        encoded = self.evaluate('''(() => {
            const c = document.querySelector(%s);
            const copy = document.createElement('canvas');
            copy.width = c.width;
            copy.height = c.height;
            const context = copy.getContext('2d', {willReadFrequently: true});
            context.drawImage(c, 0, 0);
            const d = context.getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 8192)
                s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
            return btoa(s);
        })()''' % json.dumps(selector))
        return base64.b64decode(encoded)

    # Keys as the keyboard sends them: trusted events to the focused page.
    KEYS = {
        'ArrowUp': ('ArrowUp', 'ArrowUp', 38), 'ArrowDown': ('ArrowDown', 'ArrowDown', 40),
        'ArrowLeft': ('ArrowLeft', 'ArrowLeft', 37), 'ArrowRight': ('ArrowRight', 'ArrowRight', 39),
        'Escape': ('Escape', 'Escape', 27),
        # NumLock on: the keypad's 2 types its digit; off: its 8 is the Up key.
        'Numpad2': ('Numpad2', '2', 98), 'Numpad8Up': ('Numpad8', 'ArrowUp', 38),
    }

    def key_down(self, name, repeat=False):
        code, key, vk = self.KEYS[name]
        params = dict(code=code, key=key, windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk,
                      autoRepeat=repeat, location=3 if code.startswith('Numpad') else 0)
        if len(key) == 1:
            self.call('Input.dispatchKeyEvent', type='keyDown', text=key, **params)
        else:
            self.call('Input.dispatchKeyEvent', type='rawKeyDown', **params)

    def key_up(self, name):
        code, key, vk = self.KEYS[name]
        self.call('Input.dispatchKeyEvent', type='keyUp', code=code, key=key,
                  windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk,
                  location=3 if code.startswith('Numpad') else 0)

    def press(self, name):
        self.key_down(name)
        self.key_up(name)

    def screenshot_png(self, clip, beyond_viewport=False):
        # Beyond the viewport Chromium lays the page out again at the size of the whole page,
        # which can move what the clip was measured on.
        data = self.call('Page.captureScreenshot', format='png', clip=dict(clip, scale=1),
                         captureBeyondViewport=beyond_viewport)['data']
        return base64.b64decode(data)


def decode_png(data):
    """(width, height, RGBA bytes) of an 8-bit RGB or RGBA PNG, as Chromium writes them."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG')
    pos, idat, header = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError('PNG kind not handled: depth %d colour %d' % (depth, colour))
    channels = 4 if colour == 6 else 3
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
        rows.append(line)
        previous = line
    if channels == 4:
        return width, height, bytes(b''.join(rows))
    rgba = bytearray()
    for line in rows:
        for i in range(0, stride, 3):
            rgba += line[i:i + 3] + b'\xff'
    return width, height, bytes(rgba)
