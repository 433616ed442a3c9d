"""make_large_pngs.py FOLDER: writes the large PNGs of the assembly tests, small on
disk because they are 2-bit palette images of flat quadrants:
  huge.png  30000 x 30000 (a 3.6 GB bitmap decoded): red, green / blue, white
  wide.png  20000 x 100: red on the left half, blue on the right"""
import os
import struct
import sys
import zlib

RED, GREEN, BLUE, WHITE = 0, 1, 2, 3
PALETTE = bytes([255, 0, 0, 0, 160, 0, 0, 0, 255, 255, 255, 255])


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def row(width, left, right):
    """One filtered row of 2-bit pixels: left colour, then right colour from the middle."""
    half = width // 2
    pixels = [left] * half + [right] * (width - half)
    pixels += [0] * (-len(pixels) % 4)
    packed = bytes((pixels[i] << 6) | (pixels[i + 1] << 4) | (pixels[i + 2] << 2) | pixels[i + 3]
                   for i in range(0, len(pixels), 4))
    return b"\0" + packed


def write_png(path, width, height, top, bottom):
    compressor = zlib.compressobj(9)
    data = []
    rows = (row(width, *top), row(width, *bottom))
    for y in range(height):
        data.append(compressor.compress(rows[0 if y < height // 2 else 1]))
    data.append(compressor.flush())
    header = struct.pack(">IIBBBBB", width, height, 2, 3, 0, 0, 0)
    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", PALETTE) +
                  chunk(b"IDAT", b"".join(data)) + chunk(b"IEND", b""))


folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
write_png(os.path.join(folder, "huge.png"), 30000, 30000, (RED, GREEN), (BLUE, WHITE))
write_png(os.path.join(folder, "wide.png"), 20000, 100, (RED, BLUE), (RED, BLUE))
