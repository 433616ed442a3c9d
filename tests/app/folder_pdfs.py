#!/usr/bin/python3
"""folder_pdfs.py QUIREWICK_EXE LIST_PROBE_EXE BUILD_DIR

A PDF for each folder, made in the real program as a person makes them, with the mouse
and the keyboard through X (xdotool), the program in its own process under Wine and the
window manager. A tree of five volumes is dropped on the list: 第1巻, 第2巻 with a
subfolder that holds no image, 第3巻 whose last page is moved to its front by hand,
📷 旅行 with a file that is no image, and 第5巻, long enough to be cancelled. Then
フォルダーごとにPDFを作成... from the list's context menu, three times, each time in the
folder the picker proposes, the one holding the volumes:
1. with an old 第2巻.pdf there: the question names it, いいえ leaves it as it was and
   the other four are written;
2. with only the old 第2巻.pdf there again: はい replaces it, five are written;
3. with all five there: はい, and キャンセル in the progress window while it names
   第5巻.pdf: the four before it are new, 第5巻.pdf is the one of the second run.
Each PDF is read by qpdf and poppler: its pages are its folder's entries in the list's
order, each JPEG embedded byte for byte. list_probe.exe reads the list and the texts of
the boxes from outside the program. Nothing but the PDFs ever appears beside the
volumes. Screenshots go to BUILD_DIR/screenshots/folder_pdfs."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from end_to_end import (check, geometry, log, run, visible_windows,  # noqa: E402
                        wait_for)
from list_editing import run_program  # noqa: E402
import xdnd_drop  # noqa: E402

EMOJI_FOLDER = "\U0001F4F7 旅行"
# Each volume's files in the order of their names, as the drop's walk lists them; every
# picture of its own pixel size, so that a page tells which file it is.
VOLUMES = {
    "第1巻": ["v1_1.jpg", "v1_2.png", "v1_3.jpg"],
    "第2巻": ["v2_1.jpg", "v2_2.jpg"],
    "第3巻": ["v3_1.jpg", "v3_2.jpg", "v3_3.jpg"],
    EMOJI_FOLDER: ["t_1.jpg", "t_2.txt.jpg", "t_3.jpg"],
    "第5巻": ["v5_000.jpg"] + ["v5_%03d.png" % n for n in range(1, 81)] + ["v5_999.jpg"],
}
UNDECODABLE = "t_2.txt.jpg"
SLOW = "v5_%03d.png"


def make_tree(books):
    """The volumes under books, and the size of each picture by its name."""
    sizes = {}
    heavy = os.path.join(books, "heavy.png")
    os.makedirs(books)
    # One big photo-like picture that every slow page links to: decoding and re-encoding
    # it takes long enough to cancel, and it takes its room on the disk once.
    source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make_plasma.py"),
                    "4000", "3000", "77", heavy], check=True)
    for number, (volume, names) in enumerate(VOLUMES.items()):
        folder = os.path.join(books, volume)
        os.makedirs(folder)
        for index, name in enumerate(names):
            path = os.path.join(folder, name)
            if name == UNDECODABLE:
                with open(path, "w") as text:
                    text.write("not a picture\n")
            elif name.endswith(".png") and volume == "第5巻":
                os.link(heavy, path)
                sizes[name] = (4000, 3000)
            else:
                size = (40 + 10 * number + index, 30 + 7 * number + index)
                sizes[name] = size
                subprocess.run(["convert", "-size", "%dx%d" % size,
                                "xc:rgb(%d,%d,%d)" % (50 * number, 20 * index, 200), path],
                               check=True)
    os.remove(heavy)
    memo = os.path.join(books, "第2巻", "メモ")
    os.makedirs(memo)
    with open(os.path.join(memo, "memo.txt"), "w") as text:
        text.write("no picture here\n")
    return sizes


class Boxes:
    """The program's boxes as list_probe.exe reads them: one list of (class, text) for each."""

    def __init__(self, session):
        result = subprocess.run(["wine", session.probe, "boxes"], env=session.environment,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.boxes = []
        for line in result.stdout.decode("utf-8").split("\n"):
            if line == "box":
                self.boxes.append([])
            elif "\t" in line and self.boxes:
                self.boxes[-1].append(tuple(line.split("\t", 1)))

    def text(self, progress=False):
        """The static texts of the one message box shown (with progress, of the progress
        window), joined by line breaks; None when there is no such box."""
        if len(self.boxes) != 1:
            return None
        controls = self.boxes[0]
        if any(kind == "msctls_progress32" for kind, _ in controls) != progress:
            return None
        return "\n".join(text.replace("\\n", "\n") for kind, text in controls
                         if kind.lower() == "static" and text)


def box_text(session, what, timeout=60):
    """The text of the box that shows next, once it has one, and its X window."""
    found = wait_for(lambda: Boxes(session).text(), timeout, what)
    windows = [w for w in visible_windows(session.environment, "Quirewick", session.program.pid)
               if w != session.main]
    log("%s: %r" % (what, found))
    return found, windows[0] if windows else None


def wait_no_box(session, what, timeout=120):
    wait_for(lambda: not Boxes(session).boxes, timeout, what)


def open_folder_picker(session, listed):
    """The menu from the right button on the first entry, its item, the picker."""
    before = set(visible_windows(session.environment, None, session.program.pid))
    session.click(listed.x(), listed.row_y(0), button=3)
    session.choose_from_menu("フォルダーごとにPDFを作成...")
    picker = wait_for(lambda: [w for w in visible_windows(session.environment, None,
                                                          session.program.pid)
                               if w not in before], 30, "the folder picker")[0]
    time.sleep(1)
    return picker


def pick_folder(session, listed, folder, shot):
    """Opens the picker and picks folder, typed into its name box as Wine's picker
    wants it (it takes no empty name for the folder it shows)."""
    picker = open_folder_picker(session, listed)
    session.screenshot(shot)
    session.xdotool("windowfocus", picker)
    time.sleep(0.3)
    session.xdotool("type", "--delay", "20", run(session.environment, "winepath", "-w",
                                                 folder).strip())
    session.xdotool("key", "--clearmodifiers", "Return")


def answer(session, window, key):
    """A key pressed in the box, as a person answers it from the keyboard."""
    session.xdotool("windowfocus", window)
    time.sleep(0.3)
    session.xdotool("key", "--clearmodifiers", key)
    time.sleep(0.5)


def question_text(names):
    return "\n".join(["保存先に同じ名前のPDFが %d 件あります。" % len(names)] + names +
                      ["", "はい: 上書きします", "いいえ: これらは作成しません",
                       "キャンセル: 何も作成しません"])


def summary_text(head, written, pages, left_out):
    lines = [head, "作成したPDF: %d 件" % written, "ページ数: %d" % pages]
    if left_out:
        lines += ["作成しなかったPDF: %d 件" % len(left_out)] + left_out
    return "\n".join(lines + ["ページにできなかったファイル: 1 件", UNDECODABLE])


def runs_of(texts):
    """The list's runs by volume: (volume, names in list order)."""
    volume_of = {name: volume for volume, names in VOLUMES.items() for name in names}
    runs = []
    for text in texts:
        if runs and runs[-1][0] == volume_of[text]:
            runs[-1][1].append(text)
        else:
            runs.append((volume_of[text], [text]))
    return runs


def check_pdf(books, volume, names, sizes):
    """The volume's PDF: whole for qpdf and poppler, a page for each of names but the
    undecodable one, in that order, each page's image of its file's size, JPEGs byte for
    byte. qpdf --check decodes every image, some 20 s for the long volume's 80 pictures
    of 12 megapixels: that one is read by poppler alone, which walks its objects too."""
    pdf = os.path.join(books, volume + ".pdf")
    what = volume + ".pdf"
    reader = ["pdfinfo", pdf] if volume == "第5巻" else ["qpdf", "--check", pdf]
    result = subprocess.run(reader, capture_output=True, text=True)
    if not check(result.returncode == 0 and not result.stderr.strip(),
                 "%s: %s: %s %s" % (what, reader[0], result.stdout[-300:], result.stderr)):
        return
    pages = [name for name in names if name != UNDECODABLE]
    listing = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True).stdout
    rows = [line.split() for line in listing.splitlines()[2:] if line.strip()]
    got = [(int(row[0]), int(row[3]), int(row[4])) for row in rows]
    expected = [(page + 1, *sizes[name]) for page, name in enumerate(pages)]
    check(got == expected, "%s: pages %s, expected %s" % (what, got[:12], expected[:12]))
    with tempfile.TemporaryDirectory() as folder:
        for page, name in enumerate(pages, 1):
            if not name.endswith(".jpg"):
                continue
            base = os.path.join(folder, "p%d" % page)
            subprocess.run(["pdfimages", "-all", "-f", str(page), "-l", str(page), pdf, base],
                           capture_output=True)
            with open(base + "-000.jpg", "rb") as embedded, \
                    open(os.path.join(books, volume, name), "rb") as source:
                check(embedded.read() == source.read(),
                      "%s: page %d is %s byte for byte" % (what, page, name))


