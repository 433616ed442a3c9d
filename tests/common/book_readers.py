"""How readers will show a PDF, as three readers that know nothing of our writer see it:
qpdf's JSON (the catalog as stored, and qpdf's walk of the outline), pdf.js (as a viewer
opens it: tests/common/pdfjs_check.mjs --book, which also fails on any warning) and
poppler's pdfinfo (the version).

describe(path) gives {"version", "layout", "mode", "direction", "outline"}: the header's
version ("1.4"), the catalog's /PageLayout, /PageMode and /ViewerPreferences /Direction
without their slash (None when absent), and the outline as [[title, page from 1], ...]
([] when there is none). It raises ReaderError when a reader fails or warns, when the
readers disagree, or when an item does not open the top left of its page with the zoom
left as it is (/XYZ 0 top null), or the outline's /Count is not its item count.

Usage: book_readers.py FILE.pdf EXPECTED_JSON: exits 1 unless describe(FILE) equals
EXPECTED (the same keys; the outline's items as two-element lists)."""
import json
import os
import subprocess
import sys

PDFJS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pdfjs_check.mjs")


class ReaderError(Exception):
    pass


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0 or result.stderr.strip():
        raise ReaderError(f"{' '.join(command)}: {result.returncode} {result.stderr.strip()[:2000]}")
    return result.stdout


def name(value):
    """A PDF name as qpdf's JSON gives it ("/R2L"), without its slash; None stays None."""
    return None if value is None else value[1:]


def from_qpdf(path):
    document = json.loads(run("qpdf", "--json", path))
    objects = document["qpdf"][1]
    trailer = objects["trailer"]["value"]
    catalog = objects["obj:" + trailer["/Root"]]["value"]
    heights = [page_top(objects, page["object"]) for page in document["pages"]]
    outline = []
    for item in document["outlines"]:
        dest, page = item["dest"], item["destpageposfrom1"]
        if item["kids"] or dest[1:] != ["/XYZ", 0, heights[page - 1], None]:
            raise ReaderError(f"qpdf: item {item['title']!r} opens {dest}, has {len(item['kids'])} kids")
        outline.append([item["title"], page])
    if "/Outlines" in catalog:
        root = objects["obj:" + catalog["/Outlines"]]["value"]
        if root.get("/Count") != len(outline):
            raise ReaderError(f"qpdf: /Count {root.get('/Count')}, {len(outline)} items")
    preferences = catalog.get("/ViewerPreferences", {})
    return {
        "version": document["qpdf"][0]["pdfversion"],
        "layout": name(catalog.get("/PageLayout")),
        "mode": name(catalog.get("/PageMode")),
        "direction": name(preferences.get("/Direction")),
        "outline": outline,
    }


def page_top(objects, reference):
    """The top edge of the page's media box, where an item opening its top points."""
    return objects["obj:" + reference]["value"]["/MediaBox"][3]


def from_pdfjs(path):
    lines = [line for line in run("node", PDFJS, path, "--book").splitlines()
             if line.startswith("book: ")]
    book = json.loads(lines[-1][len("book: "):])
    outline = []
    for item in book["outline"] or []:
        view = item["view"]
        if item["items"] or view is None or view[0] != "XYZ" or view[1] != 0 or view[3] is not None:
            raise ReaderError(f"pdf.js: item {item['title']!r} opens {view}")
        outline.append([item["title"], item["page"]])
    return {
        "version": book["version"],
        "layout": book["pageLayout"],
        # pdf.js answers UseNone, the default, when the catalog names no mode.
        "mode": None if book["pageMode"] == "UseNone" else book["pageMode"],
        "direction": book["direction"],
        "outline": outline,
    }


def from_pdfinfo(path):
    for line in run("pdfinfo", path).splitlines():
        if line.startswith("PDF version:"):
            return line.split(":", 1)[1].strip()
    raise ReaderError("pdfinfo: no version")


def describe(path):
    qpdf = from_qpdf(path)
    pdfjs = from_pdfjs(path)
    if qpdf != pdfjs:
        raise ReaderError(f"qpdf reads {qpdf}, pdf.js {pdfjs}")
    version = from_pdfinfo(path)
    if version != qpdf["version"]:
        raise ReaderError(f"pdfinfo reads version {version}, qpdf {qpdf['version']}")
    return qpdf


if __name__ == "__main__":
    path, expected = sys.argv[1], json.loads(sys.argv[2])
    try:
        described = describe(path)
    except ReaderError as error:
        print(f"{path}: {error}", file=sys.stderr)
        sys.exit(1)
    if described != expected:
        print(f"{path}: readers show {json.dumps(described, ensure_ascii=False)}, "
              f"expected {json.dumps(expected, ensure_ascii=False)}", file=sys.stderr)
        sys.exit(1)
