"""The PNG conformance suite's PDFs that pngsuite_test wrote: with lossless pages every
image is the platform decoder's picture composed over white, exactly; with JPEG pages
at quality 95 most come within 0.02 of it. Prints the sizes against the PNG files'.
Usage: check_pngsuite.py OUTPUT_FOLDER"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from ppm_file import read_ppm  # noqa: E402

out_dir = sys.argv[1]
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def run(*command):
    return subprocess.run(command, capture_output=True)


def rgb_of(path):
    """An image file's pixels as 8-bit RGB bytes, by ImageMagick."""
    result = run("convert", path, "-depth", "8", "rgb:-")
    return result.stdout


def check_readers(name):
    pdf = os.path.join(out_dir, name)
    result = run("qpdf", "--check", pdf)
    if result.returncode != 0 or result.stderr.strip():
        fail(f"{name}: qpdf --check: {result.stdout.decode()} {result.stderr.decode()}")
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common",
                          "pdfjs_check.mjs")
    result = run("node", script, pdf)
    if result.returncode != 0:
        fail(f"{name}: pdf.js: {result.stdout.decode()} {result.stderr.decode()}")


names = []
png_bytes = 0
with open(os.path.join(out_dir, "reference.txt")) as listing:
    for line in listing:
        name, size = line.split()
        names.append(name)
        png_bytes += int(size)
references = [read_ppm(os.path.join(out_dir, "reference", n + ".ppm")) for n in names]

for name in ("pngsuite_lossless.pdf", "pngsuite_q95.pdf"):
    check_readers(name)

# Lossless: every page, rendered at four times its size (below that poppler smooths
# what it draws, even one to one), shows each pixel of the reference as a 4 x 4 block
# of exactly its colour. pdfimages cannot be asked: it writes 1-bit indexed images as
# black and white.
with tempfile.TemporaryDirectory() as folder:
    run("pdftoppm", "-r", "288", os.path.join(out_dir, "pngsuite_lossless.pdf"),
        os.path.join(folder, "page"))
    pages = sorted(os.path.join(folder, f) for f in os.listdir(folder))
    if len(pages) != len(names):
        fail(f"lossless: {len(pages)} pages for {len(names)} files")
    exact = 0
    for name, page, (width, height, pixels) in zip(names, pages, references):
        pw, ph, got = read_ppm(page)
        if (pw, ph) != (4 * width, 4 * height):
            fail(f"lossless {name}: page {pw} x {ph} for an image of {width} x {height}")
            continue
        differing = 0
        for y in range(height):
            for x in range(width):
                want = pixels[3 * (y * width + x):3 * (y * width + x) + 3]
                block = [got[3 * ((4 * y + dy) * pw + 4 * x + dx):][:3]
                         for dy in range(4) for dx in range(4)]
                differing += any(pixel != want for pixel in block)
        if differing:
            fail(f"lossless {name}: {differing} differing pixels")
        else:
            exact += 1
    print(f"lossless: {exact} of {len(names)} pages exact")

# Quality 95: each page's JPEG as poppler decodes it, mean difference per channel.
close = 0
with tempfile.TemporaryDirectory() as folder:
    run("pdfimages", "-png", os.path.join(out_dir, "pngsuite_q95.pdf"),
        os.path.join(folder, "img"))
    images = sorted(os.path.join(folder, f) for f in os.listdir(folder))
    for name, image, (width, height, pixels) in zip(names, images, references):
        got = rgb_of(image)
        if len(got) != len(pixels):
            fail(f"q95 {name}: {len(got)} bytes decoded for {len(pixels)}")
            continue
        mean = sum(abs(a - b) for a, b in zip(got, pixels)) / len(pixels) / 255
        close += mean <= 0.02
print(f"quality 95: {close} of {len(names)} pages within 0.02 of their source")
if close < 150:
    fail(f"quality 95: only {close} pages within 0.02")

for name in ("pngsuite_lossless.pdf", "pngsuite_q95.pdf"):
    size = os.path.getsize(os.path.join(out_dir, name))
    print(f"{name}: {size} bytes, {size / png_bytes:.2f} x the PNG files' {png_bytes}")
lossless_size = os.path.getsize(os.path.join(out_dir, "pngsuite_lossless.pdf"))
if lossless_size > 1.5 * png_bytes:
    fail(f"lossless: the PDF is {lossless_size / png_bytes:.2f} x the PNG files")

print(f"{'FAILED' if failures else 'passed'}: {len(failures)} problems")
sys.exit(1 if failures else 0)
