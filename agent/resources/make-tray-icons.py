#!/usr/bin/env python3
"""Draws the agent's tray pictures: a magnifying glass, still ("actual.png") or
animated as MNG ("working.mng" with a circling spark, "pause.mng" with blinking bars,
"wait_response.mng" with running dots). Standard library only.

    make-tray-icons.py OUTDIR   writes OUTDIR/Resources/*
"""
import math
import os
import struct
import sys
import zlib

SIZE = 32
TICKS = 100  # per second


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_chunks(pixels):
    raw = bytearray()
    for y in range(SIZE):
        raw.append(0)
        for x in range(SIZE):
            raw.extend(pixels[y * SIZE + x])
    ihdr = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def png(pixels):
    return b"\x89PNG\r\n\x1a\n" + png_chunks(pixels)


def mng(frames, delay_ticks):
    out = b"\x8aMNG\r\n\x1a\n"
    out += chunk(b"MHDR", struct.pack(">IIIIIII", SIZE, SIZE, TICKS, 0, len(frames), 0, 0))
    # Repeat for ever.
    out += chunk(b"TERM", struct.pack(">BBII", 3, 0, 0, 0x7FFFFFFF))
    # Framing mode 1, no name, a new inter-frame delay for every frame from now on.
    out += chunk(b"FRAM", struct.pack(">BBBBBBI", 1, 0, 2, 0, 0, 0, delay_ticks))
    for f in frames:
        out += png_chunks(f)
    return out + chunk(b"MEND", b"")


# -------------------------------------------------------------- drawing

def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


class Canvas:
    def __init__(self):
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(SIZE * SIZE)]

    def shade(self, dist_fn, color, alpha=1.0):
        """Paints where dist_fn(x, y) <= 0, with a one-pixel soft edge (4x4 samples)."""
        r, g, b = color
        for y in range(SIZE):
            for x in range(SIZE):
                cover = 0
                for sy in range(4):
                    for sx in range(4):
                        if dist_fn(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) <= 0:
                            cover += 1
                a = alpha * cover / 16.0
                if a <= 0:
                    continue
                p = self.px[y * SIZE + x]
                out_a = a + p[3] * (1 - a)
                for i, c in enumerate((r, g, b)):
                    p[i] = (c * a + p[i] * p[3] * (1 - a)) / out_a
                p[3] = out_a

    def pixels(self):
        return [bytes((int(round(p[0])), int(round(p[1])), int(round(p[2])), int(round(p[3] * 255))))
                for p in self.px]


CX, CY, R = 13.0, 13.0, 9.0
RING = (28, 68, 140)
GLASS = (214, 232, 255)
HANDLE = (90, 60, 40)


def glass():
    c = Canvas()
    c.shade(lambda x, y: seg_dist(x, y, 20, 20, 28.5, 28.5) - 2.6, HANDLE)
    c.shade(lambda x, y: math.hypot(x - CX, y - CY) - R, GLASS, 0.85)
    c.shade(lambda x, y: abs(math.hypot(x - CX, y - CY) - R) - 1.6, RING)
    # A highlight on the glass.
    c.shade(lambda x, y: seg_dist(x, y, 8.5, 10.5, 10.5, 7.5) - 1.0, (255, 255, 255), 0.9)
    return c


def actual():
    c = glass()
    green = (40, 160, 60)
    c.shade(lambda x, y: min(seg_dist(x, y, 9, 13.5, 12, 16.5), seg_dist(x, y, 12, 16.5, 17.5, 9.5)) - 1.4, green)
    return c.pixels()


def working(step, steps):
    c = glass()
    for k in range(3):
        ang = 2 * math.pi * (step - k * 0.6) / steps
        sx, sy = CX + 5.0 * math.cos(ang), CY + 5.0 * math.sin(ang)
        c.shade(lambda x, y, sx=sx, sy=sy, k=k: math.hypot(x - sx, y - sy) - (2.2 - 0.5 * k),
                (240, 140, 20), 1.0 - 0.3 * k)
    return c.pixels()


def pause(step):
    c = glass()
    alpha = 1.0 if step == 0 else 0.35
    for bx in (10.5, 15.5):
        c.shade(lambda x, y, bx=bx: seg_dist(x, y, bx, 9.5, bx, 16.5) - 1.5, (200, 60, 40), alpha)
    return c.pixels()


def wait_response(step):
    c = glass()
    for k, dx in enumerate((-4.0, 0.0, 4.0)):
        lit = k == step % 3
        c.shade(lambda x, y, dx=dx, lit=lit: math.hypot(x - (CX + dx), y - CY) - (1.9 if lit else 1.4),
                (60, 60, 70) if lit else (140, 140, 150))
    return c.pixels()


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = os.path.join(sys.argv[1], "Resources")
    os.makedirs(out, exist_ok=True)
    files = {
        "actual.png": png(actual()),
        "working.mng": mng([working(i, 8) for i in range(8)], 12),
        "pause.mng": mng([pause(i) for i in range(2)], 50),
        "wait_response.mng": mng([wait_response(i) for i in range(3)], 30),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
