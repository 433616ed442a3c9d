#!/usr/bin/env python3
"""Draws the program's icons and writes them as 32-bit ICO files (BMP images with alpha).

The picture: two stacked photos on the left, an arrow, and a PDF page with a folded
corner and a red band on the right: images going into a PDF.

    python3 resources/make_icons.py      # rewrites resources/quirewick*.ico
"""
import os
import struct
import sys

SUPERSAMPLE = 4  # sub-pixels per pixel and axis, for smooth edges

WHITE = (255, 255, 255)
OUTLINE = (70, 70, 80)
SKY = (110, 170, 230)
HILL = (70, 150, 70)
SUN = (250, 200, 40)
ARROW = (30, 100, 200)
PDF_RED = (200, 30, 30)
PAGE_LINE = (175, 175, 185)


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def inside(polygon, x, y):
    """Even-odd rule point-in-polygon test."""
    result = False
    count = len(polygon)
    for i in range(count):
        ax, ay = polygon[i]
        bx, by = polygon[(i + 1) % count]
        if (ay > y) != (by > y):
            crossing = ax + (y - ay) * (bx - ax) / (by - ay)
            if x < crossing:
                result = not result
    return result


def photo(x0, y0, x1, y1, border):
    """A framed photo: outline, white border when there is room, sky, a hill and a sun."""
    shapes = [(rect(x0, y0, x1, y1), OUTLINE)]
    ix0, iy0, ix1, iy1 = x0 + 1, y0 + 1, x1 - 1, y1 - 1
    if border:
        shapes.append((rect(ix0, iy0, ix1, iy1), WHITE))
        ix0, iy0, ix1, iy1 = ix0 + 1, iy0 + 1, ix1 - 1, iy1 - 1
    shapes.append((rect(ix0, iy0, ix1, iy1), SKY))
    middle = round((iy0 + iy1) / 2)
    shapes.append((rect(ix0, middle, ix1, iy1), HILL))
    sun = max(1, (ix1 - ix0) // 4)
    shapes.append((rect(ix1 - 1 - sun, iy0 + 1, ix1 - 1, iy0 + 1 + sun), SUN))
    return shapes


def page(x0, y0, x1, y1, fold, band):
    """A page with a folded top right corner, text lines and a red band at the bottom."""
    outer = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    inner = [(x0 + 1, y0 + 1), (x1 - fold - 0.4, y0 + 1), (x1 - 1, y0 + fold + 0.4),
             (x1 - 1, y1 - 1), (x0 + 1, y1 - 1)]
    shapes = [(outer, OUTLINE), (inner, WHITE),
              ([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], OUTLINE)]
    band_y0 = y1 - 1 - band
    line_y = y0 + fold + 1
    while line_y + 1 <= band_y0 - 1:
        shapes.append((rect(x0 + 2, line_y, x1 - 2, line_y + 1), PAGE_LINE))
        line_y += 2
    shapes.append((rect(x0 + 1, band_y0, x1 - 1, y1 - 1), PDF_RED))
    return shapes


def arrow(x0, x1, y0, y1, head):
    """A right-pointing arrow whose shaft spans rows y0 to y1."""
    middle = (y0 + y1) / 2
    tip = x1 - head
    return [([(x0, y0), (tip, y0), (tip, middle - head), (x1, middle), (tip, middle + head),
              (tip, y1), (x0, y1)], ARROW)]


def picture(size):
    """The icon's shapes in pixel coordinates, drawn in order; each size has its own
    layout on whole pixels, so the small icon stays crisp."""
    if size == 16:
        return (photo(0, 1, 8, 7, False) + photo(2, 4, 10, 10, False)
                + page(10, 2, 16, 16, 2, 4) + arrow(1, 10, 12, 14, 2))
    return (photo(1, 4, 15, 15, True) + photo(4, 10, 18, 21, True)
            + page(19, 5, 31, 31, 4, 7) + arrow(5, 19, 24, 28, 4))


def render(size):
    """Straight (not premultiplied) BGRA pixels, rows top-down."""
    shapes = picture(size)
    samples = SUPERSAMPLE * SUPERSAMPLE
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            red = green = blue = covered = 0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    fx = x + (sx + 0.5) / SUPERSAMPLE
                    fy = y + (sy + 0.5) / SUPERSAMPLE
                    colour = None
                    for polygon, fill in shapes:
                        if inside(polygon, fx, fy):
                            colour = fill
                    if colour:
                        red += colour[0]
                        green += colour[1]
                        blue += colour[2]
                        covered += 1
            if covered:
                row.append((blue // covered, green // covered, red // covered,
                            255 * covered // samples))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def icon_image(size):
    """One ICO image: BITMAPINFOHEADER (double height), bottom-up BGRA, AND mask."""
    rows = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes(pixel) for row in reversed(rows) for pixel in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def write_ico(path, sizes):
    images = [icon_image(size) for size in sizes]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        data += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    data += b"".join(images)
    with open(path, "wb") as out:
        out.write(data)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_ico(os.path.join(folder, "quirewick.ico"), [16, 32])
    write_ico(os.path.join(folder, "quirewick-small.ico"), [16])


if __name__ == "__main__":
    main()
