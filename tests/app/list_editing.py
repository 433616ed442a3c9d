#!/usr/bin/python3
"""list_editing.py QUIREWICK_EXE LIST_PROBE_EXE BUILD_DIR

Puts a list of 50 photos in order in the real program as a person would, with the
mouse and the keyboard through X (xdotool), the program in its own process under Wine
and the window manager. The photos are dropped in a shuffled order; their names
(IMG_1 .. IMG_25, PXL_1 .. PXL_25) and their file times (the two cameras interleaved)
disagree. Then: sort by name from the context menu opened with the right button; a
drag of one entry, of a block of three that are not next to each other, one that
scrolls the list to its end and one back to its start; a drag cancelled by Escape and one by a release outside
the list; sort by date from the menu opened with Shift+F10; Ctrl+R; Delete of three;
Ctrl+Z back through every change to the empty list and Ctrl+Y forward again; the
list reversed from the menu opened with the Menu key. After each step list_probe.exe
reads the list from outside the program (texts, selection, scroll position) and the
script compares it with what the step should have made. Screenshots go to
BUILD_DIR/screenshots/list_editing."""
import os
import random
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from end_to_end import (check, finish, geometry, log, run, settled_window,  # noqa: E402
                        visible_windows, wait_for, wine_environment)
import xdnd_drop  # noqa: E402

# The menu's items as the Down key walks them, separators skipped.
MENU = ["右に90°回転", "左に90°回転", "名前順に並べ替え", "撮影日時順に並べ替え", "逆順にする",
        "フォルダーごとにPDFを作成...", "元に戻す", "削除"]


class Listed:
    """What list_probe.exe read: the list's client area on the screen, its item height,
    first item shown, caret, and each item's text and selection."""

    def __init__(self, text):
        lines = text.split("\n")
        fields = lines[0].split()
        if not fields or fields[0] != "list":
            raise RuntimeError("list_probe: " + text)
        self.left, self.top_y, self.width, self.height, self.item_height, self.top, count, \
            self.caret = (int(value) for value in fields[1:9])
        self.texts, self.selected = [], []
        for index, line in enumerate(lines[1:1 + count]):
            flag, item = line.split("\t", 1)
            self.texts.append(item)
            if flag == "1":
                self.selected.append(index)

    def state(self):
        return (self.texts, self.selected)

    def row_y(self, index, fraction=0.5):
        """The screen height of a point in item index, fraction of the way down it."""
        return self.top_y + int((index - self.top + fraction) * self.item_height)

    def x(self):
        return self.left + 30


