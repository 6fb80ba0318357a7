#!/usr/bin/env python3
"""Draws tovrik.png (a listing sheet under a magnifier) with no imaging library.

The shapes match tovrik.svg; run this again after changing them there.
"""
import math
import struct
import sys
import zlib

SIZE = 64
SUB = 4  # samples per pixel along each axis

DOC = [(12, 5), (40, 5), (52, 17), (52, 59), (12, 59)]
FOLD = [(40, 5), (40, 17), (52, 17)]
LINES = [(18, 24, 44), (18, 30, 40), (18, 36, 44), (18, 42, 30), (18, 48, 26)]
LENS = (39, 41, 10)
HANDLE = ((46.5, 48.5), (57, 59))


def inside(poly, x, y):
    hit = False
    j = len(poly) - 1
    for i, (xi, yi) in enumerate(poly):
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def seg_dist(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def near_outline(poly, x, y, width):
    n = len(poly)
    return any(seg_dist(x, y, poly[i], poly[(i + 1) % n]) <= width / 2 for i in range(n))


def sample(x, y):
    """Colour (r, g, b, a) at one point, painted back to front."""
    colour = (0, 0, 0, 0)

    def over(rgba):
        nonlocal colour
        r, g, b, a = rgba
        cr, cg, cb, ca = colour
        out = a + ca * (1 - a)
        if out == 0:
            colour = (0, 0, 0, 0)
            return
        colour = tuple((c * a + d * ca * (1 - a)) / out for c, d in
                       zip((r, g, b), (cr, cg, cb))) + (out,)

    ink = (0.17, 0.24, 0.31, 1.0)
    if inside(DOC, x, y):
        over((1.0, 1.0, 1.0, 1.0))
    for x0, yl, x1 in LINES:
        if x0 <= x <= x1 and abs(y - yl) <= 1.25:
            over((0.36, 0.49, 0.69, 1.0))
    if inside(FOLD, x, y):
        over((0.84, 0.87, 0.90, 1.0))
    if near_outline(DOC, x, y, 2.0) or near_outline(FOLD, x, y, 1.5):
        over(ink)
    cx, cy, r = LENS
    d = math.hypot(x - cx, y - cy)
    if d <= r:
        over((0.75, 0.88, 1.0, 0.55))
    if abs(d - r) <= 1.75:
        over(ink)
    if seg_dist(x, y, *HANDLE) <= 2.75:
        over((0.55, 0.27, 0.07, 1.0))
    return colour


def render():
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter: none
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    r, g, b, a = sample(px + (sx + 0.5) / SUB, py + (sy + 0.5) / SUB)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / (SUB * SUB)
            rgb = [c / acc[3] if acc[3] else 0.0 for c in acc[:3]]
            row += bytes(round(v * 255) for v in rgb + [a])
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "tovrik.png"
    with open(out, "wb") as f:
        f.write(png(render()))
