"""Reads back the books that assemble_test wrote (books_BINDING_LAYOUT_OUTLINE_LIST.pdf,
every combination), with qpdf, pdf.js and pdfinfo, none of which knows our writer:
each is whole for qpdf --check and opens in pdf.js without a warning, and its catalog,
version and outline are what its settings ask. Usage: check_books.py OUTPUT_FOLDER"""
import itertools
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from book_readers import ReaderError, describe  # noqa: E402

out_dir = sys.argv[1]
failures = []

# The several folders' pages, run by run: 第1巻 (pages 1-3, around an entry of 空き
# that gave none), the emoji folder, Day1 (written day1 for its second entry) and
# 第1巻 again.
SEVERAL_FOLDERS = [["第1巻", 1], ["\U0001F4F7 旅行 2024", 4], ["Day1", 5], ["第1巻", 7]]


def check(name, expected, catalog_keys=None):
    path = os.path.join(out_dir, name)
    result = subprocess.run(["qpdf", "--check", path], capture_output=True, text=True)
    if result.returncode != 0 or "No syntax or stream encoding errors" not in result.stdout \
            or result.stderr.strip():
        failures.append(f"{name}: qpdf --check: {result.stdout} {result.stderr}")
    try:
        described = describe(path)
    except ReaderError as error:
        failures.append(f"{name}: {error}")
        return
    if described != expected:
        failures.append(f"{name}: readers show {json.dumps(described, ensure_ascii=False)}, "
                        f"expected {json.dumps(expected, ensure_ascii=False)}")
    if catalog_keys is not None:
        document = json.loads(subprocess.run(["qpdf", "--json", path], capture_output=True,
                                             text=True).stdout)
        objects = document["qpdf"][1]
        catalog = objects["obj:" + objects["trailer"]["value"]["/Root"]]["value"]
        if sorted(catalog) != catalog_keys:
            failures.append(f"{name}: catalog has {sorted(catalog)}")


rows = []
for r2l, spread, outline, several in itertools.product([False, True], repeat=4):
    name = "books_{}_{}_{}_{}.pdf".format("r2l" if r2l else "l2r", "spread" if spread else "single",
                                           "outline" if outline else "nooutline",
                                           "folders" if several else "folder")
    bookmarks = SEVERAL_FOLDERS if outline and several else []
    expected = {
        "version": "1.5" if spread else "1.4",
        "layout": "TwoPageRight" if spread else None,
        "mode": "UseOutlines" if bookmarks else None,
        "direction": "R2L" if r2l else None,
        "outline": bookmarks,
    }
    before = len(failures)
    # Asked for nothing a reader sees, the catalog is as it always was.
    plain = not (r2l or spread or bookmarks)
    check(name, expected, ["/Pages", "/Type"] if plain else None)
    rows.append(f"{'ok' if len(failures) == before else 'FAIL':4} {name}")

# Pages from one folder, although the entries came from two: no outline.
check("books_pages_from_one_folder.pdf",
      {"version": "1.4", "layout": None, "mode": None, "direction": None, "outline": []},
      ["/Pages", "/Type"])

print("\n".join(rows))
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
