#!/usr/bin/env python3
"""Makes the program's icon from nothing but geometry: a white serving cloche on an orange rounded square,
48 x 48. Writes app/assets/app_icon.png (the window icon) and host/vazzik_brolt.ico (the executable's icon
resource: one 48 x 48 image stored as PNG). Standard library only; run it only to change the icon, the
results are committed."""
import math
import pathlib
import struct
import zlib

SIZE = 48
SAMPLES = 4  # per axis, for smooth edges
ORANGE = (0xF5, 0x7C, 0x00)
WHITE = (0xFF, 0xFF, 0xFF)


def in_rounded_square(x, y, radius=10.0):
    cx = min(max(x, radius), SIZE - radius)
    cy = min(max(y, radius), SIZE - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_cloche(x, y):
    dome = y <= 31 and (x - 24) ** 2 + ((y - 31) * 1.1) ** 2 <= 15.5 ** 2
    knob = (x - 24) ** 2 + (y - 13) ** 2 <= 2.6 ** 2
    tray = 33 <= y <= 36 and 7 <= x <= 41
    return dome or knob or tray


def pixel(px, py):
    inside = white = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            x = px + (i + 0.5) / SAMPLES
            y = py + (j + 0.5) / SAMPLES
            if in_rounded_square(x, y):
                inside += 1
                white += in_cloche(x, y)
    n = SAMPLES * SAMPLES
    if not inside:
        return (0, 0, 0, 0)
    w = white / inside
    rgb = tuple(round(o + (c - o) * w) for o, c in zip(ORANGE, WHITE))
    return rgb + (round(255 * inside / n),)


def png_bytes():
    raw = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico_bytes(png):
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(png), 6 + 16)
    return directory + entry + png


def main():
    root = pathlib.Path(__file__).resolve().parents[2]
    png = png_bytes()
    (root / "app/assets/app_icon.png").write_bytes(png)
    (root / "host/vazzik_brolt.ico").write_bytes(ico_bytes(png))
    print(f"app/assets/app_icon.png: {len(png)} bytes; host/vazzik_brolt.ico: {len(png) + 22} bytes")


if __name__ == "__main__":
    main()
