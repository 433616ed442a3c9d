"""check_webp_pages.py OUTPUT_FOLDER INPUTS_FOLDER: the WebP PDFs webp_pages_test wrote,
rendered by poppler at four times their size and compared with the pictures composed
on white. With lossless pages a lossless WebP's page is its PNG source exactly and a
lossy one's is exactly what Debian's dwebp decodes; with JPEG pages at quality 95 each
page comes within 0.02 of its source (the mean difference per channel).
Usage: check_webp_pages.py OUTPUT_FOLDER INPUTS_FOLDER"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from ppm_file import read_ppm  # noqa: E402

out_dir, inputs = sys.argv[1], sys.argv[2]
failures = []
# Each WebP's source picture, and whether its lossy coding stands between them.
sources = {
    "lossless.webp": ("photo.png", False),
    "alpha_lossless.webp": ("alpha.png", False),
    "animated.webp": ("frame1.png", False),
    "lossy.webp": ("photo.png", True),
    "alpha_lossy.webp": ("alpha.png", True),
}


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def run(*command):
    return subprocess.run(command, capture_output=True, check=True).stdout


def on_white(rgba):
    """RGBA bytes composed on white as the program composes them, as RGB bytes."""
    out = bytearray()
    for index in range(0, len(rgba), 4):
        alpha = rgba[index + 3]
        for channel in rgba[index:index + 3]:
            out.append((channel * alpha + 255 * (255 - alpha) + 127) // 255)
    return out


def read_pam(data):
    """Width, height and RGBA bytes of dwebp's PAM output."""
    header, pixels = data.split(b"ENDHDR\n", 1)
    fields = dict(line.split(maxsplit=1) for line in header.decode().splitlines()[1:])
    return int(fields["WIDTH"]), int(fields["HEIGHT"]), pixels


def picture(path):
    """Width, height and RGB bytes on white of an image file. A WebP is decoded by dwebp."""
    if path.endswith(".webp"):
        width, height, rgba = read_pam(run("dwebp", "-quiet", "-pam", path, "-o", "-"))
    else:
        width, height = map(int, run("identify", "-format", "%w %h", path).split())
        rgba = run("convert", path, "-depth", "8", "rgba:-")
    return width, height, on_white(rgba)


def turned(width, height, rgb, turns):
    """The picture turned clockwise a quarter turns times."""
    for _ in range(turns):
        out = bytearray()
        for y in range(width):
            for x in range(height):
                start = 3 * ((height - 1 - x) * width + y)
                out += rgb[start:start + 3]
        width, height, rgb = height, width, out
    return width, height, rgb


def check_readers(pdf):
    result = subprocess.run(["qpdf", "--check", pdf], capture_output=True)
    if result.returncode != 0 or result.stderr.strip():
        fail(f"{pdf}: qpdf --check: {result.stdout.decode()} {result.stderr.decode()}")


with open(os.path.join(out_dir, "pages.txt")) as listing:
    pages = [(name, int(turns)) for name, turns in (line.split() for line in listing)]

for pdf_name, lossless in (("webp_lossless.pdf", True), ("webp_q95.pdf", False)):
    pdf = os.path.join(out_dir, pdf_name)
    check_readers(pdf)
    with tempfile.TemporaryDirectory() as folder:
        run("pdftoppm", "-r", "288", pdf, os.path.join(folder, "page"))
        rendered = sorted(os.path.join(folder, f) for f in os.listdir(folder))
        if len(rendered) != len(pages):
            fail(f"{pdf_name}: {len(rendered)} pages for {len(pages)} files")
            continue
        for (name, turns), page in zip(pages, rendered):
            source, lossy = sources[name]
            reference = os.path.join(inputs, name if lossless and lossy else source)
            width, height, want = turned(*picture(reference), turns)
            pw, ph, got = read_ppm(page)
            label = f"{pdf_name} {name} turned {turns}"
            if (pw, ph) != (4 * width, 4 * height):
                fail(f"{label}: page {pw} x {ph} for a picture of {width} x {height}")
                continue
            # Each picture pixel is the render's 4 x 4 block; its centre is compared.
            total = 0
            differing = 0
            for y in range(height):
                row = 3 * ((4 * y + 1) * pw)
                for x in range(width):
                    start = row + 3 * (4 * x + 1)
                    for channel in range(3):
                        delta = abs(got[start + channel] - want[3 * (y * width + x) + channel])
                        total += delta
                        differing += delta != 0
            mean = total / (3 * width * height) / 255
            limit = 0 if lossless else 0.02
            verdict = "ok" if (differing == 0 if lossless else mean <= limit) else "FAIL"
            print(f"{label}: mean difference {mean:.4f}, {differing} channel values differ: {verdict}")
            if verdict != "ok":
                fail(f"{label}: mean difference {mean:.4f}, {differing} differ")

print(f"{'FAILED' if failures else 'passed'}: {len(failures)} problems")
sys.exit(1 if failures else 0)
