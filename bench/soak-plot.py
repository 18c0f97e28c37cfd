#!/usr/bin/env python3
"""Plots resident memory per level from soak_bench's CSV as a small PNG (standard library only).

Grey lines every 100 levels and every 50 MiB from zero; resident memory in blue (level 50
marked red), the heap's bytes in use in orange.
Usage: soak-plot.py SOAK.csv OUT.png
"""
import csv
import struct
import sys
import zlib

WIDTH, HEIGHT, MARGIN = 640, 320, 20


def png(path, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in pixels)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    with open(sys.argv[1]) as f:
        rows = list(csv.DictReader(f))
    rss = [int(r["rss_kib"]) / 1024.0 for r in rows]
    heap = [int(r["heap_kib"]) / 1024.0 for r in rows]
    top = max(50.0, (int(max(rss) / 50) + 1) * 50.0)
    pixels = [[255] * (WIDTH * 3) for _ in range(HEIGHT)]

    def put(x, y, colour):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            pixels[y][x * 3:x * 3 + 3] = colour

    plot_w, plot_h = WIDTH - 2 * MARGIN, HEIGHT - 2 * MARGIN

    def to_x(level):
        return MARGIN + round((level - 1) * (plot_w - 1) / max(1, len(rss) - 1))

    def to_y(mib):
        return HEIGHT - MARGIN - 1 - round(mib * (plot_h - 1) / top)

    grey, black = (210, 210, 210), (0, 0, 0)
    for mib in range(0, int(top) + 1, 50):
        for x in range(MARGIN, WIDTH - MARGIN):
            put(x, to_y(mib), grey)
    for level in range(100, len(rss) + 1, 100):
        for y in range(MARGIN, HEIGHT - MARGIN):
            put(to_x(level), y, grey)
    for x in range(MARGIN, WIDTH - MARGIN):
        put(x, to_y(0), black)
    for y in range(MARGIN, HEIGHT - MARGIN):
        put(MARGIN, y, black)
    for series, colour in ((heap, (240, 150, 30)), (rss, (30, 90, 200))):
        previous = None
        for i, mib in enumerate(series):
            point = (to_x(i + 1), to_y(mib))
            if previous:
                # A vertical run joins two neighbours so a step shows as a line.
                lo, hi = sorted((previous[1], point[1]))
                for y in range(lo, hi + 1):
                    put(point[0], y, colour)
            put(*point, colour)
            previous = point
    if len(rss) >= 50:
        for dx in range(-2, 3):
            for dy in range(-2, 3):
                put(to_x(50) + dx, to_y(rss[49]) + dy, (220, 40, 40))
    png(sys.argv[2], pixels)


if __name__ == "__main__":
    main()
