#!/usr/bin/python3
"""grid_editing.py QUIREWICK_EXE LIST_PROBE_EXE BUILD_DIR

Orders pictures in the grid of thumbnails of the real program as a person would, with
the mouse and the keyboard through X (xdotool), the program in its own process under
Wine and the window manager. 31 pictures of distinct colours (h00 has a red left and a
blue right half) are dropped on the list of names; Ctrl+Shift+2 shows the grid, the
context menu's 表示 chooses 中アイコン; then a drag of one cell onto a cell's left
half, of a block of three onto a cell's right half in another row, one held at the
bottom edge that scrolls the grid to its end, Escape, the wheel back, a rubber band;
files dropped from outside on a cell's left and right half; Ctrl+R on h00 (its picture turns at once);
Delete and Ctrl+Z; Ctrl+Shift+5 shows the list of names in the order made in the grid,
and Create gives the pages in that order. After each step list_probe.exe reads the
list from outside the program and a screenshot shows each cell's colour where the
order puts it. Screenshots go to BUILD_DIR/screenshots/grid_editing."""
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import end_to_end as e2e  # noqa: E402
from end_to_end import check, pixel, run, wait_for  # noqa: E402
from list_editing import Listed, Session, moved, run_program  # noqa: E402
from window_end_to_end import Window, hue_colour, near, write_bmp  # noqa: E402
import xdnd_drop  # noqa: E402

COUNT = 30
COLOURS = {"h%02d.bmp" % (index + 1): hue_colour(12 * index) for index in range(COUNT)}
COLOURS["x_left.bmp"] = (40, 40, 40)
COLOURS["x_right.bmp"] = (200, 200, 200)
RED, BLUE = (255, 0, 0), (0, 0, 255)
# The cell around a picture and its two lines of text (app/list/grid_layout.h).
PADDING = 6


