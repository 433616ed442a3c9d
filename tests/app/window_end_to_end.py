#!/usr/bin/python3
"""window_end_to_end.py QUIREWICK_EXE BUILD_DIR

Uses the window that grows as a person would, from outside its process: starts a copy of
Quirewick.exe with three files and a folder on its command line, as Explorer's Send To
starts it; drops one more file from X on the first entry's upper half; drags the
window's frame larger and clicks in the grown list, where the list was not before, and
on "削除" where it has moved; maximises the window with a double click on its title bar
and opens "設定..." where that button has gone; restores it; moves an entry to the end
with Ctrl+End and another to the top with Ctrl+Home; creates the PDF and checks the
order of its pages. Then it closes the program and starts it again: the window comes
back where it was, and from a stored place on no monitor it comes onto the screen.
Screenshots go to BUILD_DIR/screenshots. Run by ctest in its own output folder."""
import os
import re
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import end_to_end as e2e  # noqa: E402
import xdnd_drop  # noqa: E402

check, log, run = e2e.check, e2e.log, e2e.run
DIALOG_UNITS = e2e.DIALOG_UNITS
TRIP_FILES = 24


def write_bmp(path, colour, width=40, height=30):
    """A 24-bit BMP of one colour."""
    stride = (width * 3 + 3) & ~3
    row = bytes((colour[2], colour[1], colour[0])) * width + b"\0" * (stride - width * 3)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    with open(path, "wb") as bmp:
        bmp.write(header + info + pixels)


def hue_colour(degrees):
    """Full saturation and value at the hue given."""
    sector, fraction = divmod(degrees / 60.0, 1)
    rising, falling = round(255 * fraction), round(255 * (1 - fraction))
    return [(255, rising, 0), (falling, 255, 0), (0, 255, rising), (0, falling, 255),
            (rising, 0, 255), (255, 0, falling)][int(sector) % 6]


RED, GREEN, BLUE, YELLOW = (255, 0, 0), (0, 160, 0), (0, 0, 255), (255, 255, 0)
# Between the pure colours, so that none of them is taken for another.
TRIP_COLOURS = [hue_colour(7.5 + 15 * index) for index in range(TRIP_FILES)]


def make_sources(folder):
    trip = os.path.join(folder, "trip")
    os.makedirs(trip)
    files = {}
    for name, colour in [("a.bmp", RED), ("b.bmp", GREEN), ("c.bmp", BLUE), ("y.bmp", YELLOW)]:
        files[name] = os.path.join(folder, name)
        write_bmp(files[name], colour)
    for index, colour in enumerate(TRIP_COLOURS):
        write_bmp(os.path.join(trip, "t%02d.bmp" % (index + 1)), colour)
    return files, trip


def near(colour, wanted, tolerance=40):
    return len(colour) == 3 and all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


def trip_index(colour):
    """Which trip file a thumbnail shows, or None."""
    for index, wanted in enumerate(TRIP_COLOURS):
        if near(colour, wanted, 12):
            return index
    return None


class Window:
    """The main window seen from X: its client area's place and size, the template's
    scale from dialog units to pixels, and how much it has grown."""

    def __init__(self, environment, window):
        self.environment, self.id = environment, window
        self.left, self.top, self.width, self.height = e2e.geometry(environment, window)
        self.scale_x = self.width / DIALOG_UNITS
        self.scale_y = self.height / DIALOG_UNITS
        self.template = (self.width, self.height)

    def update(self):
        self.left, self.top, self.width, self.height = e2e.geometry(self.environment, self.id)

    def grown(self):
        return self.width - self.template[0], self.height - self.template[1]

    def fixed(self, dialog_x, dialog_y):
        """A point on the thumbnail box or a button, which move with the list's right edge."""
        return (round(dialog_x * self.scale_x) + self.grown()[0], round(dialog_y * self.scale_y))

    def click(self, x, y, count=1):
        run(self.environment, "xdotool", "mousemove", "--window", str(self.id), str(x), str(y))
        time.sleep(0.2)
        run(self.environment, "xdotool", "click", "--repeat", str(count), "--delay", "80", "1")
        time.sleep(0.8)

    def shot(self, screenshots, name):
        path = os.path.join(screenshots, name)
        e2e.screenshot(self.environment, self.id, path)
        return path

    def thumbnail_colour(self, screenshots, name):
        return e2e.pixel(self.shot(screenshots, name), *self.fixed(146, 40))

    def frame_extents(self):
        return e2e.frame_extents(self.environment, self.id)


