#!/usr/bin/env python3
"""Draws the arrow that drop-downs styled by a style sheet show, in the muted
text colour of each appearance, at 1x and 2x, into app/resources/.

Run it again only to change the arrow; the build uses the committed files."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_host_icon import png  # noqa: E402

# The arrow's size in logical pixels, and the muted text of each appearance.
WIDTH, HEIGHT = 10, 6
COLOURS = {"light": (0x48, 0x58, 0x65), "dark": (0x9A, 0xA8, 0xA4)}
SAMPLES = 4


def inside(u, v):
    """A triangle pointing down on a unit rectangle."""
    return 0 <= v <= 1 and abs(u - 0.5) <= 0.5 * (1 - v)


def render(colour, scale):
    width, height = WIDTH * scale, HEIGHT * scale
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            covered = sum(
                inside((x + (sx + 0.5) / SAMPLES) / width, (y + (sy + 0.5) / SAMPLES) / height)
                for sy in range(SAMPLES)
                for sx in range(SAMPLES)
            )
            row += bytes([*colour, 255 * covered // (SAMPLES * SAMPLES)])
        rows.append(bytes(row))
    return png(width, b"".join(rows), height)


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "app" / "resources"
    for name, colour in COLOURS.items():
        (folder / f"drop_down_arrow_{name}.png").write_bytes(render(colour, 1))
        (folder / f"drop_down_arrow_{name}@2x.png").write_bytes(render(colour, 2))


if __name__ == "__main__":
    main()
