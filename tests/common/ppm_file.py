"""Binary PPM files (P6, 8 bits) as poppler's pdftoppm and the tests write them."""
import re


def read_ppm(path):
    """Width, height and RGB bytes of a binary PPM. The pixels start right after the one
    whitespace byte that ends the header, whatever their own first bytes are (a red of
    32 is a space)."""
    with open(path, "rb") as file:
        data = file.read()
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    if not header:
        raise ValueError(f"{path}: not a binary 8-bit PPM")
    width, height = int(header.group(1)), int(header.group(2))
    return width, height, data[header.end():header.end() + width * height * 3]