def is_selected_row(colour):
    """The list's highlight, a light blue, or the dotted focus rectangle drawn over it,
    its inverse, an orange."""
    if len(colour) != 3:
        return False
    red, green, blue = colour
    return (blue >= 200 and red < 150) or (red >= 150 and 60 <= green <= 150 and blue < 80)


def highlighted_rows(png, x, top, bottom):
    """The first run of rows at column x, between top and bottom, that the list's
    selection highlight fills: (first, last), or None."""
    found = None
    for y in range(top, bottom):
        selected = is_selected_row(e2e.pixel(png, x, y))
        if selected and found is None:
            found = [y, y]
        elif selected:
            found[1] = y
        elif found is not None:
            break
    return tuple(found) if found else None


# The programs this test started, so that a failure can end them by their own handles.
started = []


def start_program(environment, app, arguments, errors):
    program = subprocess.Popen(["wine", os.path.join(app, "Quirewick.exe")] + arguments, cwd=app,
                               env=environment, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=errors)
    started.append(program)
    window = e2e.settled_window(environment, "Quirewick", program.pid)
    time.sleep(1.5)
    return program, window


def close_program(environment, program, window):
    # On a loaded machine the window manager may hand the focus back late after a box
    # closes, and the key goes nowhere: press again, as a person would.
    for attempt in range(6):
        e2e.press(environment, window, "Escape")
        try:
            return program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            log("Escape %d did not close the program" % (attempt + 1))
    return program.wait(timeout=10)


def settings_value(path, key):
    with open(path, encoding="ascii", errors="replace") as settings_file:
        for line in settings_file:
            name, _, value = line.partition("=")
            if name.strip() == key:
                return int(value.strip())
    return None


