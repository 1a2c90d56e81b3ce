#!/usr/bin/env python3
"""Draws the site's icons and writes them as PNG files beside this script:
a chain link, white on the page's blue.

  icon-192.png, icon-512.png      any purpose: a rounded square, corners clear
  maskable-192.png, maskable-512.png
                                  maskable: the blue to every edge, the link
                                  inside the middle circle of 80 % that every
                                  mask leaves
  apple-touch-icon.png            180 px for iOS, opaque, which rounds it itself

usage: make_icons.py   (the files are committed; run it again after a change)
Only the standard library: each pixel's cover is taken from its distance to
the shape's edge, and the rows are written with zlib, so the same script
gives the same bytes.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
kBlue = (0x0B, 0x5C, 0xAD)
kWhite = (0xFF, 0xFF, 0xFF)


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def link_distance(x, y):
    """Distance to the edge of the link, in units of the glyph's box (0 to 1
    each way), negative inside: two rounded rings along the diagonal, one
    through the other."""
    radius, stroke = 0.15, 0.07
    nearest = 1e9
    for ax, ay, bx, by in [(0.24, 0.76, 0.44, 0.56), (0.56, 0.44, 0.76, 0.24)]:
        ring = abs(segment_distance(x, y, ax, ay, bx, by) - radius) - stroke / 2
        nearest = min(nearest, ring)
    return nearest


def rounded_square_distance(x, y, corner):
    """Distance to the edge of the unit square with rounded corners."""
    qx = abs(x - 0.5) - (0.5 - corner)
    qy = abs(y - 0.5) - (0.5 - corner)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - corner


def cover(distance, pixel):
    """How much of a pixel the shape covers, from its centre's distance."""
    return max(0.0, min(1.0, 0.5 - distance / pixel))


def draw(size, corner, glyph):
    """RGBA rows: the blue square (`corner`: its rounding, 0 for none), the
    link drawn in the middle `glyph` of it."""
    pixel = 1.0 / size
    low = (1.0 - glyph) / 2
    rows = []
    for row in range(size):
        y = (row + 0.5) * pixel
        line = bytearray([0])  # no filter
        for column in range(size):
            x = (column + 0.5) * pixel
            back = 1.0 if corner == 0 else cover(rounded_square_distance(x, y, corner), pixel)
            ink = cover(link_distance((x - low) / glyph, (y - low) / glyph) * glyph, pixel)
            ink = min(ink, back)
            colour = [round(b + (w - b) * (ink / back if back else 0))
                      for b, w in zip(kBlue, kWhite)]
            line += bytes(colour) + bytes([round(back * 255)])
        rows.append(bytes(line))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    # The maskable link fits the middle circle of 80 %: its box is 0.56
    # wide, whose corners stay inside it.
    icons = [("icon-192.png", 192, 0.22, 0.78), ("icon-512.png", 512, 0.22, 0.78),
             ("maskable-192.png", 192, 0, 0.56), ("maskable-512.png", 512, 0, 0.56),
             ("apple-touch-icon.png", 180, 0, 0.7)]
    for name, size, corner, glyph in icons:
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(png(size, draw(size, corner, glyph)))


if __name__ == "__main__":
    main()
