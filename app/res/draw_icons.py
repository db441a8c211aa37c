#!/usr/bin/env python3
"""Draws the program's icons in the 16 standard colours and writes them as
.ico files: lumitel.ico (icon 128 and the installer's: 32x32 and 16x16 as
drawn, 48x48 and 24x24 scaled from the 32x32 drawing in the same colours,
and 256x256 from it as a PNG image, as today's Windows shows it in Explorer
and at high DPI) and lumitel_small.ico (icon 129, 32x32). Run from
anywhere; the files land beside this script."""

import os
import struct
import zlib

PALETTE = [  # the 16 colours of the standard VGA palette, as R, G, B
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, GREY, RED, YELLOW, BLUE, AQUA, WHITE = 0, 4, 8, 9, 11, 12, 14, 15

FONT_5X7 = {
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "I": ["###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
}
FONT_3X5 = {
    "E": ["###", "#..", "##.", "#..", "###"],
    "I": ["#", "#", "#", "#", "#"],
    "B": ["##.", "#.#", "##.", "#.#", "##."],
}


class Picture:
    """A square of palette indices; None is transparent."""

    def __init__(self, size):
        self.size = size
        self.pixels = [[None] * size for _ in range(size)]

    def dot(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.pixels[y][x] = colour

    def box(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        error = dx + dy
        while True:
            self.dot(x0, y0, colour)
            if (x0, y0) == (x1, y1):
                return
            twice = 2 * error
            if twice >= dy:
                error += dy
                x0 += sx
            if twice <= dx:
                error += dx
                y0 += sy

    def text(self, x, y, word, font, colour, scale=1, gap=1):
        for letter in word:
            rows = font[letter]
            for row, bits in enumerate(rows):
                for column, bit in enumerate(bits):
                    if bit == "#":
                        self.box(x + column * scale, y + row * scale,
                                 x + (column + 1) * scale - 1, y + (row + 1) * scale - 1, colour)
            x += len(rows[0]) * scale + gap * scale


def rays(picture, source, targets):
    for target in targets:
        picture.line(source[0], source[1], target[0], target[1], YELLOW)


def eib_with_remote():
    """Icon 128, big: EIB between red bars, rays down to a remote control."""
    p = Picture(32)
    p.box(4, 1, 27, 2, RED)
    p.text(6, 4, "EIB", FONT_5X7, BLUE)
    p.box(4, 12, 27, 13, RED)
    rays(p, (15, 18), [(6, 14), (10, 14), (15, 14), (20, 14), (24, 14)])
    rays(p, (16, 18), [(25, 14), (16, 14)])
    p.box(10, 18, 21, 31, NAVY)   # the remote control, outlined
    p.box(11, 19, 20, 31, BLUE)
    p.box(12, 20, 19, 23, AQUA)   # its display
    for y in (25, 27, 29):        # its keypad
        for x in (12, 15, 18):
            p.box(x, y, x + 1, y, WHITE)
    return p


def eib_with_rays_small():
    """Icon 128, small: the letters and the rays only."""
    p = Picture(16)
    p.box(1, 0, 14, 0, RED)
    p.text(3, 2, "EIB", FONT_3X5, BLUE)
    p.box(1, 8, 14, 8, RED)
    rays(p, (7, 15), [(1, 9), (4, 9), (7, 9), (11, 9), (14, 9)])
    rays(p, (8, 15), [(8, 9)])
    return p


def eib_filling():
    """Icon 129: EIB between the bars and the rays, filling the picture."""
    p = Picture(32)
    p.box(0, 1, 31, 2, RED)
    p.text(1, 4, "EIB", FONT_5X7, BLUE, scale=2)
    p.box(0, 19, 31, 20, RED)
    rays(p, (15, 31), [(1, 21), (8, 21), (15, 21), (23, 21), (30, 21)])
    rays(p, (16, 31), [(16, 21), (31, 24), (0, 24)])
    return p


def scaled(picture, size):
    """The picture at another size, each pixel taken from the nearest one."""
    p = Picture(size)
    for y in range(size):
        for x in range(size):
            p.pixels[y][x] = picture.pixels[y * picture.size // size][x * picture.size // size]
    return p


def png(picture):
    """The picture as a PNG image: 8-bit RGBA, transparent where not drawn."""
    rows = bytearray()
    for row in picture.pixels:
        rows.append(0)  # no filter
        for colour in row:
            rows += bytes(PALETTE[colour]) + b"\xff" if colour is not None else b"\0\0\0\0"

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", picture.size, picture.size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def bitmap(picture):
    """The icon image: BITMAPINFOHEADER, palette, 4-bit colours, 1-bit mask,
    rows bottom up, each padded to four bytes."""
    size = picture.size
    colour_row = (size * 4 + 31) // 32 * 4
    mask_row = (size + 31) // 32 * 4
    colours = bytearray()
    mask = bytearray()
    for row in reversed(picture.pixels):
        packed = bytearray(colour_row)
        bits = bytearray(mask_row)
        for x, colour in enumerate(row):
            index = BLACK if colour is None else colour
            packed[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if colour is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        colours += packed
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(colours) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(colours) + bytes(mask)


def write_icon(path, pictures):
    """256x256 goes in as PNG (its size byte is 0), the others as bitmaps."""
    images = [png(p) if p.size == 256 else bitmap(p) for p in pictures]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for picture, image in zip(pictures, images):
        if picture.size == 256:
            entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(image), offset)
        else:
            entry = struct.pack("<BBBBHHII", picture.size, picture.size, 16, 0, 1, 4,
                                len(image), offset)
        out += entry
        offset += len(image)
    with open(path, "wb") as file:
        file.write(out + b"".join(images))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    big = eib_with_remote()
    write_icon(os.path.join(here, "lumitel.ico"),
               [big, eib_with_rays_small(), scaled(big, 48), scaled(big, 24), scaled(big, 256)])
    write_icon(os.path.join(here, "lumitel_small.ico"), [eib_filling()])


if __name__ == "__main__":
    main()