def drive(environment, out, screenshots, source_dir, app, errors):
    files, trip = make_sources(os.path.join(out, "sources"))
    windows_path = lambda path: run(environment, "winepath", "-w", path).strip()
    start = [windows_path(files["a.bmp"]), windows_path(files["b.bmp"]),
             windows_path(files["c.bmp"]), windows_path(trip)]
    program, window_id = start_program(environment, app, start, errors)
    window = Window(environment, window_id)
    log("main window %#x at %s" % (window_id, (window.left, window.top, window.width, window.height)))
    # a, b, c, t01 .. t24, all of them selected, the first one current.
    check(near(window.thumbnail_colour(screenshots, "start.png"), RED),
          "the start's first file, a.bmp (red), is the current entry")
    list_left = round(7 * window.scale_x)
    list_top = round(7 * window.scale_y)
    # Right of the short names, where the highlight has no text over it.
    highlight_x = round(100 * window.scale_x)

    # A drop from X on the first entry's upper half lands before it.
    steps = xdnd_drop.drop_files(environment["DISPLAY"], window_id,
                                 window.left + list_left + 40, window.top + list_top + 3,
                                 [files["y.bmp"]])
    log("drop on the first entry: %s" % steps)
    time.sleep(1)
    drop_shot = window.shot(screenshots, "after-drop.png")
    check(near(e2e.pixel(drop_shot, *window.fixed(146, 40)), YELLOW),
          "the dropped y.bmp (yellow) is the current entry")
    band = highlighted_rows(drop_shot, highlight_x, list_top, window.height)
    if not check(band is not None and band[0] - list_top <= 4 and band[1] - band[0] < 40,
                 "the dropped file alone is selected, in the first row: %s" % (band,)):
        raise RuntimeError("no first row to measure the list by")
    row_top, row_height = band[0], band[1] - band[0] + 1
    log("first row at %d, %d pixels high" % (row_top, row_height))
    # y, a, b, c, t01 .. t24.

    # Dragged larger by the frame's bottom right corner.
    extents = window.frame_extents()
    corner = (window.left + window.width + extents[1] - 2, window.top + window.height + extents[3] - 2)
    e2e.drag(environment, corner, (corner[0] + 240, corner[1] + 180))
    window.update()
    grown_x, grown_y = window.grown()
    log("grown by %d x %d" % (grown_x, grown_y))
    check(abs(grown_x - 240) <= 4 and abs(grown_y - 180) <= 4,
          "the frame's drag grew the window by 240 x 180: %d x %d" % (grown_x, grown_y))
    check(near(window.thumbnail_colour(screenshots, "grown.png"), YELLOW),
          "the thumbnail box moved with the list's right edge and shows y.bmp")

    # A click in the list right of its old edge and below its old bottom.
    old_list_right = round(115 * window.scale_x)
    old_list_bottom = round(159 * window.scale_y)
    row = (old_list_bottom + 20 - row_top) // row_height
    window.click(old_list_right + grown_x // 2, row_top + row * row_height + row_height // 2)
    clicked = trip_index(window.thumbnail_colour(screenshots, "grown-list-click.png"))
    check(clicked == row - 4,
          "a click in the grown list at row %d shows t%02d: %s" % (row, row - 3, clicked))
    # "削除" where it went: the clicked entry goes, the next one shows.
    window.click(*window.fixed(147, 120))
    after_delete = trip_index(window.thumbnail_colour(screenshots, "grown-delete.png"))
    check(after_delete == row - 3,
          "削除 moved with the list deleted t%02d and shows the next: %s" % (row - 3, after_delete))
    # y, a, b, c, t01 .. t24 without one: 27 entries.

    # Maximised by a double click on the title bar, as a person does.
    before_maximise = (window.width, window.height)
    window.click(window.width // 2, -max(4, extents[2] // 2), count=2)
    e2e.wait_for(lambda: "MAXIMIZED_HORZ" in run(environment, "xprop", "-id", str(window_id),
                                                 "_NET_WM_STATE"), 20, "the window to maximise")
    time.sleep(1)
    window.update()
    check(window.width > 1000 and window.height > 800,
          "the maximised window fills the screen: %d x %d" % (window.width, window.height))
    check(trip_index(window.thumbnail_colour(screenshots, "maximised.png")) == row - 3,
          "the maximised window's thumbnail box, at the list's top right, shows the entry")
    before = set(e2e.visible_windows(environment, None, program.pid))
    window.click(*window.fixed(147, 144))
    settings = e2e.wait_for(lambda: e2e.visible_windows(environment, "Quirewick設定", program.pid),
                            20, "the settings dialog from its moved button")[0]
    e2e.press(environment, settings, "Escape")
    e2e.wait_for(lambda: set(e2e.visible_windows(environment, None, program.pid)) == before, 20,
                 "the settings dialog to close")
    window.click(window.width // 2, -max(4, extents[2] // 2), count=2)
    e2e.wait_for(lambda: "MAXIMIZED_HORZ" not in run(environment, "xprop", "-id", str(window_id),
                                                     "_NET_WM_STATE"), 20, "the window to restore")
    time.sleep(1)
    window.update()
    check((window.width, window.height) == before_maximise,
          "restored to its size: %s" % ((window.width, window.height),))

    # Ctrl+End takes a.bmp (row 1) to the end; Ctrl+Home takes c.bmp, then row 2, to the top.
    window.click(list_left + 20, row_top + row_height + row_height // 2)
    e2e.press(environment, window_id, "ctrl+End")
    time.sleep(0.5)
    window.click(list_left + 20, row_top + 2 * row_height + row_height // 2)
    e2e.press(environment, window_id, "ctrl+Home")
    time.sleep(0.5)
    check(near(window.thumbnail_colour(screenshots, "moved.png"), BLUE),
          "after Ctrl+Home the current entry is c.bmp (blue)")
    # c, y, b, t01 .. t24 without one, a.

    before = set(e2e.visible_windows(environment, None, program.pid))
    window.click(*window.fixed(147, 165))
    save_dialog = e2e.wait_for(lambda: [w for w in e2e.visible_windows(environment, None, program.pid)
                                        if w not in before], 30, "the save dialog")[0]
    time.sleep(0.5)
    e2e.press(environment, save_dialog, "End", "shift+Home", "BackSpace")
    run(environment, "xdotool", "type", "--delay", "20", windows_path(os.path.join(out, "grown")))
    e2e.press(environment, save_dialog, "Return")
    done = e2e.wait_for(lambda: [w for w in e2e.visible_windows(environment, "Quirewick", program.pid)
                                 if w != window_id], 120, "the completion box")[0]
    time.sleep(0.5)
    e2e.press(environment, done, "Return")
    e2e.wait_for(lambda: done not in e2e.visible_windows(environment, "Quirewick", program.pid), 20,
                 "the completion box to close")
    pdf = os.path.join(out, "grown.pdf")
    if check(os.path.exists(pdf), "the PDF was written at " + pdf):
        checker = os.path.join(source_dir, "tests", "common", "check_pdf.sh")
        pages = ["--pixel", "1", "297", "421", "0000ff", "60",
                 "--pixel", "2", "297", "421", "ffff00", "60",
                 "--pixel", "3", "297", "421", "00a000", "60",
                 "--pixel", "27", "297", "421", "ff0000", "60"]
        result = subprocess.run(["bash", checker, pdf, "--pages", "27"] + pages,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        check(result.returncode == 0, "pages c, y, b first and a last: " + result.stdout)

    placed = (window.left, window.top, window.width, window.height)
    exit_code = close_program(environment, program, window_id)
    check(exit_code == 0, "exit code 0, got %s" % exit_code)
    settings_path = os.path.join(app, "Quirewick.ini")
    stored_width = settings_value(settings_path, "main_width")
    check(stored_width is not None and abs(stored_width - placed[2]) <= 16,
          "the stored width is the grown window's: %s for %d" % (stored_width, placed[2]))

    # The next start puts it back where it was.
    program, window_id = start_program(environment, app, [], errors)
    again = e2e.geometry(environment, window_id)
    check(again == placed, "the next start restores %s: %s" % (placed, again))
    check(close_program(environment, program, window_id) == 0, "the second run ends with 0")

    # A place on a monitor that is gone comes onto the screen, its size kept.
    with open(settings_path) as settings_file:
        text = settings_file.read()
    with open(settings_path, "w") as settings_file:
        settings_file.write(re.sub(r"main_x=\s*-?\d+", "main_x= -5000", text))
    program, window_id = start_program(environment, app, [], errors)
    left, top, width, height = e2e.geometry(environment, window_id)
    check(0 <= left and left + width <= 1280 and 0 <= top and top + height <= 1024,
          "a window stored on no monitor opens on the screen: %s" % ((left, top, width, height),))
    check((width, height) == placed[2:], "and keeps its size: %s" % ((width, height),))
    return close_program(environment, program, window_id)


def main():
    exe, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    source_dir = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.getcwd()
    screenshots = os.path.join(build, "screenshots", "window")
    shutil.rmtree(screenshots, ignore_errors=True)
    environment = e2e.wine_environment(build)
    for leftover in ("app", "sources", "grown.pdf"):
        path = os.path.join(out, leftover)
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)
    app = os.path.join(out, "app")
    os.makedirs(app)
    shutil.copy(exe, os.path.join(app, "Quirewick.exe"))
    # Whatever a key press left down on the display would reach the new window.
    run(environment, "xdotool", "keyup", "Escape", "ctrl", "shift")

    errors = open(os.path.join(out, "wine-stderr.txt"), "w")
    try:
        exit_code = drive(environment, out, screenshots, source_dir, app, errors)
        check(exit_code == 0, "the last run ends with 0, got %s" % exit_code)
    except Exception as problem:
        check(False, "%s: %s" % (type(problem).__name__, problem))
        e2e.screenshot(environment, "root", os.path.join(screenshots, "failure.png"))
        for program in started:
            if program.poll() is None:
                program.kill()
                program.wait()
    return e2e.finish("window end to end")


if __name__ == "__main__":
    sys.exit(main())