class Session:
    def __init__(self, environment, probe, program, main, shots):
        self.environment, self.probe, self.program, self.main = environment, probe, program, main
        self.shots = shots

    def xdotool(self, *arguments):
        run(self.environment, "xdotool", *(str(argument) for argument in arguments))

    def listed(self):
        result = subprocess.run(["wine", self.probe], env=self.environment,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return Listed(result.stdout.decode("utf-8"))

    def settle(self):
        time.sleep(0.4)

    def keys(self, *keys):
        self.xdotool("windowfocus", self.main)
        time.sleep(0.2)
        self.xdotool("key", "--clearmodifiers", "--delay", "80", *keys)
        self.settle()

    def click(self, x, y, button=1, modifier=None):
        if modifier:
            self.xdotool("mousemove", x, y, "keydown", modifier, "click", button, "keyup", modifier)
        else:
            self.xdotool("mousemove", x, y, "click", button)
        self.settle()

    def press(self, x, y):
        self.xdotool("mousemove", x, y, "mousedown", 1)
        time.sleep(0.15)

    def move(self, start, end, steps=12):
        """Moves the pointer from start to end in steps, as a hand does."""
        for step in range(1, steps + 1):
            self.xdotool("mousemove", start[0] + (end[0] - start[0]) * step // steps,
                         start[1] + (end[1] - start[1]) * step // steps)
            time.sleep(0.03)

    def release(self):
        self.xdotool("mouseup", 1)
        self.settle()

    def drag(self, start, end, shot=None):
        self.press(*start)
        self.move(start, end)
        time.sleep(0.3)
        if shot:
            self.screenshot(shot)
        self.release()

    def screenshot(self, name):
        os.makedirs(self.shots, exist_ok=True)
        path = os.path.join(self.shots, name + ".png")
        subprocess.run(["import", "-window", "root", path], env=self.environment,
                       stderr=subprocess.DEVNULL)
        log("screenshot: " + path)
        return path

    def choose_from_menu(self, item):
        """Walks the open menu with Down to item and takes it with Return."""
        time.sleep(0.5)
        self.xdotool("key", "--delay", "80", *(["Down"] * (MENU.index(item) + 1)), "Return")
        self.settle()

    def running(self):
        return self.program.poll() is None and \
            visible_windows(self.environment, "Quirewick", self.program.pid) == [self.main]


def make_photos(folder):
    """IMG_1 .. IMG_25 and PXL_1 .. PXL_25, the two cameras' shots interleaved in time:
    IMG_n at minute 2n, PXL_n at minute 2n + 1, but PXL_25 at the same minute as IMG_25.
    Returns the paths in a shuffled order and the names in name and in date order."""
    os.makedirs(folder)
    first = os.path.join(folder, "IMG_1.jpg")
    subprocess.run(["convert", "-size", "16x12", "xc:red", first], check=True)
    base = 1700000000
    times = {}
    for number in range(1, 26):
        times["IMG_%d.jpg" % number] = base + 120 * number
        times["PXL_%d.jpg" % number] = base + 120 * number + 60
    times["PXL_25.jpg"] = times["IMG_25.jpg"]
    for name, when in times.items():
        path = os.path.join(folder, name)
        if path != first:
            shutil.copy(first, path)
        os.utime(path, (when, when))
    by_name = ["IMG_%d.jpg" % n for n in range(1, 26)] + ["PXL_%d.jpg" % n for n in range(1, 26)]
    by_date = sorted(by_name, key=lambda name: (times[name], by_name.index(name)))
    paths = [os.path.join(folder, name) for name in by_name]
    random.Random(19).shuffle(paths)
    return paths, by_name, by_date


def moved(texts, selected, gap):
    """The texts with the selected ones taken out and put back as one block at gap."""
    block = [texts[index] for index in selected]
    before = [text for index, text in enumerate(texts[:gap]) if index not in selected]
    after = [text for index, text in enumerate(texts) if index >= gap and index not in selected]
    return before + block + after, list(range(len(before), len(before) + len(block)))


def selected_texts(listed):
    return [listed.texts[index] for index in listed.selected]


def describe(state):
    texts, selected = state
    return "%d entries from %s, selected %s" % (len(texts), texts[:3], selected)


def has_line(png, x, y):
    """A dark pixel on screen row y or the one above it at column x."""
    for row in (y - 1, y):
        value = subprocess.run(["convert", png, "-format", "%%[fx:int(255*p{%d,%d}.intensity)]"
                                % (x, row), "info:"], stdout=subprocess.PIPE, text=True).stdout
        if value.strip() and int(value) < 80:
            return True
    return False


def drive(session, sources):
    before = []   # the list just before each change, as Ctrl+Z is to bring it back

    def change(step, selected_first=None):
        """Runs step, a change to the list; selected_first is the selection the step
        itself makes before the change lands (a press on an entry, a right click)."""
        texts, selected = session.listed().state()
        before.append((texts, selected if selected_first is None else selected_first))
        step()
        return session.listed()

    paths, by_name, by_date = sources
    left, top, width, height = geometry(session.environment, session.main)
    shuffled = [os.path.basename(path) for path in paths]
    listed = change(lambda: xdnd_drop.drop_files(session.environment["DISPLAY"], session.main,
                                                 left + 60, top + 80, paths))
    check(listed.texts == shuffled, "the drop lists the 50 in the drop's order: %s" % listed.texts)
    log("list %d entries, %d px each, client %d x %d" % (len(listed.texts), listed.item_height,
                                                         listed.width, listed.height))
    visible = listed.height // listed.item_height
    check(len(listed.texts) == 50 and visible < 50, "50 entries, %d shown" % visible)

    # The drop leaves the dropped entries selected; a click makes one the selection.
    session.click(listed.x(), listed.row_y(0))
    check(session.listed().selected == [0], "a click selects one: %s" % session.listed().selected)

    # The right button on an entry that is not selected selects it, and the menu is for it.
    clicked = listed.texts[2]
    listed = change(lambda: (session.click(listed.x(), listed.row_y(2), button=3),
                             session.choose_from_menu("名前順に並べ替え")), [2])
    check(listed.texts == by_name, "sorted by name, naturally: %s" % listed.texts)
    check(selected_texts(listed) == [clicked], "the entry clicked with the right button stays "
          "selected: %s" % selected_texts(listed))

    # One entry pressed and dragged onto the upper half of another lands before it.
    expected, _ = moved(listed.texts, [5], 1)
    start = (listed.x(), listed.row_y(5))
    listed = change(lambda: session.drag(start, (listed.x(), listed.row_y(1, 0.3)), "drag-one"),
                    [5])
    check(listed.texts == expected, "IMG_6 before IMG_2: %s" % listed.texts[:8])
    check(selected_texts(listed) == ["IMG_6.jpg"], "the dragged entry stays selected: %s"
          % selected_texts(listed))
    shot = os.path.join(session.shots, "drag-one.png")
    line_y = listed.row_y(1, 0)
    check(has_line(shot, listed.left + listed.width - 2, line_y) and
          has_line(shot, listed.left + listed.width - 30, line_y),
          "an insertion line between the first and the second entry while dragging")

    # Three entries apart, selected with Ctrl, dragged by the middle one onto the lower
    # half of another: they land after it as one block, in their order, still selected.
    session.click(listed.x(), listed.row_y(3))
    session.click(listed.x(), listed.row_y(6), modifier="ctrl")
    session.click(listed.x(), listed.row_y(8), modifier="ctrl")
    listed = session.listed()
    check(listed.selected == [3, 6, 8], "Ctrl+clicks select three: %s" % listed.selected)
    expected, block = moved(listed.texts, [3, 6, 8], 13)
    start = (listed.x(), listed.row_y(6))
    listed = change(lambda: session.drag(start, (listed.x(), listed.row_y(12, 0.7)), "drag-three"))
    check(listed.texts == expected, "the block of three after the 13th entry: %s" % listed.texts[:16])
    check(listed.selected == block, "the block stays selected: %s, expected %s"
          % (listed.selected, block))

    # A click that does not drag, on one entry of the three, selects that one alone.
    session.click(listed.x(), listed.row_y(block[1]))
    check(session.listed().selected == [block[1]], "a click in the selection selects one: %s"
          % session.listed().selected)

    # Held near the bottom edge, the list scrolls to its end; released over the lower half
    # of the last entry, the dragged one becomes the last.
    session.click(listed.x(), listed.row_y(0))
    listed = session.listed()
    first = listed.texts[0]
    edge = (listed.x(), listed.top_y + visible * listed.item_height - 3)

    def scroll_drag():
        session.press(listed.x(), listed.row_y(0))
        session.move((listed.x(), listed.row_y(0)), edge)
        time.sleep(3)
        session.screenshot("drag-scrolled")
        scrolled = session.listed()
        check(scrolled.top == 50 - visible, "the list scrolled to its end while dragging: top %d"
              % scrolled.top)
        session.release()

    listed = change(scroll_drag)
    check(listed.texts[-1] == first and listed.selected == [49],
          "the entry dragged past the edge is last and selected: %s %s"
          % (listed.texts[-3:], listed.selected))
    check(listed.top == 50 - visible, "the list stays scrolled: top %d" % listed.top)

    # And back: held at the top edge the list scrolls to its start; released over the
    # upper half of the first entry, the last one becomes the first.
    edge = (listed.x(), listed.top_y + 3)

    def scroll_back():
        session.press(listed.x(), listed.row_y(49))
        session.move((listed.x(), listed.row_y(49)), edge)
        time.sleep(3)
        check(session.listed().top == 0, "the list scrolled to its start while dragging")
        session.release()

    listed = change(scroll_back)
    check(listed.texts[0] == first and listed.selected == [0] and listed.top == 0,
          "the entry dragged past the top edge is first: %s %s" % (listed.texts[:3],
                                                                    listed.selected))

    # Escape during a drag ends it: nothing moves and the program does not close.
    unchanged = listed.texts
    start = (listed.x(), listed.row_y(15))
    session.press(*start)
    session.move(start, (listed.x(), listed.row_y(8)))
    session.xdotool("key", "Escape")
    time.sleep(0.3)
    session.move((listed.x(), listed.row_y(8)), (listed.x(), listed.row_y(6)), 3)
    session.release()
    listed = session.listed()
    check(session.running(), "Escape during a drag leaves the program running")
    check(listed.texts == unchanged, "Escape cancels the drag: %s" % listed.texts[:20])
    check(selected_texts(listed) == [unchanged[15]], "the pressed entry is selected: %s"
          % selected_texts(listed))

    # A release outside the list, over the buttons, cancels too.
    session.drag(start, (listed.left + listed.width + 60, listed.row_y(10)))
    listed = session.listed()
    check(listed.texts == unchanged, "a release outside the list cancels: %s" % listed.texts[:20])

    # Shift+F10 opens the menu for the keyboard.
    session.click(listed.x(), listed.row_y(10))
    chosen = session.listed().texts[10]
    listed = change(lambda: (session.keys("shift+F10"), session.choose_from_menu("撮影日時順に並べ替え")))
    check(listed.texts == by_date, "sorted by file time, ties by name: %s" % listed.texts)
    check(selected_texts(listed) == [chosen], "the selection follows its entry: %s"
          % selected_texts(listed))

    listed = change(lambda: session.keys("ctrl+r"))
    turned = chosen + " [90°]"
    check(selected_texts(listed) == [turned], "Ctrl+R turns the selected entry: %s"
          % selected_texts(listed))

    # Three entries selected by Shift+click, then Delete; the turned one stays.
    first = listed.top + (2 if not listed.top + 2 <= listed.selected[0] <= listed.top + 4 else 6)
    session.click(listed.x(), listed.row_y(first))
    session.click(listed.x(), listed.row_y(first + 2), modifier="shift")
    listed = session.listed()
    doomed = selected_texts(listed)
    check(len(doomed) == 3, "Shift+click selects three: %s" % doomed)
    listed = change(lambda: session.keys("Delete"))
    check(len(listed.texts) == 47 and not set(doomed) & set(listed.texts),
          "Delete removes the three: %d left" % len(listed.texts))
    session.screenshot("before-undo")

    # Ctrl+Z back through every change to the empty list, Ctrl+Y forward again; each
    # step is the list, its turns and its selection as they were.
    last = session.listed().state()
    for step in reversed(range(len(before))):
        session.keys("ctrl+z")
        got = session.listed().state()
        check(got == before[step], "Ctrl+Z back to before change %d: %s, expected %s"
              % (step, describe(got), describe(before[step])))
    session.keys("ctrl+z")
    check(session.listed().state() == before[0], "nothing further to undo")
    for step in range(1, len(before) + 1):
        session.keys("ctrl+y")
        want = before[step] if step < len(before) else last
        got = session.listed().state()
        check(got == want, "Ctrl+Y forward to after change %d: %s, expected %s"
              % (step - 1, describe(got), describe(want)))
    listed = session.listed()
    check(turned in listed.texts and len(listed.texts) == 47, "redone to the end")

    # The Menu key opens it too; reversed.
    expected = list(reversed(listed.texts))
    session.keys("Menu")
    session.choose_from_menu("逆順にする")
    listed = session.listed()
    check(listed.texts == expected, "reversed: %s" % listed.texts[:5])

    session.keys("Escape")
    return session.program.wait(timeout=60)


def run_program(name, shots_name, folders, prepare, drive, session_class=None, after=None):
    """The test's whole run: a copy of the program in app/ of the test's folder, with
    folders there removed first; prepare(out, app) makes the sources before the program
    starts, drive(session, sources) uses them and returns the exit code; the session is a
    session_class (Session by default); after(out, app), if given, checks what the
    program left once it ended. The script's status: 1 when any check failed (finish)."""
    exe, probe, build = (os.path.abspath(argument) for argument in sys.argv[1:4])
    out = os.getcwd()
    shots = os.path.join(build, "screenshots", shots_name)
    shutil.rmtree(shots, ignore_errors=True)
    environment = wine_environment(build)
    for folder in ["app"] + folders:
        shutil.rmtree(os.path.join(out, folder), ignore_errors=True)
    app = os.path.join(out, "app")
    os.makedirs(app)
    program_path = os.path.join(app, "Quirewick.exe")
    shutil.copy(exe, program_path)
    sources = prepare(out, app)

    errors = open(os.path.join(out, "wine-stderr.txt"), "w")
    program = subprocess.Popen(["wine", program_path], cwd=app, env=environment,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors)
    session = None
    try:
        main_window = settled_window(environment, "Quirewick", program.pid)
        session = (session_class or Session)(environment, probe, program, main_window, shots)
        exit_code = drive(session, sources)
    except Exception as problem:  # report, then make sure the program is gone
        check(False, "%s: %s" % (type(problem).__name__, problem))
        if session:
            session.screenshot("failure")
        program.kill()
        exit_code = program.wait()
    log("exit code %s" % exit_code)
    check(exit_code == 0, "exit code 0, got %s" % exit_code)
    if after:
        after(out, app)
    return finish(name)


if __name__ == "__main__":
    sys.exit(run_program("list editing", "list_editing", ["photos"],
                         lambda out, app: make_photos(os.path.join(out, "photos")), drive))
