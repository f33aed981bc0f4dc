#!/usr/bin/env python3
"""Draws the host's icon (a till on a rounded teal square) at the seven sizes
of icon group 101 and writes them, PNG-encoded, into host/pelmar.ico.

Run it again only to change the icon; the build uses the committed file."""

import struct
import sys
import zlib
from pathlib import Path

SIZES = [16, 20, 24, 32, 40, 48, 256]
TEAL = (0x0F, 0x76, 0x6E)
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 4


def inside_rounded(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def colour_at(u, v):
    """The icon on a unit square; None where it is transparent."""
    if not inside_rounded(u, v, 0.02, 0.02, 0.98, 0.98, 0.2):
        return None
    # The till: a display on a post and a body with a paper slot.
    if inside_rounded(u, v, 0.30, 0.18, 0.70, 0.40, 0.04) and not inside_rounded(u, v, 0.35, 0.23, 0.65, 0.35, 0.02):
        return WHITE
    if 0.47 <= u <= 0.53 and 0.40 <= v <= 0.52:
        return WHITE
    if inside_rounded(u, v, 0.20, 0.52, 0.80, 0.82, 0.05) and not (0.30 <= u <= 0.70 and 0.60 <= v <= 0.64):
        return WHITE
    return TEAL


def render(size):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((x + (sx + 0.5) / SAMPLES) / size, (y + (sy + 0.5) / SAMPLES) / size)
                    if c:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            n = SAMPLES * SAMPLES
            row += bytes([r // a if a else 0, g // a if a else 0, b // a if a else 0, 255 * a // n])
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(width, raw, height=None):
    """An RGBA image `width` by `height` (square when not given) of filtered rows."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height or width, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "host" / "pelmar.ico"
    images = [render(size) for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        side = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    target.write_bytes(directory + b"".join(images))


if __name__ == "__main__":
    main()