class Grid:
    """The grid as list_probe.exe read it, and where its cells are on the screen for
    pictures of size pixels."""

    def __init__(self, listed, text, size):
        fields = text.strip().split("\n")[-1].split()
        if not fields or fields[0] != "grid":
            raise RuntimeError("list_probe: no grid line")
        self.left, self.top_y, self.width, self.height, shown = (int(v) for v in fields[1:6])
        self.shown = shown == 1
        self.listed = listed
        self.size = size
        self.cell_width = size + 2 * PADDING
        # The text lines are as high as the list box's items: the same font.
        self.cell_height = size + 2 * listed.item_height + 3 * PADDING
        self.columns = max(1, self.width // self.cell_width)
        self.full_rows = max(1, self.height // self.cell_height)
        self.top_row = listed.top // self.columns

    def point(self, index, fraction=0.5, picture=True):
        """The screen point fraction of the way across cell index, at its picture's
        middle (or its name's line)."""
        row = index // self.columns - self.top_row
        x = self.left + (index % self.columns) * self.cell_width + int(fraction * self.cell_width)
        y = self.top_y + row * self.cell_height + PADDING + \
            (self.size // 2 if picture else self.size + PADDING + 3)
        return (x, y)

    def in_view(self):
        first = self.top_row * self.columns
        return range(first, min(len(self.listed.texts), first + self.full_rows * self.columns))


class GridSession(Session):
    def grid(self, size):
        result = subprocess.run(["wine", self.probe], env=self.environment,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        text = result.stdout.decode("utf-8")
        return Grid(Listed(text), text, size)

    def open_menu_view(self, at, downs):
        """The context menu at a screen point, its last item 表示, its downs-th view."""
        self.click(at[0], at[1], button=3)
        time.sleep(0.5)
        self.xdotool("key", "--delay", "120", "Up", "Right", *(["Down"] * downs), "Return")
        self.settle()


def make_pictures(folder):
    os.makedirs(folder)
    paths = []
    halves = os.path.join(folder, "h00.bmp")
    write_halves(halves)
    paths.append(halves)
    for name in sorted(name for name in COLOURS if name.startswith("h")):
        path = os.path.join(folder, name)
        write_bmp(path, COLOURS[name], 80, 60)
        paths.append(path)
    return paths


def write_halves(path):
    """80 x 40, the left half red, the right half blue."""
    width, height = 80, 40
    row = bytes((0, 0, 255)) * (width // 2) + bytes((255, 0, 0)) * (width // 2)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    with open(path, "wb") as bmp:
        bmp.write(header + info + pixels)


def cells_show(session, grid, name):
    """Each cell in view shows the colour of the entry the order puts there."""
    shot = session.screenshot(name)
    wrong = []
    for index in grid.in_view():
        text = grid.listed.texts[index].split(" ")[0]
        if text in COLOURS and not near(pixel(shot, *grid.point(index)), COLOURS[text], 30):
            wrong.append((index, text, pixel(shot, *grid.point(index))))
    return wrong


def drive(session, paths, out, source_dir):
    env = session.environment
    window = Window(env, session.main)
    session.xdotool("windowsize", session.main, 900, 640)
    time.sleep(1.5)
    window.update()
    listed = session.listed()
    names = [os.path.basename(path) for path in paths]
    xdnd_drop.drop_files(env["DISPLAY"], session.main, listed.left + 40, listed.top_y + 40, paths)
    time.sleep(1)
    listed = session.listed()
    check(listed.texts == names, "the drop lists the 31 in order: %s" % listed.texts[:5])

    # Ctrl+Shift+2: 大アイコン in the list's place, the selection (the drop) kept.
    selected = listed.selected
    session.keys("ctrl+shift+2")
    time.sleep(1.5)
    grid = session.grid(160)
    check(grid.shown, "Ctrl+Shift+2 shows the grid")
    check(grid.listed.selected == selected, "the selection stays: %s" % grid.listed.selected[:5])
    wrong = cells_show(session, grid, "large")
    check(not wrong, "the cells at 160 px show their pictures: %s" % wrong)

    # A click makes one cell the selection; the menu's 表示, 中アイコン (the third), from
    # a right click on cell 1, which selects it first.
    session.click(*grid.point(0))
    check(session.grid(160).listed.selected == [0], "a click selects one cell")
    session.open_menu_view(grid.point(1), 2)
    time.sleep(1.5)
    grid = session.grid(96)
    check(grid.shown and grid.listed.selected == [1],
          "the menu's 中アイコン; cell 1 selected: %s" % grid.listed.selected)
    check(grid.columns >= 5 and len(grid.in_view()) < 31,
          "%d columns, %d cells wholly in view" % (grid.columns, len(grid.in_view())))
    wrong = cells_show(session, grid, "medium")
    check(not wrong, "the cells at 96 px show their pictures: %s" % wrong)

    # One cell dragged onto the left half of cell 2 lands before it.
    texts = grid.listed.texts
    expected, _ = moved(texts, [8], 2)
    session.drag(grid.point(8), grid.point(2, 0.25), "drag-one")
    grid = session.grid(96)
    check(grid.listed.texts == expected, "cell 8 before cell 2: %s" % grid.listed.texts[:10])
    check(grid.listed.selected == [2], "the dragged cell stays selected: %s" % grid.listed.selected)
    shot = os.path.join(session.shots, "drag-one.png")
    mark_x = grid.left + 2 * grid.cell_width
    check(any(pixel(shot, x, grid.point(2)[1]) == (0, 0, 0) for x in range(mark_x - 2, mark_x + 3)),
          "an insertion mark at cell 2's left edge while dragging")

    # Three cells apart, selected with Ctrl, dragged by the middle one onto the right
    # half of a cell in the next row: they land after it as one block, still selected.
    session.click(*grid.point(3))
    session.click(*grid.point(10), modifier="ctrl")
    session.click(*grid.point(13), modifier="ctrl")
    grid = session.grid(96)
    check(grid.listed.selected == [3, 10, 13], "Ctrl+clicks select three: %s" % grid.listed.selected)
    expected, block = moved(grid.listed.texts, [3, 10, 13], 16)
    session.drag(grid.point(10), grid.point(15, 0.75), "drag-three")
    grid = session.grid(96)
    check(grid.listed.texts == expected, "the block after cell 15: %s" % grid.listed.texts[:18])
    check(grid.listed.selected == block, "the block stays selected: %s, expected %s"
          % (grid.listed.selected, block))
    wrong = cells_show(session, grid, "after-drags")
    check(not wrong, "the cells show the new order: %s" % wrong)

    # Held at the bottom edge the grid scrolls to its end; released on the right half of
    # the last cell, the dragged one becomes the last.
    session.click(*grid.point(1))
    texts = grid.listed.texts
    expected, _ = moved(texts, [1], len(texts))
    edge = (grid.point(1)[0], grid.top_y + grid.height - 4)
    session.press(*grid.point(1))
    session.move(grid.point(1), edge)
    time.sleep(4)
    scrolled = session.grid(96)
    last_row = (len(texts) - 1) // scrolled.columns
    check(scrolled.top_row == max(0, last_row - scrolled.full_rows + 1),
          "the grid scrolled to its end while dragging: row %d" % scrolled.top_row)
    session.move(edge, scrolled.point(len(texts) - 1, 0.8), 6)
    time.sleep(0.3)
    session.release()
    grid = session.grid(96)
    check(grid.listed.texts == expected and grid.listed.selected == [len(texts) - 1],
          "the cell dragged past the edge is last and selected: %s %s"
          % (grid.listed.texts[-3:], grid.listed.selected))

    # Escape during a drag cancels it.
    unchanged = grid.listed.texts
    last = grid.in_view()[-1]
    session.press(*grid.point(last - 1))
    session.move(grid.point(last - 1), grid.point(last - 3), 6)
    session.xdotool("key", "Escape")
    time.sleep(0.3)
    session.release()
    check(session.running() and session.grid(96).listed.texts == unchanged,
          "Escape cancels the drag and the program runs")

    # The wheel scrolls back to the top.
    session.xdotool("mousemove", *grid.point(grid.in_view()[0]))
    session.xdotool("click", "--repeat", "12", "--delay", "60", "4")
    time.sleep(0.5)
    grid = session.grid(96)
    check(grid.top_row == 0, "the wheel scrolls to the top: row %d" % grid.top_row)

    # A rubber band from the empty space right of the rows selects the cells it touches.
    spare = grid.width - grid.columns * grid.cell_width
    if check(spare > 12, "room right of the rows: %d px" % spare):
        start = (grid.left + grid.columns * grid.cell_width + spare // 2, grid.top_y + 4)
        end = grid.point(grid.columns + grid.columns - 2)
        session.drag(start, end, "band")
        grid = session.grid(96)
        columns = grid.columns
        wanted = [columns - 2, columns - 1, 2 * columns - 2, 2 * columns - 1]
        check(grid.listed.selected == wanted, "the band selects %s: %s" % (wanted,
                                                                        grid.listed.selected))

    # Files from outside land by the half of the cell they are dropped on.
    folder = os.path.dirname(paths[0])
    for name, index, fraction, at in (("x_left.bmp", 4, 0.25, 4), ("x_right.bmp", 9, 0.75, 10)):
        path = os.path.join(folder, name)
        write_bmp(path, COLOURS[name], 80, 60)
        grid = session.grid(96)
        x, y = grid.point(index, fraction)
        xdnd_drop.drop_files(env["DISPLAY"], session.main, x, y, [path])
        time.sleep(1)
        grid = session.grid(96)
        check(grid.listed.texts[at] == name and grid.listed.selected == [at],
              "%s dropped on cell %d's %s half lands at %d: %s" % (
                  name, index, "left" if fraction < 0.5 else "right", at,
                  grid.listed.texts[at - 1:at + 2]))

    # Ctrl+R on h00: its picture turns at once, the left (red) half on top.
    halves = grid.listed.texts.index("h00.bmp")
    session.click(*grid.point(halves))
    session.keys("ctrl+r")
    shot = session.screenshot("turned")
    grid = session.grid(96)
    x, y = grid.point(halves)
    check(grid.listed.texts[halves] == "h00.bmp [90°]", "Ctrl+R turns h00: %s"
          % grid.listed.texts[halves])
    check(near(pixel(shot, x, y - 30), RED) and near(pixel(shot, x, y + 30), BLUE),
          "the turned picture: red on top %s, blue below %s" % (pixel(shot, x, y - 30),
                                                               pixel(shot, x, y + 30)))

    # Delete, then Ctrl+Z brings the cell back, selected.
    before = grid.listed.state()
    session.click(*grid.point(5))
    doomed = session.grid(96).listed.texts[5]
    session.keys("Delete")
    grid = session.grid(96)
    check(doomed not in grid.listed.texts and len(grid.listed.texts) == 32,
          "Delete removes %s" % doomed)
    session.keys("ctrl+z")
    grid = session.grid(96)
    check(grid.listed.texts == before[0], "Ctrl+Z brings it back")
    order = grid.listed.texts

    # 一覧: the list of names in the order made in the grid.
    session.keys("ctrl+shift+5")
    grid = session.grid(96)
    check(not grid.shown and grid.listed.texts == order,
          "Ctrl+Shift+5 shows the list of names in the grid's order")
    session.screenshot("names")

    # Create gives the pages in that order.
    before_windows = set(e2e.visible_windows(env, None, session.program.pid))
    window.click(*window.fixed(147, 165))
    save_dialog = wait_for(lambda: [w for w in e2e.visible_windows(env, None, session.program.pid)
                                    if w not in before_windows], 30, "the save dialog")[0]
    # The dialog's name field takes the keys only once the dialog has settled.
    time.sleep(1.5)
    e2e.press(env, save_dialog, "End", "shift+Home", "BackSpace")
    pdf = os.path.join(out, "grid.pdf")
    run(env, "xdotool", "type", "--delay", "20", run(env, "winepath", "-w", pdf).strip())
    time.sleep(0.3)
    session.screenshot("save-dialog")
    e2e.press(env, save_dialog, "Return")
    wait_for(lambda: os.path.exists(pdf), 120, "the PDF")
    done = wait_for(lambda: [w for w in e2e.visible_windows(env, "Quirewick", session.program.pid)
                             if w != session.main], 120, "the completion box")[0]
    time.sleep(0.5)
    e2e.press(env, done, "Return")
    if check(os.path.exists(pdf), "the PDF was written at " + pdf):
        pages = []
        for page, text in enumerate(order, 1):
            name = text.split(" ")[0]
            if name != "h00.bmp":
                pages += ["--pixel", str(page), "297", "421", "%02x%02x%02x" % COLOURS[name], "40"]
        checker = os.path.join(source_dir, "tests", "common", "check_pdf.sh")
        result = subprocess.run(["bash", checker, pdf, "--pages", str(len(order))] + pages,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        check(result.returncode == 0, "the pages in the grid's order: " + result.stdout)

    session.keys("Escape")
    return session.program.wait(timeout=60)


def prepare(out, app):
    if os.path.exists(os.path.join(out, "grid.pdf")):
        os.remove(os.path.join(out, "grid.pdf"))
    return make_pictures(os.path.join(out, "pictures"))


def settings_kept(out, app):
    settings = os.path.join(app, "Quirewick.ini")
    if check(os.path.exists(settings), "the settings file beside the program"):
        text = open(settings, encoding="ascii", errors="replace").read()
        check("view=list" in text and "thumb_size=96" in text,
              "the INI keeps the list of names and 96 px")


if __name__ == "__main__":
    source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    sys.exit(run_program("grid editing", "grid_editing", ["pictures"], prepare,
                         lambda session, paths: drive(session, paths, os.getcwd(), source),
                         GridSession, settings_kept))
