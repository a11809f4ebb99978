"""Test pictures, written as BMP files byte by byte, and the frames the program must show with
them: the composition worked out here from the scene's rules, independently of the program.

Rules: frame n (1 for the first frame shown) draws the background at scroll_x, where scroll_x
starts at 424 and steps back 3 a frame, wrapping at 427, so screen column c shows background
column (c - scroll_x) mod 427; then sprite frame 1 while n mod 10 < 5, else sprite frame 2,
at the sprite's place (100, 50 until steered), skipping pixels whose colour is 0xFF00FF.
"""

import struct

WIDTH, HEIGHT = 240, 160
BACKGROUND_WIDTH = 427
SPRITE_WIDTH, SPRITE_HEIGHT = 112, 79
FIRST_SCROLL = 424
MAGENTA = (0xFF, 0x00, 0xFF)
START = (100, 50)
SPRITE_BOUNDS = ((0, 130), (40, 100))  # x from..to, y from..to
BORDER = 2  # the sprites' see-through border: their first drawn pixel is at (2, 2)


def bmp24(width, height, colour):
    """A 24-bit bottom-up BMP of width x height whose pixel (x, y) is colour(x, y) = (r, g, b)."""
    row_size = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(height)):  # bottom row first
        row = bytearray()
        for x in range(width):
            r, g, b = colour(x, y)
            row += bytes((b, g, r))
        pixels += row + bytes(row_size - len(row))
    info = struct.pack('<IiiHHIIiiII',
                       40,  # info header size
                       width, height,  # positive height: rows bottom-up
                       1,  # planes
                       24,  # bits per pixel
                       0,  # compression: none
                       len(pixels),  # image size
                       2835, 2835,  # pixels per metre
                       0, 0)  # colours used, important
    header = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + bytes(pixels)


# Every background column has its own colour in row 0 (red and the green's step), so a frame
# tells its scroll; green is always even and the sprites' always odd, so no sprite pixel can
# pass for the background behind it.
def background_colour(x, y):
    return (x & 0xFF, 32 + 64 * (x >> 8), y)


def sprite_colour(frame):
    def colour(x, y):
        border = x < BORDER or y < BORDER or x >= SPRITE_WIDTH - BORDER or y >= SPRITE_HEIGHT - BORDER
        hole = 40 <= x < 60 and 30 <= y < 45
        if border or hole:
            return MAGENTA
        if frame == 1:
            return (200, 2 * x + 1, 3 * y)
        return (40, 2 * y + 1, 2 * x)
    return colour


class Pictures:
    """The pictures as the program sees them; a missing file is its image's fill, magenta."""

    def __init__(self, background=True, sprite1=True, sprite2=True):
        def grid(present, colour, width, height):
            return [[colour(x, y) if present else MAGENTA for x in range(width)]
                    for y in range(height)]
        self.background = grid(background, background_colour, BACKGROUND_WIDTH, HEIGHT)
        self.sprites = {1: grid(sprite1, sprite_colour(1), SPRITE_WIDTH, SPRITE_HEIGHT),
                        2: grid(sprite2, sprite_colour(2), SPRITE_WIDTH, SPRITE_HEIGHT)}

    @staticmethod
    def files(background=True, sprite1=True, sprite2=True):
        files = {}
        if background:
            files['background.bmp'] = bmp24(BACKGROUND_WIDTH, HEIGHT, background_colour)
        if sprite1:
            files['unicorn1.bmp'] = bmp24(SPRITE_WIDTH, SPRITE_HEIGHT, sprite_colour(1))
        if sprite2:
            files['unicorn2.bmp'] = bmp24(SPRITE_WIDTH, SPRITE_HEIGHT, sprite_colour(2))
        return files

    def background_only(self, scroll):
        rows = bytearray()
        for y in range(HEIGHT):
            line = self.background[y]
            for c in range(WIDTH):
                rows += bytes(line[(c - scroll) % BACKGROUND_WIDTH]) + b'\xff'
        return rows

    def frame(self, n, sprite_at=START):
        """RGBA bytes of frame n with the sprite at sprite_at."""
        rgba = self.background_only(scroll_for(n))
        sprite = self.sprites[sprite_index(n)]
        sx, sy = sprite_at
        for y in range(SPRITE_HEIGHT):
            if not 0 <= sy + y < HEIGHT:
                continue
            for x in range(SPRITE_WIDTH):
                if not 0 <= sx + x < WIDTH or sprite[y][x] == MAGENTA:
                    continue
                i = ((sy + y) * WIDTH + sx + x) * 4
                rgba[i:i + 3] = bytes(sprite[y][x])
        return bytes(rgba)


def scroll_for(n):
    return (FIRST_SCROLL - 3 * (n - 1)) % BACKGROUND_WIDTH


def sprite_index(n):
    return 1 if n % 10 < 5 else 2


def frame_number(rgba):
    """Which frame (1 to 427) a frame drawn with the test background is, from the background
    column its top-left pixel shows (rows above 40 are never under the sprite)."""
    r, g = rgba[0], rgba[1]
    column = r + 256 * ((g - 32) // 64)
    scroll = (-column) % BACKGROUND_WIDTH
    # 3 * 285 = 1 (mod 427): steps back from the first scroll.
    return (FIRST_SCROLL - scroll) * 285 % BACKGROUND_WIDTH + 1


def sprite_place(pictures, rgba, n):
    """Where the sprite's top-left corner is in frame n, from the first pixel (in reading
    order) that differs from the background; None when none does."""
    background = pictures.background_only(scroll_for(n))
    for i in range(0, len(rgba), 4):
        if rgba[i:i + 4] != background[i:i + 4]:
            y, x = divmod(i // 4, WIDTH)
            return (x - BORDER, y - BORDER)
    return None


def first_difference(expected, actual):
    """'(x, y): expected #rrggbbaa, got #rrggbbaa' for the first differing pixel, or None."""
    for i in range(0, min(len(expected), len(actual)), 4):
        if expected[i:i + 4] != actual[i:i + 4]:
            y, x = divmod(i // 4, WIDTH)
            return '(%d, %d): expected #%s, got #%s' % (x, y, expected[i:i + 4].hex(),
                                                       actual[i:i + 4].hex())
    if len(expected) != len(actual):
        return 'sizes differ: %d and %d bytes' % (len(expected), len(actual))
    return None
