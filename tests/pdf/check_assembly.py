"""Checks the PDFs that assemble_test wrote, with independent readers: qpdf for the
structure, poppler for pages, images and rendering, cmp-style byte comparison for
embedded JPEG files. Usage: check_assembly.py OUTPUT_FOLDER FIXTURE_FOLDER"""
import os
import re
import subprocess
import sys
import tempfile

out_dir, fixtures = sys.argv[1], sys.argv[2]
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    return result.returncode, result.stdout, result.stderr


def pdf(name):
    return os.path.join(out_dir, name)


def check_structure(name):
    code, stdout, stderr = run("qpdf", "--check", pdf(name))
    if code != 0 or "No syntax or stream encoding errors" not in stdout or stderr.strip():
        fail(f"{name}: qpdf --check: {code} {stdout} {stderr}")


def check_pdfjs(name):
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common",
                          "pdfjs_check.mjs")
    code, stdout, stderr = run("node", script, pdf(name))
    if code != 0:
        fail(f"{name}: pdf.js: {stdout} {stderr}")


def page_sizes(name):
    # poppler cannot describe a document without pages, so qpdf counts them.
    code, stdout, stderr = run("qpdf", "--show-npages", pdf(name))
    if code != 0 or stderr.strip():
        fail(f"{name}: qpdf --show-npages: {stderr}")
        return []
    pages = int(stdout)
    if pages == 0:
        return []
    code, stdout, stderr = run("pdfinfo", "-f", "1", "-l", str(pages), pdf(name))
    if code != 0 or stderr.strip():
        fail(f"{name}: pdfinfo: {stderr}")
        return []
    sizes = [tuple(float(v) for v in m) for m in
             re.findall(r"^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts", stdout, re.M)]
    if len(sizes) != pages:
        fail(f"{name}: {pages} pages but {len(sizes)} sizes")
    return sizes


def expect_pages(name, expected):
    check_structure(name)
    check_pdfjs(name)
    sizes = page_sizes(name)
    if sizes != [tuple(float(v) for v in size) for size in expected]:
        fail(f"{name}: page sizes {sizes}, expected {expected}")


def extracted_images(name, folder):
    code, _, stderr = run("pdfimages", "-all", pdf(name), os.path.join(folder, "img"))
    if code != 0 or stderr.strip():
        fail(f"{name}: pdfimages -all: {stderr}")
    return sorted(os.path.join(folder, f) for f in os.listdir(folder))


def image_list(name):
    code, stdout, stderr = run("pdfimages", "-list", pdf(name))
    if code != 0 or stderr.strip():
        fail(f"{name}: pdfimages -list: {stderr}")
        return []
    rows = [line.split() for line in stdout.splitlines()[2:] if line.strip()]
    return [(int(r[0]), int(r[3]), int(r[4]), r[5], r[8]) for r in rows]  # page w h color enc


def same_bytes(a, b):
    with open(a, "rb") as first, open(b, "rb") as second:
        return first.read() == second.read()


def render(name, page, dpi=72):
    """The page at dpi (72: one pixel per point): (width, height, rgb bytes)."""
    with tempfile.TemporaryDirectory() as folder:
        base = os.path.join(folder, "page")
        code, _, stderr = run("pdftoppm", "-r", str(dpi), "-f", str(page), "-l", str(page),
                              "-singlefile", pdf(name), base)
        if code != 0 or stderr.strip():
            fail(f"{name}: pdftoppm: {stderr}")
            return 0, 0, b""
        with open(base + ".ppm", "rb") as ppm:
            data = ppm.read()
    fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    width, height = int(fields.group(1)), int(fields.group(2))
    return width, height, data[fields.end():]


def colour_box(name, page, is_colour):
    """Bounding box (left, top, width, height) of the pixels is_colour accepts."""
    width, height, pixels = render(name, page)
    xs, ys = [], []
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        for x in range(width):
            if is_colour(row[3 * x], row[3 * x + 1], row[3 * x + 2]):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def red(r, g, b):
    return r > 180 and g < 90 and b < 90


def blue(r, g, b):
    return b > 180 and r < 90 and g < 90


# PNG, text file, JPEG: two pages, the PNG's first.
expect_pages("mixed.pdf", [(200, 100), (30, 40)])

# The document says what it is: its name, when it was made, by what.
code, stdout, stderr = run("pdfinfo", "-isodates", pdf("mixed.pdf"))
info = dict(line.split(":", 1) for line in stdout.splitlines() if ":" in line)
info = {key.strip(): value.strip() for key, value in info.items()}
if info.get("Title") != "mixed" or not info.get("Producer", "").startswith("Quirewick "):
    fail(f"mixed.pdf: title {info.get('Title')!r}, producer {info.get('Producer')!r}")
