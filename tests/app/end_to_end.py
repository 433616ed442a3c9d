#!/usr/bin/python3
"""end_to_end.py QUIREWICK_EXE BUILD_DIR

Uses the real program as a person would, from outside its process: starts a copy of
Quirewick.exe under Wine on the test session's display, checks the icons it gave its
window, drops two files and a folder on its list and one more file on a button (X drag
and drop, as a Linux file manager does it), presses Down and sees the second entry in the
thumbnail box, clicks the first entry and sees it there, opens the preview with a click
in the thumbnail box, presses Down (the list keeps the keyboard) and sees the next entry
in both windows, drags the preview by its title bar and by its corner and presses Down
after each, hides the preview with Escape, presses
"作成...", types a name into the save dialog, confirms the completion box, checks the
PDF with host tools, opens the settings dialog and cancels it with Escape, opens it
again, picks the last paper (Legal) from its list with the mouse and End, checks
右綴じ with a click and clicks OK, and closes the program with Escape.
Then the exit code, the settings file (its keys, and the paper and binding chosen)
and the working folder are checked. Screenshots
go to BUILD_DIR/screenshots. Run by ctest in its own output folder."""
import os
import re
import shutil
import struct
import subprocess
import sys
import time

from Xlib import Xatom, display as xdisplay

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xdnd_drop  # noqa: E402

DIALOG_UNITS = 179  # the main window's client area is 179 x 179 dialog units
SETTINGS_UNITS = (294, 161)  # the settings dialog's client area, in dialog units
PREVIEW_DRAG = (60, 40)  # each drag of the preview, by its title bar and by its corner
SETTINGS_KEYS = ["preview_x", "preview_y", "preview_width", "preview_height",
                 "main_x", "main_y", "main_width", "main_height",
                 "size", "yoko", "yohaku", "ue", "noZoom", "quality", "lossless", "dpi",
                 "paper", "max_dpi", "r2l", "spread", "outline", "view", "thumb_size"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, flush=True)
    return condition


def log(message):
    print(message, flush=True)


def finish(name):
    """The script's exit status: 1, saying how many checks failed, when any did."""
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("%s: all checks passed" % name)
    return 0


def wine_environment(build):
    state = os.path.join(build, "wine")
    with open(os.path.join(state, "display")) as display_file:
        display = display_file.read().strip()
    environment = dict(os.environ)
    environment.update(WINEPREFIX=os.path.join(state, "prefix"), WINEARCH="win64",
                       WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=display)
    return environment


def run(environment, *command):
    return subprocess.run(command, env=environment, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True).stdout


def visible_windows(environment, title=None, pid=None):
    """X windows that are mapped, with exactly this title when given (compared here:
    xdotool's own patterns mismatch Japanese titles); with pid, only those of that
    process, since other tests may show windows on the same display."""
    command = ["xdotool", "search", "--onlyvisible"]
    if pid is not None:
        command += ["--pid", str(pid)]
    found = [int(line) for line in run(environment, *command, "--name", ".").split()]
    if title is None:
        return found
    return [window for window in found
            if run(environment, "xdotool", "getwindowname", str(window)).rstrip("\n") == title]


def settled_window(environment, title, pid, timeout=60):
    """The one visible window of pid with title, once the same one has been seen on two
    looks in a row: Wine may replace a top-level window's X window as it first
    places and shows it."""
    seen = []

    def settled():
        found = visible_windows(environment, title, pid)
        seen.append(found[0] if len(found) == 1 else None)
        return seen[-1] if len(seen) > 1 and seen[-1] is not None and seen[-1] == seen[-2] \
            else None
    return wait_for(settled, timeout, "the %s window" % title)


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.2)
    raise RuntimeError("timed out waiting for " + what)


def geometry(environment, window):
    info = run(environment, "xwininfo", "-id", str(window))
    value = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"),
            value("Width"), value("Height"))


