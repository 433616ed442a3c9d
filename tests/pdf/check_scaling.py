"""Checks the PDFs of the resolution limit that assemble_test wrote: for every page, the
embedded picture has the pixel size the limit gives it (within a pixel), a picture at or
below the limit is untouched (a JPEG byte for byte), a scaled one is a JPEG or, with
可逆圧縮, Flate (a grey picture grey), and a scaled photograph renders within 0.02 (RMSE
of 0..1 channels) of ImageMagick's -resize of its source to the same size, an exact page
within less.
Usage: check_scaling.py OUTPUT_FOLDER SOURCE_FOLDER"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

out_dir, sources = sys.argv[1], sys.argv[2]
failures = []
RMSE_LIMIT = 0.02
# An exact (Flate) page carries no JPEG loss: its render is as close as the filters are
# to each other, 0.005 to 0.01 here, where a copy of the nearest pixels is 0.024 away.
EXACT_RMSE_LIMIT = 0.012
# Photographs are compared by their renders; the scan's hard edges only by its size.
PHOTOGRAPHS = {"photo.jpg", "photo_6.jpg", "alpha.png", "grey.png", "small.jpg"}


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"{' '.join(command)}: {result.stderr.strip()}")
    return result.stdout


stored_sizes = {}


def stored_size(name):
    """The source's pixel size as stored, and the EXIF orientation that shows it."""
    if name not in stored_sizes:
        width, height, orientation = run("identify", "-format", "%w %h %[EXIF:Orientation]",
                                         os.path.join(sources, name)).split(" ")
        stored_sizes[name] = int(width), int(height), int(orientation or 1)
    return stored_sizes[name]


def shown_source(source, turn, folder):
    """The source as a viewer shows it, turned as its entry asks and composed on white, in
    ImageMagick's own cache format, which it reads again at once; made by main."""
    return os.path.join(folder, f"{source}_{turn}.mpc")


def make_shown_source(source, turn, folder):
    run("convert", os.path.join(sources, source), "-auto-orient", "-rotate", str(turn),
        "+repage", "-background", "white", "-flatten", shown_source(source, turn, folder))


def expected_size(shown, drawn, dpi):
    """The shown picture's pixels when no more than dpi of them an inch are kept of it as
    drawn (points): the denser side brought to dpi, the other in proportion."""
    if dpi == 0:
        return shown
    density = max(shown[0] * 72 / drawn[0], shown[1] * 72 / drawn[1])
    if density <= dpi:
        return shown
    factor = dpi / density
    return tuple(max(1, round(side * factor)) for side in shown)


def images(pdf):
    """Per page: (width, height, colour, encoding) of its one image."""
    rows = [line.split() for line in run("pdfimages", "-list", pdf).splitlines()[2:] if line.strip()]
    return [(int(r[3]), int(r[4]), r[5], r[8]) for r in rows]


def extracted(pdf, folder):
    """The image streams as pdfimages -all writes them, in page order."""
    run("pdfimages", "-all", pdf, os.path.join(folder, "img"))
    return sorted(os.path.join(folder, f) for f in os.listdir(folder))


def same_bytes(a, b):
    with open(a, "rb") as first, open(b, "rb") as second:
        return first.read() == second.read()


def rmse(page_ppm, crop, shown, folder):
    """The render's draw rectangle (crop: x, y, width, height in its pixels) against the
    shown source resized to that rectangle, two pixels in from each edge, where a render
    blends the picture with the page."""
    x, y, width, height = crop
    want = os.path.join(folder, "want.ppm")
    run("convert", shown, "-resize", f"{width}x{height}!",
        "-crop", f"{width - 4}x{height - 4}+2+2", "+repage", want)
    drawn = os.path.join(folder, "drawn.ppm")
    run("convert", page_ppm, "-crop", f"{width - 4}x{height - 4}+{x + 2}+{y + 2}", "+repage", drawn)
    result = subprocess.run(["compare", "-metric", "RMSE", drawn, want, "null:"],
                            capture_output=True, text=True)
    found = re.search(r"\(([\d.e-]+)\)", result.stderr)
    return float(found.group(1)) if found else 1.0


