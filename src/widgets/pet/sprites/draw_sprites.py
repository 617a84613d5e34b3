#!/usr/bin/env python3
"""Draws the pet's sprite sheets: one horizontal strip of 32 x 32 frames per animation.

Our own pixel art, made from a few shapes; run it again after changing a pose. Writes
Cat_<Name>.png next to itself with nothing but the standard library."""
import math
import os
import struct
import zlib

SIZE = 32
FUR = (236, 150, 72, 255)
DARK = (150, 86, 40, 255)
WHITE = (250, 240, 228, 255)
EYE = (40, 32, 30, 255)
PINK = (240, 130, 150, 255)
TEAR = (90, 170, 250, 255)
GREEN = (120, 180, 90, 255)
BOWL = (120, 120, 140, 255)


class Frame:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def ellipse(self, cx, cy, rx, ry, c):
        for y in range(SIZE):
            for x in range(SIZE):
                if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1:
                    self.px[y][x] = c

    def triangle(self, a, b, c, colour):
        def side(p, q, r):
            return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
        for y in range(SIZE):
            for x in range(SIZE):
                p = (x + 0.5, y + 0.5)
                d1, d2, d3 = side(p, a, b), side(p, b, c), side(p, c, a)
                if not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0)):
                    self.px[y][x] = colour

    def line(self, x0, y0, x1, y1, c):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            self.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c)


def cat(bob=0.0, tail=0.0, eyes="open", mouth=None, lying=False, tears=False, sick=False, paws_up=False,
        step=0, ears_back=False):
    f = Frame()
    fur = GREEN if sick else FUR
    base = 30 + bob
    if lying:
        f.ellipse(17, base - 5, 11, 5, fur)
        hx, hy = 9, base - 9
    else:
        f.ellipse(18, base - 8, 8, 7, fur)
        f.ellipse(18, base - 5, 4, 4, WHITE)
        hx, hy = 13, base - 17
    # The tail swings about its root.
    angle = math.radians(-60 + tail)
    f.line(26, base - 6, 26 + 7 * math.cos(angle), base - 6 + 7 * math.sin(angle), DARK)
    # Paws, moving with the step of a walk.
    if not lying:
        for i, px in enumerate((13, 22)):
            lift = 1 if (step + i) % 2 and step else 0
            f.ellipse(px, base - 1 - lift - (4 if paws_up and i == 0 else 0), 2, 1.5, WHITE)
    f.ellipse(hx, hy, 7, 6, fur)
    ear = 1.5 if ears_back else 0
    f.triangle((hx - 6, hy - 3 + ear), (hx - 4, hy - 10 + ear), (hx - 1, hy - 5), fur)
    f.triangle((hx + 6, hy - 3 + ear), (hx + 4, hy - 10 + ear), (hx + 1, hy - 5), fur)
    f.dot(hx - 4, hy - 6 + ear, PINK)
    f.dot(hx + 4, hy - 6 + ear, PINK)
    for ex in (hx - 3, hx + 3):
        if eyes == "open":
            f.dot(ex, hy - 1, EYE)
            f.dot(ex, hy, EYE)
        elif eyes == "wide":
            f.ellipse(ex, hy - 0.5, 1.5, 1.8, EYE)
        elif eyes == "closed":
            f.line(ex - 1, hy, ex + 1, hy, EYE)
        elif eyes == "happy":
            f.dot(ex - 1, hy, EYE)
            f.dot(ex, hy - 1, EYE)
            f.dot(ex + 1, hy, EYE)
        elif eyes == "sad":
            f.dot(ex, hy, EYE)
            f.dot(ex - 1 if ex < hx else ex + 1, hy - 1, EYE)
    f.dot(hx, hy + 1, PINK)
    if mouth == "open":
        f.ellipse(hx, hy + 3, 1.5, 1.2, EYE)
    elif mouth == "chew":
        f.line(hx - 1, hy + 3, hx + 1, hy + 3, EYE)
    if tears:
        f.dot(hx - 3, hy + 2, TEAR)
        f.dot(hx - 3, hy + 3 + (step % 2), TEAR)
        f.dot(hx + 3, hy + 2, TEAR)
    return f


def frames_for(name):
    wave = lambda i, n, a: a * math.sin(2 * math.pi * i / n)
    if name == "Idle":
        return [cat(bob=wave(i, 8, 0.6), tail=wave(i, 8, 20), eyes="closed" if i == 5 else "open") for i in range(8)]
    if name == "Idle2":
        return [cat(tail=wave(i, 8, 35), eyes="happy" if i in (3, 4) else "open") for i in range(8)]
    if name == "Eating":
        frames = []
        for i in range(6):
            f = cat(bob=1 if i % 2 else 0, mouth="chew" if i % 2 else "open", eyes="happy")
            f.ellipse(5, 29, 4, 2, BOWL)
            frames.append(f)
        return frames
    if name == "Dance":
        return [cat(bob=-2 if i % 2 else 0, tail=wave(i, 6, 45), eyes="happy", paws_up=i % 2 == 0) for i in range(6)]
    if name == "Excited":
        return [cat(bob=-3 * abs(math.sin(math.pi * i / 3)), tail=40, eyes="wide", mouth="open") for i in range(6)]
    if name == "Sleep":
        frames = []
        for i in range(4):
            f = cat(lying=True, eyes="closed", bob=wave(i, 4, 0.5))
            f.dot(20 + i, 12 - i, EYE)
            frames.append(f)
        return frames
    if name == "Sleepy":
        return [cat(eyes="closed" if i >= 3 else "sad", bob=i * 0.4, ears_back=i >= 4) for i in range(6)]
    if name == "Sad":
        return [cat(eyes="sad", ears_back=True, tail=-30 + wave(i, 4, 5)) for i in range(4)]
    if name == "Cry":
        return [cat(eyes="closed", ears_back=True, tears=True, step=i) for i in range(4)]
    if name == "LayDown":
        return [cat(lying=True, tail=wave(i, 4, 25)) for i in range(4)]
    if name == "Waiting":
        return [cat(eyes="open", bob=wave(i, 6, 0.5), tail=wave(i, 6, 15), ears_back=i in (2, 3)) for i in range(6)]
    if name == "Surprised":
        return [cat(bob=-2 if i == 1 else 0, eyes="wide", mouth="open" if i else None, tail=60) for i in range(4)]
    if name == "Walk":
        return [cat(step=i + 1, bob=-0.5 if i % 2 else 0, tail=wave(i, 8, 15)) for i in range(8)]
    if name == "Sick":
        return [cat(sick=True, eyes="sad", ears_back=True, bob=wave(i, 4, 0.4)) for i in range(4)]
    raise ValueError(name)


def write_png(path, frames):
    width = SIZE * len(frames)
    rows = []
    for y in range(SIZE):
        row = bytearray([0])
        for f in frames:
            for x in range(SIZE):
                row.extend(f.px[y][x])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


NAMES = ["Idle", "Eating", "Dance", "Excited", "Sleep", "Sad", "Idle2", "LayDown", "Sleepy", "Waiting", "Cry",
         "Surprised", "Walk", "Sick"]

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name in NAMES:
        write_png(os.path.join(here, "Cat_" + name + ".png"), frames_for(name))
