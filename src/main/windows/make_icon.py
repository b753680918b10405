#!/usr/bin/env python3
"""Writes the program's icon (a white T on a teal rounded square) as a Windows .ico with
16, 32, 48 and 256 pixel images, 32-bit colour with alpha.

usage: make_icon.py <output.ico>
"""
import struct
import sys

TEAL = (0x6B, 0x76, 0x0F, 0xFF)   # BGRA
WHITE = (0xFF, 0xFF, 0xFF, 0xFF)
CLEAR = (0, 0, 0, 0)


def pixel(x, y, n):
    u, v = (x + 0.5) / n, (y + 0.5) / n          # 0..1, top-left origin
    r = 0.18                                      # corner radius
    cx, cy = min(max(u, r), 1 - r), min(max(v, r), 1 - r)
    if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
        return CLEAR
    bar = 0.22 <= u <= 0.78 and 0.2 <= v <= 0.34
    stem = 0.42 <= u <= 0.58 and 0.2 <= v <= 0.8
    return WHITE if bar or stem else TEAL


def image(n):
    rows = []
    for y in reversed(range(n)):                  # bitmaps are stored bottom-up
        rows.append(b"".join(bytes(pixel(x, y, n)) for x in range(n)))
    mask_row = ((n + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + b"\0" * (mask_row * n)


sizes = [16, 32, 48, 256]
images = [image(n) for n in sizes]
out = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for n, data in zip(sizes, images):
    out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(sys.argv[1], "wb") as f:
    f.write(out + b"".join(images))