def check_pdf(name, cache):
    """Checks one PDF; returns its failures."""
    known = len(failures)
    check_pages(name, cache)
    return failures[known:]


def check_pages(name, cache):
    pdf = os.path.join(out_dir, name + ".pdf")
    dpi = int(re.search(r"_(\d+)", name).group(1))
    lossless = name.endswith("_lossless")
    with open(os.path.join(out_dir, name + ".pages")) as lines:
        pages = [line.split() for line in lines if line.strip()]
    if subprocess.run(["qpdf", "--check", pdf], capture_output=True).returncode != 0:
        fail(f"{name}: qpdf --check")
    found = images(pdf)
    if len(found) != len(pages):
        fail(f"{name}: {len(found)} images for {len(pages)} pages")
        return
    with tempfile.TemporaryDirectory() as folder:
        streams = extracted(pdf, folder)
        for index, (page, image) in enumerate(zip(pages, found)):
            source, turn = page[0], int(page[1])
            page_w, page_h, draw_w, draw_h, off_x, off_y = (float(v) for v in page[2:8])
            width, height, orientation = stored_size(source)
            # A JPEG's data stay in their stored axes, turned by the page; other pictures
            # are stored upright.
            quarter = (orientation in (5, 6, 7, 8)) != (turn % 180 == 90)
            shown = (height, width) if quarter else (width, height)
            target = expected_size(shown, (draw_w, draw_h), dpi)
            jpeg = source.endswith(".jpg")
            embedded_axes = (target[1], target[0]) if jpeg and quarter else target
            what = f"{name} page {index + 1} ({source}, turned {turn})"
            if any(abs(a - b) > 1 for a, b in zip(image[:2], embedded_axes)):
                fail(f"{what}: image {image[0]} x {image[1]}, expected {embedded_axes}")
            scaled = target != shown
            if jpeg and not scaled:
                if image[3] != "jpeg" or not same_bytes(streams[index], os.path.join(sources, source)):
                    fail(f"{what}: not the source byte for byte")
                continue
            encoding = "image" if lossless else "jpeg"
            if image[3] != encoding:
                fail(f"{what}: encoded as {image[3]}, expected {encoding}")
            if lossless and source == "grey.png" and image[2] != "gray":
                fail(f"{what}: a grey picture as {image[2]}")
            if source == "cmyk.jpg" and image[2] != "rgb":
                fail(f"{what}: a CMYK picture scaled as {image[2]}, not decoded to RGB")
            if not scaled or source not in PHOTOGRAPHS:
                continue
            base = os.path.join(folder, "page")
            run("pdftoppm", "-r", str(dpi), "-f", str(index + 1), "-l", str(index + 1),
                "-singlefile", pdf, base)
            scale = dpi / 72
            crop = (round(off_x * scale), round((page_h - off_y - draw_h) * scale),
                    round(draw_w * scale), round(draw_h * scale))
            error = rmse(base + ".ppm", crop, shown_source(source, turn, cache), folder)
            limit = EXACT_RMSE_LIMIT if lossless else RMSE_LIMIT
            if error > limit:
                fail(f"{what}: render {error:.4f} from ImageMagick's -resize, above {limit}")
            else:
                print(f"ok   {what}: {image[0]} x {image[1]}, render {error:.4f}")


names = sorted(f[:-4] for f in os.listdir(out_dir) if f.endswith(".pdf"))
# Five resolutions on two papers, the lossless case and the scan on its own page at five.
if len(names) != 16:
    fail(f"{len(names)} PDFs in {out_dir}, expected 16")
with tempfile.TemporaryDirectory() as cache:
    with open(os.path.join(out_dir, names[0] + ".pages")) as lines:
        for source, turn in {tuple(line.split()[:2]) for line in lines if line.strip()}:
            if source in PHOTOGRAPHS:
                make_shown_source(source, turn, cache)
    # Each PDF in a process of its own: most of the time goes to the renders and resizes.
    with concurrent.futures.ProcessPoolExecutor() as pool:
        for found in pool.map(check_pdf, names, [cache] * len(names)):
            failures += found
print(f"{'FAILED' if failures else 'passed'}: {len(failures)} problems")
sys.exit(1 if failures else 0)
