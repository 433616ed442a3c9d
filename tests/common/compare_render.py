"""compare_render.py RENDER.ppm SOURCE.ppm SCALE: whether RENDER shows every pixel of
SOURCE as a SCALE x SCALE block of exactly its colour. Both binary PPM (P6, 255).
Prints the count of source pixels that differ and the first of them; exits 1 when
any does or the sizes disagree."""
import sys


def read_ppm(path):
    """Width, height and the RGB bytes of a binary PPM."""
    with open(path, "rb") as f:
        data = f.read()
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not a binary 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[position + 1:position + 1 + 3 * width * height]


def main():
    render_width, render_height, render = read_ppm(sys.argv[1])
    width, height, source = read_ppm(sys.argv[2])
    scale = int(sys.argv[3])
    if (render_width, render_height) != (width * scale, height * scale):
        sys.exit(f"render is {render_width} x {render_height}, expected "
                 f"{width * scale} x {height * scale}")
    differing, first = 0, None
    for y in range(height):
        for x in range(width):
            want = source[3 * (y * width + x):3 * (y * width + x) + 3]
            good = True
            for row in range(y * scale, (y + 1) * scale):
                start = 3 * (row * render_width + x * scale)
                good = good and render[start:start + 3 * scale] == want * scale
            if not good:
                differing += 1
                if first is None:
                    start = 3 * (y * scale * render_width + x * scale)
                    first = f"first at {x},{y}: {render[start:start + 3].hex()}, expected {want.hex()}"
    print(f"{differing} of {width * height} pixels differ" + (f", {first}" if first else ""))
    sys.exit(1 if differing else 0)


main()