def drag(environment, start, end, steps=10):
    """Presses the left button at start (root coordinates), moves in steps, releases."""
    run(environment, "xdotool", "mousemove", str(start[0]), str(start[1]))
    time.sleep(0.2)
    run(environment, "xdotool", "mousedown", "1")
    time.sleep(0.2)
    for step in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * step // steps
        y = start[1] + (end[1] - start[1]) * step // steps
        run(environment, "xdotool", "mousemove", str(x), str(y))
        time.sleep(0.05)
    run(environment, "xdotool", "mouseup", "1")
    time.sleep(1)


def frame_extents(environment, window):
    """The window manager's frame around window: left, right, top, bottom."""
    text = run(environment, "xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
    values = [int(value) for value in re.findall(r"\d+", text.split("=")[-1])]
    return values if len(values) == 4 else [0, 0, 0, 0]


def frame_rectangle(environment, window):
    """The window with its frame on the screen: left, top, right, bottom."""
    left, top, width, height = geometry(environment, window)
    frame_left, frame_right, frame_top, frame_bottom = frame_extents(environment, window)
    return (left - frame_left, top - frame_top, left + width + frame_right,
            top + height + frame_bottom)


def check_apart(environment, main, preview, what):
    """Checks that the two windows, frames included, do not overlap: one over the other
    would take its clicks and its pixels."""
    first, second = frame_rectangle(environment, main), frame_rectangle(environment, preview)
    apart = (first[2] <= second[0] or second[2] <= first[0] or
             first[3] <= second[1] or second[3] <= first[1])
    return check(apart, "%s: the main window %s and the preview %s do not overlap"
                 % (what, first, second))


def click(environment, window, dialog_x, dialog_y, units=(DIALOG_UNITS, DIALOG_UNITS)):
    """Clicks a window at a point given in its dialog units, units the size of its
    client area in them: the main window's by default."""
    _, _, width, height = geometry(environment, window)
    x = round(dialog_x * width / units[0])
    y = round(dialog_y * height / units[1])
    run(environment, "xdotool", "mousemove", "--window", str(window), str(x), str(y),
        "click", "1")


def press(environment, window, *keys):
    run(environment, "xdotool", "windowfocus", str(window))
    time.sleep(0.3)
    run(environment, "xdotool", "key", "--clearmodifiers", *keys)


def screenshot(environment, window, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["import", "-window", str(window), path], env=environment,
                   stderr=subprocess.DEVNULL)
    check(os.path.getsize(path) > 0 if os.path.exists(path) else False, "screenshot " + path)
    log("screenshot: " + path)


def pixel(png, x, y):
    """The red, green and blue values of one pixel of a screenshot."""
    text = subprocess.run(["convert", png, "-format", "%%[fx:int(255*p{%d,%d}.r)] "
                           "%%[fx:int(255*p{%d,%d}.g)] %%[fx:int(255*p{%d,%d}.b)]"
                           % (x, y, x, y, x, y), "info:"],
                          stdout=subprocess.PIPE, text=True).stdout
    return tuple(int(value) for value in text.split())


def is_red(colour):
    return len(colour) == 3 and colour[0] > 200 and colour[1] < 60 and colour[2] < 60


def is_yellow(colour):
    return len(colour) == 3 and colour[0] > 200 and colour[1] > 200 and colour[2] < 60


def is_blue(colour):
    return len(colour) == 3 and colour[0] < 60 and colour[1] < 60 and colour[2] > 200


def is_green(colour):
    return len(colour) == 3 and colour[0] < 60 and colour[1] > 100 and colour[2] < 60


def key_to_focus(environment, key):
    """A key for whichever window has the keyboard, as a person types it."""
    run(environment, "xdotool", "key", "--clearmodifiers", key)


def both_show(environment, main, preview, thumbnail_centre, name, matches, what):
    check_apart(environment, main, preview, what)
    shot = os.path.join(os.path.dirname(name), "main-" + os.path.basename(name))
    screenshot(environment, main, shot)
    check(matches(pixel(shot, *thumbnail_centre)),
          "%s in the thumbnail box: %s" % (what, pixel(shot, *thumbnail_centre)))
    screenshot(environment, preview, name)
    _, _, width, height = geometry(environment, preview)
    check(matches(pixel(name, width // 2, height // 2)),
          "%s in the preview: %s" % (what, pixel(name, width // 2, height // 2)))


def window_icons(display_name, window):
    """The icons Wine gave the X window (_NET_WM_ICON): size -> ARGB pixels, top-down."""
    connection = xdisplay.Display(display_name)
    target = connection.create_resource_object("window", window)
    found = target.get_full_property(connection.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL)
    connection.close()
    values = list(found.value) if found else []
    icons, at = {}, 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        icons[(width, height)] = values[at + 2:at + 2 + width * height]
        at += 2 + width * height
    return icons


def ico_images(path):
    """The images of a 32-bit ICO file: size -> ARGB pixels, top-down."""
    with open(path, "rb") as ico_file:
        data = ico_file.read()
    images = {}
    for index in range(struct.unpack_from("<H", data, 4)[0]):
        size, _, _, _, _, _, _, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        size = size or 256
        pixels = data[offset + 40:offset + 40 + size * size * 4]
        argb = []
        for row in reversed(range(size)):
            for x in range(size):
                blue, green, red, alpha = pixels[(row * size + x) * 4:(row * size + x) * 4 + 4]
                argb.append((alpha << 24) | (red << 16) | (green << 8) | blue)
        images[(size, size)] = argb
    return images


def make_sources(folder):
    """Two files and a folder of two more; JPEGs are embedded as they are."""
    album = os.path.join(folder, "album")
    os.makedirs(album)
    images = [("a.jpg", "64x48", "red"), ("b.png", "40x60", "blue"),
              (os.path.join("album", "c.jpg"), "30x30", "green"),
              (os.path.join("album", "d.png"), "50x20", "yellow")]
    for name, size, colour in images:
        subprocess.run(["convert", "-size", size, "xc:" + colour, os.path.join(folder, name)],
                       check=True)
    return [os.path.join(folder, "a.jpg"), os.path.join(folder, "b.png"), album]


def temp_folder(environment):
    """The prefix's %TEMP% as a host path."""
    windows_path = run(environment, "wine", "cmd", "/c", "echo %TEMP%").strip()
    return run(environment, "winepath", "-u", windows_path).strip()


def settings_lines(path):
    """The SystemSetting section's (key, value) pairs in file order."""
    pairs, section = [], None
    with open(path, encoding="ascii", errors="replace") as settings_file:
        for line in settings_file:
            line = line.strip()
            if line.startswith("["):
                section = line.strip("[]")
            elif "=" in line and section == "SystemSetting":
                key, value = line.split("=", 1)
                pairs.append((key, value.strip()))
    return pairs


def settings_keys(path):
    return [key for key, _ in settings_lines(path)]


def settings_values(path):
    return dict(settings_lines(path))


def check_pdf(pdf, first_jpeg, source_dir):
    info = subprocess.run(["pdfinfo", pdf], stdout=subprocess.PIPE, text=True).stdout
    pages = re.search(r"Pages:\s+(\d+)", info)
    check(pages and pages.group(1) == "5", "pdfinfo counts 5 pages: " + info)
    qpdf = subprocess.run(["qpdf", "--check", pdf], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    check(qpdf.returncode == 0, "qpdf --check: " + qpdf.stdout)
    checker = os.path.join(source_dir, "tests", "common", "check_pdf.sh")
    # The first page is a.jpg, fitted into the whole A4 width and centred: red in the
    # middle of the page, and its bytes unchanged; the last page is a.jpg again.
    result = subprocess.run(["bash", checker, pdf, "--pages", "5", "--images", "5",
                             "--extract", "0", first_jpeg, "--extract", "4", first_jpeg,
                             "--pixel", "1", "297", "421", "ff0000", "60"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    check(result.returncode == 0, "check_pdf.sh: " + result.stdout)


def drive(environment, out, screenshots, source_dir, program):
    sources = make_sources(os.path.join(out, "sources"))
    pid = program.pid  # wine execs the program in its own process: X windows carry it
    main = settled_window(environment, "Quirewick", pid)
    log("main window %#x at %s" % (main, geometry(environment, main)))

    # The program sends its own icons once the window shows: 32 x 32 from the large
    # group, 16 x 16 from the small one.
    icons = wait_for(lambda: len(window_icons(environment["DISPLAY"], main)) >= 2 and
                     window_icons(environment["DISPLAY"], main), 20, "the window's icons")
    resources = os.path.join(source_dir, "resources")
    check(icons.get((32, 32)) == ico_images(os.path.join(resources, "quirewick.ico"))[(32, 32)],
          "the large icon is ours; sizes given: %s" % sorted(icons))
    check(icons.get((16, 16)) ==
          ico_images(os.path.join(resources, "quirewick-small.ico"))[(16, 16)],
          "the small icon is ours; sizes given: %s" % sorted(icons))

    left, top, width, height = geometry(environment, main)
    # Onto the list box, as a file manager drops.
    steps = xdnd_drop.drop_files(environment["DISPLAY"], main, left + width * 40 // DIALOG_UNITS,
                                 top + height * 60 // DIALOG_UNITS, sources)
    log("drag and drop: %s" % steps)
    # A drop on a button adds just as well; the list keeps duplicates.
    steps = xdnd_drop.drop_files(environment["DISPLAY"], main, left + width * 147 // DIALOG_UNITS,
                                 top + height * 86 // DIALOG_UNITS, sources[:1])
    log("drag and drop on a button: %s" % steps)
    time.sleep(1)
    thumbnail_centre = (round(146 * width / DIALOG_UNITS), round(40 * height / DIALOG_UNITS))
    # The dropped file is the current entry: a.jpg (red) at the end.
    drop_shot = os.path.join(screenshots, "main-after-drop.png")
    screenshot(environment, main, drop_shot)
    check(is_red(pixel(drop_shot, *thumbnail_centre)),
          "after the drop the dropped a.jpg (red) shows: %s" % (pixel(drop_shot, *thumbnail_centre),))
    # The list has the keyboard after the drop: Up moves back to d.png (yellow).
    press(environment, main, "Up")
    time.sleep(1)
    keys_shot = os.path.join(screenshots, "main-after-up.png")
    screenshot(environment, main, keys_shot)
    check(is_yellow(pixel(keys_shot, *thumbnail_centre)),
          "after the drop Up shows d.png (yellow): %s" % (pixel(keys_shot, *thumbnail_centre),))
    # Selecting the first entry, a.jpg, draws it into the thumbnail box.
    click(environment, main, 30, 11)
    time.sleep(1)
    main_shot = os.path.join(screenshots, "main.png")
    screenshot(environment, main, main_shot)
    check(is_red(pixel(main_shot, *thumbnail_centre)),
          "a.jpg (red) shows in the thumbnail box: %s" % (pixel(main_shot, *thumbnail_centre),))

    # A click in the thumbnail box shows the preview with the same picture; Escape in
    # the preview hides just the preview.
    click(environment, main, 146, 40)
    preview = wait_for(lambda: visible_windows(environment, "Preview", pid), 20,
                       "the preview window")[0]
    time.sleep(1)
    check_apart(environment, main, preview, "the preview first shown")
    preview_shot = os.path.join(screenshots, "preview.png")
    screenshot(environment, preview, preview_shot)
    _, _, preview_width, preview_height = geometry(environment, preview)
    preview_centre = (preview_width // 2, preview_height // 2)
    check(is_red(pixel(preview_shot, *preview_centre)),
          "a.jpg (red) shows in the preview: %s" % (pixel(preview_shot, *preview_centre),))
    # The click left the keyboard on the list: Down moves on to b.png (blue).
    key_to_focus(environment, "Down")
    time.sleep(1)
    both_show(environment, main, preview, thumbnail_centre,
              os.path.join(screenshots, "preview-after-down.png"), is_blue,
              "after a click on the thumbnail Down shows b.png (blue)")
    # Dragged by its title bar, the preview moves and the list keeps the keyboard.
    # Moved first where its whole frame is on the screen, as the window manager moves it,
    # and far enough left of the main window that both drags keep it clear of that.
    preview_frame = frame_rectangle(environment, preview)
    preview_x = (frame_rectangle(environment, main)[0] - 20 - 2 * PREVIEW_DRAG[0] -
                 (preview_frame[2] - preview_frame[0]))
    if not check(preview_x >= 0, "room for the preview left of the main window: %d" % preview_x):
        raise RuntimeError("no place for the preview apart from the main window")
    run(environment, "xdotool", "windowmove", str(preview), str(preview_x), "120")
    time.sleep(0.5)
    preview_left, preview_top, _, _ = geometry(environment, preview)
    # Wine draws the tool window's own small caption along its top.
    grab = (preview_left + preview_width // 3, preview_top + 8)
    drag(environment, grab, (grab[0] + PREVIEW_DRAG[0], grab[1] + PREVIEW_DRAG[1]))
    moved = geometry(environment, preview)[:2]
    check(moved != (preview_left, preview_top),
          "the preview moved with its title bar: %s to %s" % ((preview_left, preview_top), moved))
    key_to_focus(environment, "Down")
    time.sleep(1)
    both_show(environment, main, preview, thumbnail_centre,
              os.path.join(screenshots, "preview-after-drag.png"), is_green,
              "after the preview was dragged Down shows c.jpg (green)")
    # Sized by its corner, the same.
    left, top, before_width, before_height = geometry(environment, preview)
    grab = (left + before_width - 2, top + before_height - 2)
    drag(environment, grab, (grab[0] + PREVIEW_DRAG[0], grab[1] + PREVIEW_DRAG[1]))
    sized = geometry(environment, preview)[2:]
    check(sized[0] > before_width and sized[1] > before_height,
          "the preview grew with its corner: %s to %s" % ((before_width, before_height), sized))
    key_to_focus(environment, "Down")
    time.sleep(1)
    both_show(environment, main, preview, thumbnail_centre,
              os.path.join(screenshots, "preview-after-size.png"), is_yellow,
              "after the preview was sized Down shows d.png (yellow)")
    # A person clicks into the preview to give it the keyboard.
    run(environment, "xdotool", "mousemove", "--window", str(preview), str(preview_centre[0]),
        str(preview_centre[1]), "click", "1")
    time.sleep(0.5)
    run(environment, "xdotool", "key", "--clearmodifiers", "Escape")
    wait_for(lambda: not visible_windows(environment, "Preview", pid), 20,
             "the preview to hide")
    time.sleep(0.5)
    check(program.poll() is None and visible_windows(environment, "Quirewick", pid) == [main],
          "Escape in the preview leaves the program running")

    before = set(visible_windows(environment, None, pid))
    click(environment, main, 147, 165)  # "作成..."
    save_dialog = wait_for(lambda: [w for w in visible_windows(environment, None, pid)
                                    if w not in before], 30, "the save dialog")[0]
    log("save dialog %#x" % save_dialog)
    time.sleep(0.5)
    screenshot(environment, save_dialog, os.path.join(screenshots, "save-dialog.png"))
    target = run(environment, "winepath", "-w", os.path.join(out, "book")).strip()
    # Replace whatever name the dialog proposes (the last drop had no folder to name
    # it after) with ours, without extension: the program adds ".pdf".
    press(environment, save_dialog, "End", "shift+Home", "BackSpace")
    run(environment, "xdotool", "type", "--delay", "20", target)
    press(environment, save_dialog, "Return")

    done = wait_for(lambda: [w for w in visible_windows(environment, "Quirewick", pid)
                             if w != main], 120, "the completion box")[0]
    time.sleep(0.5)
    screenshot(environment, done, os.path.join(screenshots, "completion-box.png"))
    press(environment, done, "Return")
    wait_for(lambda: done not in visible_windows(environment, "Quirewick", pid), 20,
             "the completion box to close")

    pdf = os.path.join(out, "book.pdf")
    if check(os.path.exists(pdf), "the PDF was written at " + pdf):
        check_pdf(pdf, sources[0], source_dir)

    click(environment, main, 147, 144)  # "設定..."
    settings = wait_for(lambda: visible_windows(environment, "Quirewick設定", pid), 30,
                        "the settings dialog")[0]
    time.sleep(0.5)
    screenshot(environment, settings, os.path.join(screenshots, "settings-dialog.png"))
    # Escape in the modal settings dialog cancels it alone; the program keeps running.
    press(environment, settings, "Escape")
    wait_for(lambda: not visible_windows(environment, "Quirewick設定", pid), 20,
             "the settings dialog to close")
    time.sleep(1)
    check(program.poll() is None and visible_windows(environment, "Quirewick", pid) == [main],
          "after the settings dialog the program still runs")

    # Again, chosen by hand: the paper's list opened with a click, its last item (Legal)
    # taken with End and Return, 右綴じ clicked, then OK; the close stores them.
    click(environment, main, 147, 144)  # "設定..."
    settings = wait_for(lambda: visible_windows(environment, "Quirewick設定", pid), 30,
                        "the settings dialog")[0]
    time.sleep(0.5)
    click(environment, settings, 79, 26, SETTINGS_UNITS)  # the paper's list
    time.sleep(0.5)
    press(environment, settings, "End", "Return")
    click(environment, settings, 19, 121, SETTINGS_UNITS)  # 右綴じ
    time.sleep(0.3)
    screenshot(environment, settings, os.path.join(screenshots, "settings-chosen.png"))
    click(environment, settings, 208, 147, SETTINGS_UNITS)  # OK
    wait_for(lambda: not visible_windows(environment, "Quirewick設定", pid), 20,
             "the settings dialog to close with OK")

    press(environment, main, "Escape")
    return program.wait(timeout=60)


def main():
    exe, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    source_dir = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.getcwd()
    screenshots = os.path.join(build, "screenshots")
    shutil.rmtree(screenshots, ignore_errors=True)
    environment = wine_environment(build)
    shutil.rmtree(os.path.join(out, "app"), ignore_errors=True)
    shutil.rmtree(os.path.join(out, "sources"), ignore_errors=True)
    if os.path.exists(os.path.join(out, "book.pdf")):
        os.remove(os.path.join(out, "book.pdf"))
    # A copy in a folder of its own, as it would be copied to a Windows machine.
    app = os.path.join(out, "app")
    os.makedirs(app)
    program_path = os.path.join(app, "Quirewick.exe")
    shutil.copy(exe, program_path)
    work_folder = os.path.join(temp_folder(environment), "Quirewick")
    if os.path.isdir(work_folder) and not os.listdir(work_folder):
        os.rmdir(work_folder)

    errors = open(os.path.join(out, "wine-stderr.txt"), "w")
    program = subprocess.Popen(["wine", program_path], cwd=app, env=environment,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors)
    try:
        wait_for(lambda: visible_windows(environment, "Quirewick", program.pid), 60,
                 "the main window")
        check(os.path.isdir(work_folder), "the working folder exists while running: " + work_folder)
        exit_code = drive(environment, out, screenshots, source_dir, program)
    except Exception as problem:  # report, then make sure the program is gone
        check(False, "%s: %s" % (type(problem).__name__, problem))
        screenshot(environment, "root", os.path.join(screenshots, "failure.png"))
        program.kill()
        exit_code = program.wait()
    log("exit code %s" % exit_code)
    check(exit_code == 0, "exit code 0, got %s" % exit_code)

    settings_path = os.path.join(app, "Quirewick.ini")
    if check(os.path.exists(settings_path), "the settings file beside the program"):
        check(settings_keys(settings_path) == SETTINGS_KEYS,
              "the keys in order: %s" % settings_keys(settings_path))
        chosen = settings_values(settings_path)
        check(chosen.get("paper") == "Legal" and chosen.get("r2l") == "ON",
              "the settings dialog's choices stored: paper %s, r2l %s"
              % (chosen.get("paper"), chosen.get("r2l")))
    check(not os.path.exists(work_folder), "the working folder is gone after the close")

    return finish("end to end")


if __name__ == "__main__":
    sys.exit(main())