def check_folder(books, what):
    """Beside the volumes there are only their PDFs: no temporary file, nothing else."""
    expected = sorted(list(VOLUMES) + [volume + ".pdf" for volume in VOLUMES])
    check(sorted(os.listdir(books)) == expected,
          "%s: the folder holds %s" % (what, sorted(os.listdir(books))))


def modified(path):
    return os.stat(path).st_mtime_ns


def drive(session, books, sizes):
    environment = session.environment
    left, top, _, _ = geometry(environment, session.main)
    xdnd_drop.drop_files(environment["DISPLAY"], session.main, left + 60, top + 80, [books])
    walked = [name for names in VOLUMES.values() for name in names]
    listed = wait_for(lambda: len(session.listed().texts) == len(walked) and session.listed(),
                      60, "the drop to be listed")
    check(sorted(listed.texts) == sorted(walked), "the drop lists every picture file: %s"
          % listed.texts)

    # 第3巻's last page moved to its front by hand: clicked, then Ctrl+Up twice.
    last = listed.texts.index("v3_3.jpg")
    session.click(listed.x(), listed.row_y(last))
    session.keys("ctrl+Up", "ctrl+Up")
    listed = session.listed()
    third = [text for text in listed.texts if text.startswith("v3_")]
    check(third == ["v3_3.jpg", "v3_1.jpg", "v3_2.jpg"], "第3巻 reordered: %s" % third)
    runs = runs_of(listed.texts)
    check(sorted(volume for volume, _ in runs) == sorted(VOLUMES),
          "a run a volume: %s" % [(volume, names[:3]) for volume, names in runs])
    total_pages = len(listed.texts) - 1

    # 1. The old 第2巻.pdf is named in the one question; いいえ leaves it as it was.
    old = os.path.join(books, "第2巻.pdf")
    with open(old, "wb") as stale:
        stale.write(b"the old PDF of volume 2\n")
    pick_folder(session, listed, books, "picker-1")
    text, box = box_text(session, "the question")
    check(text == question_text(["第2巻.pdf"]), "the question names 第2巻.pdf: %r" % text)
    session.screenshot("question-1")
    answer(session, box, "n")
    text, box = box_text(session, "the summary after いいえ", 300)
    volume2 = dict(runs)["第2巻"]
    check(text == summary_text("フォルダーごとにPDFを作成しました。", 4,
                               total_pages - len(volume2), ["第2巻.pdf"]),
          "the summary after いいえ: %r" % text)
    session.screenshot("summary-1")
    answer(session, box, "Return")
    wait_no_box(session, "the summary to close")
    with open(old, "rb") as kept:
        check(kept.read() == b"the old PDF of volume 2\n", "いいえ left 第2巻.pdf as it was")
    check_folder(books, "after いいえ")
    for volume, names in runs:
        if volume != "第2巻":
            check_pdf(books, volume, names, sizes)

    # 2. Only the old 第2巻.pdf there again: はい replaces it; five PDFs.
    for volume in VOLUMES:
        if volume != "第2巻":
            os.remove(os.path.join(books, volume + ".pdf"))
    pick_folder(session, listed, books, "picker-2")
    text, box = box_text(session, "the question again")
    check(text == question_text(["第2巻.pdf"]), "the question names 第2巻.pdf again: %r" % text)
    answer(session, box, "y")
    text, box = box_text(session, "the summary after はい", 300)
    check(text == summary_text("フォルダーごとにPDFを作成しました。", 5, total_pages, []),
          "the summary after はい: %r" % text)
    answer(session, box, "Return")
    wait_no_box(session, "the summary to close")
    check_folder(books, "after はい")
    for volume, names in runs:
        check_pdf(books, volume, names, sizes)
    with open(os.path.join(books, "第5巻.pdf"), "rb") as second:
        volume5 = second.read()
    times = {volume: modified(os.path.join(books, volume + ".pdf")) for volume in VOLUMES}

    # 3. All five there: はい, then キャンセル clicked while the window names 第5巻.pdf.
    pick_folder(session, listed, books, "picker-3")
    text, box = box_text(session, "the question for five")
    check(text == question_text([volume + ".pdf" for volume, _ in runs]),
          "the question names all five: %r" % text)
    answer(session, box, "y")
    prefix = "「第5巻.pdf」を作成しています… "
    text = wait_for(lambda: (Boxes(session).text(True) or "").startswith(prefix) and
                    Boxes(session).text(True), 120, "the progress window at 第5巻.pdf")
    done, total = (int(value) for value in text[len(prefix):].split(" / "))
    check(total == len(listed.texts) and done < total,
          "one progress over all %d entries, at %d: %r" % (len(listed.texts), done, text))
    progress = [w for w in visible_windows(environment, "Quirewick", session.program.pid)
                if w != session.main][0]
    session.screenshot("progress")
    x, y, width, height = geometry(environment, progress)
    # キャンセル: the dialog's button at 68, 39, 50 x 14 of its 186 x 60 units.
    session.click(x + width * 93 // 186, y + height * 46 // 60)
    text, box = box_text(session, "the summary after the cancel", 120)
    check(text is not None and text.startswith("キャンセルしました。\n作成したPDF: 4 件\n"),
          "the summary after the cancel: %r" % text)
    session.screenshot("summary-3")
    answer(session, box, "Return")
    wait_no_box(session, "the summary to close")
    with open(os.path.join(books, "第5巻.pdf"), "rb") as kept:
        check(kept.read() == volume5, "the cancel left 第5巻.pdf of the second run whole")
    for volume, names in runs:
        if volume != "第5巻":
            check(modified(os.path.join(books, volume + ".pdf")) != times[volume],
                  "%s.pdf was written again before the cancel" % volume)
            check_pdf(books, volume, names, sizes)
    check_folder(books, "after the cancel")

    session.keys("Escape")
    return session.program.wait(timeout=60)


def prepare(out, app):
    # Re-encoded at a low quality, the long volume's pages stay small enough for the
    # readers to take in moments; decoding and encoding them takes as long.
    with open(os.path.join(app, "Quirewick.ini"), "w") as settings:
        settings.write("[SystemSetting]\r\nquality=10\r\n")
    books = os.path.join(out, "books")
    return books, make_tree(books)


if __name__ == "__main__":
    sys.exit(run_program("folder PDFs", "folder_pdfs", ["books"], prepare,
                         lambda session, sources: drive(session, *sources)))
