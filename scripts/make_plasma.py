#!/usr/bin/env python3
"""make_plasma.py WIDTH HEIGHT NUMBER OUT

A plasma-like test picture, the same for the same NUMBER on every machine: colour
clouds by midpoint displacement on a coarse grid, stretched to WIDTH x HEIGHT, with a
fine grain over them, so that it compresses like a photo. OUT takes any image format
ImageMagick writes (.ppm, .jpg, .png); extra ImageMagick options may follow OUT's
name as '-quality 92' and so on, before it: make_plasma.py W H N -quality 92 OUT.
"""
import os
import random
import subprocess
import sys
import tempfile

GRID = 257  # 2**8 + 1 points a side


def clouds(rng):
    """One channel of midpoint-displacement values on a GRID x GRID grid, 0..1."""
    g = [[0.0] * GRID for _ in range(GRID)]
    last = GRID - 1
    for y, x in ((0, 0), (0, last), (last, 0), (last, last)):
        g[y][x] = rng.random()
    step, scale = last, 0.6
    while step > 1:
        half = step // 2
        for y in range(half, GRID, step):
            for x in range(half, GRID, step):
                around = g[y - half][x - half] + g[y - half][x + half] + \
                    g[y + half][x - half] + g[y + half][x + half]
                g[y][x] = around / 4 + (rng.random() - 0.5) * scale
        for y in range(0, GRID, half):
            for x in range((y + half) % step, GRID, step):
                near = [g[y + dy][x + dx] for dy, dx in ((-half, 0), (half, 0), (0, -half), (0, half))
                        if 0 <= y + dy < GRID and 0 <= x + dx < GRID]
                g[y][x] = sum(near) / len(near) + (rng.random() - 0.5) * scale
        step, scale = half, scale * 0.55
    low = min(min(row) for row in g)
    high = max(max(row) for row in g)
    return [[(value - low) / (high - low) for value in row] for row in g]


def main():
    width, height, number = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    options, out = sys.argv[4:-1], sys.argv[-1]
    rng = random.Random(number)
    channels = [clouds(rng) for _ in range(3)]
    with tempfile.TemporaryDirectory() as work:
        small = os.path.join(work, "clouds.ppm")
        with open(small, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (GRID, GRID))
            f.write(bytes(int(channels[c][y][x] * 255) for y in range(GRID)
                          for x in range(GRID) for c in range(3)))
        grain = os.path.join(work, "grain.pgm")
        with open(grain, "wb") as f:
            f.write(b"P5 %d %d 255\n" % (width, height))
            f.write(rng.randbytes(width * height))
        subprocess.run(["convert", small, "-filter", "Triangle", "-resize", f"{width}x{height}!",
                        grain, "-compose", "blend", "-define", "compose:args=8",
                        "-composite", "-depth", "8", *options, out], check=True)


if __name__ == "__main__":
    main()