if not re.match(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(?:[+-]\d\d:?\d\d|Z)$", info.get("CreationDate", "")) \
        or info.get("CreationDate") != info.get("ModDate"):
    fail(f"mixed.pdf: dates {info.get('CreationDate')!r} {info.get('ModDate')!r}")

# .JPG and .Jpeg embedded byte for byte; .jpe, .jfif, no extension and .png re-encoded.
expect_pages("extensions.pdf", [(30, 40)] * 5 + [(200, 100)])
with tempfile.TemporaryDirectory() as folder:
    images = extracted_images("extensions.pdf", folder)
    source = os.path.join(fixtures, "blue.jpg")
    if len(images) != 6:
        fail(f"extensions.pdf: {len(images)} images")
    else:
        for index, embedded in enumerate([True, True, False, False, False]):
            if same_bytes(images[index], source) != embedded:
                fail(f"extensions.pdf: image {index} byte-identical is not {embedded}")
        if any(row[4] != "jpeg" for row in image_list("extensions.pdf")):
            fail("extensions.pdf: an image is not jpeg-encoded")

# A .jpg holding PNG bytes and an arithmetic-coded JPEG still show their pictures.
expect_pages("reencoded.pdf", [(200, 100), (30, 40)])
if colour_box("reencoded.pdf", 1, red) != (0, 0, 200, 100):
    fail(f"reencoded.pdf: page 1 red box {colour_box('reencoded.pdf', 1, red)}")
if colour_box("reencoded.pdf", 2, blue) != (0, 0, 30, 40):
    fail(f"reencoded.pdf: page 2 blue box {colour_box('reencoded.pdf', 2, blue)}")

expect_pages("three_png.pdf", [(200, 100), (200, 100), (30, 40), (200, 100)])


def near(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def pixel_at(rendered, x, y):
    width, _, pixels = rendered
    offset = 3 * (y * width + x)
    return tuple(pixels[offset:offset + 3])


def expect_colours(name, page, dpi, points):
    """points: (x, y) in PDF points from the top left, and the colour expected there."""
    rendered = render(name, page, dpi)
    for (x, y), colour in points:
        got = pixel_at(rendered, int(x * dpi / 72), int(y * dpi / 72))
        if not near(got, colour):
            fail(f"{name}: page {page} at {x},{y} is {got}, expected {colour}")


RED, GREEN, BLUE, WHITE = (255, 0, 0), (0, 160, 0), (0, 0, 255), (255, 255, 255)
# Cut BMPs give no page; the 30000 x 30000 PNG is scaled into the pixel budget but
# laid out as a square by its own size; the 20000 x 100 one keeps its size; each
# page shows its source's colours where they are in the source.
expect_pages("hostile.pdf", [(595, 842)] * 3)
images = image_list("hostile.pdf")
if len(images) != 3 or images[0][1] != images[0][2] or not 8000 < images[0][1] <= 8192 or \
        images[1][1:3] != (20000, 100) or images[2][1:3] != (200, 100):
    fail(f"hostile.pdf: images {images}")
top = (842 - 595) / 2
expect_colours("hostile.pdf", 1, 72, [
    ((149, top + 149), RED), ((446, top + 149), GREEN), ((149, top + 446), BLUE),
    ((446, top + 446), WHITE), ((297, top - 20), WHITE), ((297, top + 615), WHITE)])
# 595 x 2.975 points in the middle of the page: rendered at 288 dpi, 12 pixels high.
expect_colours("hostile.pdf", 2, 288, [
    ((150, 421), RED), ((445, 421), BLUE), ((297, 410), WHITE), ((297, 432), WHITE)])
expect_colours("hostile.pdf", 3, 72, [((297, 421), RED)])

# Cut and forged JPEGs get no page: the one whole photo beside them is the only page,
# and readers find nothing to complain of.
expect_pages("broken_jpegs.pdf", [(256, 256)])

# A TIFF's three pages, then the JPEG beside it.
expect_pages("tiff_pages.pdf", [(40, 30), (60, 20), (30, 50), (256, 256)])

# Pages at the size the files state (300 dpi; 150 by 100 dpi; none), and without.
expect_pages("pixel_pages.pdf", [(600, 300), (300, 200), (64, 48)])
# PNG states pixels a metre: 11811 of them make 299.9994 dpi.
check_structure("resolution_pages.pdf")
check_pdfjs("resolution_pages.pdf")
sizes = page_sizes("resolution_pages.pdf")
expected = [(144, 72), (144, 144), (64, 48)]
if len(sizes) != len(expected) or any(abs(a - b) > 0.01 for size, want in zip(sizes, expected)
                                      for a, b in zip(size, want)):
    fail(f"resolution_pages.pdf: page sizes {sizes}, expected {expected}")

# A motion photo's JPEG is embedded without what follows its end marker.
expect_pages("motion.pdf", [(30, 40)])
with tempfile.TemporaryDirectory() as folder:
    images = extracted_images("motion.pdf", folder)
    if len(images) != 1 or not same_bytes(images[0], os.path.join(fixtures, "blue.jpg")):
        fail("motion.pdf: the image is not blue.jpg byte for byte")

# The 200 x 100 red image: page size, then its rectangle in PDF points (x, y from
# the lower left, width, height).
layouts = {
    "layout_portrait.pdf": ((595, 842), (0, 272, 595, 298)),
    "layout_landscape.pdf": ((842, 595), (0, 87, 842, 421)),
    "layout_margin_top.pdf": ((595, 842), (36, 544, 523, 262)),
    "layout_no_enlarge.pdf": ((595, 842), (197, 371, 200, 100)),
    "layout_image_size.pdf": ((200, 100), (0, 0, 200, 100)),
}
for name, (page, (x, y, w, h)) in layouts.items():
    expect_pages(name, [page])
    box = colour_box(name, 1, red)
    expected = (x, page[1] - y - h, w, h)  # rendered rows run top-down
    if box is None or any(abs(a - b) > 1 for a, b in zip(box, expected)):
        fail(f"{name}: red box {box}, expected {expected}")

orientation_fixtures = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                    "pdfwriter", "fixtures", "orientation")


def expect_fixture_as_is(path, tag):
    """The page's image is orientation_TAG.jpg byte for byte, turned by its matrix alone:
    the page carries no /Rotate (check_orientation.sh looks at the pictures)."""
    check_structure(path)
    with tempfile.TemporaryDirectory() as folder:
        images = extracted_images(path, folder)
        source = os.path.join(orientation_fixtures, f"orientation_{tag}.jpg")
        if len(images) != 1 or not same_bytes(images[0], source):
            fail(f"{path}: the image is not orientation_{tag}.jpg byte for byte")
    with open(pdf(path), "rb") as document:
        if b"/Rotate" in document.read():
            fail(f"{path}: has /Rotate")


# Tagged photos: each page's image is the .jpg as it is.
oriented = sorted(f for f in os.listdir(pdf("orientation")) if f.endswith(".pdf"))
if len(oriented) != 40:
    fail(f"orientation: {len(oriented)} PDFs")
for name in oriented:
    expect_fixture_as_is(os.path.join("orientation", name), re.match(r"orient_(\d)_", name).group(1))

# Photos turned by hand: the image is the .jpg byte for byte, turned by its matrix
# alone; where the page takes the image's size it has the turned sides, so the
# landscape picture turned a quarter stands on a portrait page.
turned = sorted(f for f in os.listdir(pdf("turned")) if f.endswith(".pdf"))
if len(turned) != 45:
    fail(f"turned: {len(turned)} PDFs")
for name in turned:
    path = os.path.join("turned", name)
    tag, turns, page_format = re.match(r"turn_(\d)_(\d)_(.+)\.pdf", name).groups()
    expect_fixture_as_is(path, tag)
    if page_format == "image_size":
        # The stored 24 x 16 as its tag shows it (5..8 stand it up), then the hand's turn.
        sides = (16, 24) if int(tag) >= 5 else (24, 16)
        if int(turns) % 2:
            sides = sides[::-1]
        expect_pages(path, [sides])


# The papers, upright, in millimetres as their standards give them (ISO 216's A, JIS
# P 0138's B, Japan Post's postcard, the photo prints L and 2L, ANSI's Letter and
# Legal in inches); a page measures them in points rounded to the nearest.
PAPERS_MM = {"A3": (297, 420), "A4": (210, 297), "A5": (148, 210), "B4": (257, 364),
             "B5": (182, 257), "hagaki": (100, 148), "L": (89, 127), "2L": (127, 178),
             "Letter": (8.5 * 25.4, 11 * 25.4), "Legal": (8.5 * 25.4, 14 * 25.4)}
PLACEMENTS = ("centred", "top", "margin", "margin_top", "no_enlarge", "no_enlarge_margin_top")


def paper_points(paper, landscape):
    sides = tuple(int(mm * 72 / 25.4 + 0.5) for mm in PAPERS_MM[paper])
    return sides[::-1] if landscape else sides


def dark_boxes(name):
    """Each page at a pixel a point, in grey: the box (left, top, width, height) of its
    pixels darker than half, the red picture's on white."""
    with tempfile.TemporaryDirectory() as folder:
        code, _, stderr = run("pdftoppm", "-gray", "-r", "72", pdf(name),
                              os.path.join(folder, "page"))
        if code != 0 or stderr.strip():
            fail(f"{name}: pdftoppm: {stderr}")
            return []
        boxes = []
        dark = bytes(1 if value < 166 else 0 for value in range(256))
        for page in sorted(os.listdir(folder)):
            with open(os.path.join(folder, page), "rb") as pgm:
                data = pgm.read()
            fields = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
            width, height = int(fields.group(1)), int(fields.group(2))
            marks = data[fields.end():].translate(dark)
            rows = [y for y in range(height) if 1 in marks[y * width:(y + 1) * width]]
            if not rows:
                boxes.append(None)
                continue
            left = min(marks.find(1, y * width, (y + 1) * width) - y * width for y in rows)
            right = max(marks.rfind(1, y * width, (y + 1) * width) - y * width for y in rows)
            boxes.append((left, rows[0], right - left + 1, rows[-1] - rows[0] + 1))
        return boxes


def check_placement(name, page, box, picture, placement):
    """The picture's box on a page: inside the margin, its sides in the picture's
    proportion, across the room it has (or its own size, never enlarged, where that
    fits), centred across, and centred or at the top down the page. Within 2 pixels:
    a draw size is the ceiling of its product, one point over where that product comes
    a hair above the whole number (the layout's rule), and poppler covers the pixels an
    image's edge touches."""
    width, height = page
    margin = 36 if "margin" in placement else 0
    room = (width - 2 * margin, height - 2 * margin)
    if box is None:
        fail(f"{name}: no picture on a page for {picture}")
        return
    left, top, w, h = box
    right, bottom = width - left - w, height - top - h
    problems = []
    if min(left, top, right, bottom) < margin - 2:
        problems.append("outside the margin")
    if abs(h - w * picture[1] / picture[0]) > 2 and abs(w - h * picture[0] / picture[1]) > 2:
        problems.append("out of proportion")
    natural = "no_enlarge" in placement and picture[0] <= room[0] and picture[1] <= room[1]
    if natural:
        if abs(w - picture[0]) > 2 or abs(h - picture[1]) > 2:
            problems.append("not at its own size")
    elif abs(w - room[0]) > 2 and abs(h - room[1]) > 2:
        problems.append("not across its room")
    if abs(left - right) > 2:
        problems.append("not centred across")
    if placement.endswith("top") and abs(top - margin) > 2:
        problems.append("not at the top")
    if not placement.endswith("top") and abs(top - bottom) > 2:
        problems.append("not centred down")
    if problems:
        fail(f"{name}: the {picture[0]} x {picture[1]} picture at {box} on {width} x "
             f"{height}: {', '.join(problems)}")


papers = sorted(f for f in os.listdir(pdf("papers")) if f.endswith(".pdf"))
expected_papers = sorted(f"paper_{paper}_{side}_{placement}.pdf" for paper in PAPERS_MM
                         for side in ("portrait", "landscape") for placement in PLACEMENTS)
if papers != expected_papers:
    fail(f"papers: {len(papers)} PDFs, expected {len(expected_papers)}")
for name in papers:
    path = os.path.join("papers", name)
    paper, side, placement = re.match(r"paper_(\w+?)_(portrait|landscape)_(\w+)\.pdf", name).groups()
    page = paper_points(paper, side == "landscape")
    check_structure(path)
    sizes = page_sizes(path)
    if sizes != [page, page]:
        fail(f"{path}: page sizes {sizes}, expected {page} twice")
    boxes = dark_boxes(path)
    if len(boxes) != 2:
        fail(f"{path}: {len(boxes)} pages rendered")
        continue
    # The 200 x 100 picture, then the same turned a quarter.
    for box, picture in zip(boxes, [(200, 100), (100, 200)]):
        check_placement(path, page, box, picture, placement)

print(f"{'FAILED' if failures else 'passed'}: {len(failures)} problems")
sys.exit(1 if failures else 0)
