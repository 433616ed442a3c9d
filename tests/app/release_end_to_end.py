#!/usr/bin/python3
"""release_end_to_end.py RELEASE_ZIP_DIR BUILD_DIR

The release as a new user takes it: the zip that release_zip packed is unzipped into a
fresh folder, and the Quirewick.exe in it is started from there under Wine on the test
session's display. A photo is dropped on its list (X drag and drop, as a file manager
does it), "作成..." is pressed, a name is typed into the save dialog and the completion
box is confirmed; the PDF holds the photo byte for byte as its one page, and names the
zip's version as its producer. The about dialog is opened from the system menu with the
keys (Alt+Space, then Up and Enter on its last item) and closed with Enter; Escape ends
the program. The unzipped folder then holds the four files and the settings file,
nothing else. Screenshots go to BUILD_DIR/screenshots. Run by ctest in its own output
folder."""
import glob
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import end_to_end as e2e  # noqa: E402
import xdnd_drop  # noqa: E402

check, log, run = e2e.check, e2e.log, e2e.run
DIALOG_UNITS = e2e.DIALOG_UNITS
ABOUT_CAPTION = "Quirewickのバージョン情報"
RELEASE_FILES = ["LICENSE.txt", "Quirewick.exe", "THIRD-PARTY-NOTICES.txt", "使い方.txt"]


def unzip_fresh(archive_path, out):
    """The zip unzipped as Explorer's 'すべて展開' does it: a folder named after the
    zip, in a folder whose name has a space and Japanese in it."""
    parent = os.path.join(out, "ダウンロード フォルダー")
    shutil.rmtree(parent, ignore_errors=True)
    folder = os.path.join(parent, os.path.splitext(os.path.basename(archive_path))[0])
    os.makedirs(folder)
    with zipfile.ZipFile(archive_path) as archive:
        archive.extractall(folder)
    return folder


def make_photo(folder):
    """A 4:3 JPEG with colour all over it, as a camera's photo is."""
    os.makedirs(folder, exist_ok=True)
    photo = os.path.join(folder, "IMG_0001.JPG")
    subprocess.run(["convert", "-size", "640x480", "gradient:#d04020-#2040d0", "-quality", "90",
                    photo], check=True)
    return photo


def producer(pdf):
    info = subprocess.run(["pdfinfo", pdf], stdout=subprocess.PIPE, text=True).stdout
    found = re.search(r"^Producer:\s+(.*)$", info, re.M)
    return found.group(1).strip() if found else None


def open_about_from_system_menu(environment, main, pid, screenshots):
    """Alt+Space opens the window's system menu on its first item, Up goes round to its
    last item, Enter chooses it."""
    e2e.press(environment, main, "alt+space")
    time.sleep(0.5)
    e2e.screenshot(environment, "root", os.path.join(screenshots, "system-menu.png"))
    for key in ("Up", "Return"):
        run(environment, "xdotool", "key", "--clearmodifiers", key)
        time.sleep(0.5)
    about = e2e.wait_for(lambda: e2e.visible_windows(environment, ABOUT_CAPTION, pid), 20,
                         "the about dialog")[0]
    time.sleep(0.5)
    e2e.screenshot(environment, about, os.path.join(screenshots, "about-dialog.png"))
    # Enter presses OK, where the focus is.
    e2e.press_until(environment, about, "Return",
                    lambda: not e2e.visible_windows(environment, ABOUT_CAPTION, pid),
                    "the about dialog to close")


def drive(environment, out, screenshots, source_dir, program, version):
    photo = make_photo(os.path.join(out, "写真"))
    pid = program.pid
    main = e2e.settled_window(environment, "Quirewick", pid)
    left, top, width, height = e2e.geometry(environment, main)
    steps = xdnd_drop.drop_files(environment["DISPLAY"], main, left + width * 40 // DIALOG_UNITS,
                                 top + height * 60 // DIALOG_UNITS, [photo])
    log("drag and drop: %s" % steps)
    time.sleep(1)
    e2e.screenshot(environment, main, os.path.join(screenshots, "release-after-drop.png"))

    open_about_from_system_menu(environment, main, pid, screenshots)
    check(program.poll() is None, "the program runs on after the about dialog")

    before = set(e2e.visible_windows(environment, None, pid))
    e2e.click(environment, main, 147, 165)  # "作成..."
    save_dialog = e2e.wait_for(lambda: [w for w in e2e.visible_windows(environment, None, pid)
                                        if w not in before], 30, "the save dialog")[0]
    time.sleep(0.5)
    target = run(environment, "winepath", "-w", os.path.join(out, "album")).strip()
    e2e.press(environment, save_dialog, "End", "shift+Home", "BackSpace")
    run(environment, "xdotool", "type", "--delay", "20", target)
    e2e.press(environment, save_dialog, "Return")
    done = e2e.wait_for(lambda: [w for w in e2e.visible_windows(environment, "Quirewick", pid)
                                 if w != main], 120, "the completion box")[0]
    time.sleep(0.5)
    e2e.screenshot(environment, done, os.path.join(screenshots, "release-completion-box.png"))
    e2e.press_until(environment, done, "Return",
                    lambda: done not in e2e.visible_windows(environment, "Quirewick", pid),
                    "the completion box to close")

    pdf = os.path.join(out, "album.pdf")
    if check(os.path.exists(pdf), "the PDF was written at " + pdf):
        checker = os.path.join(source_dir, "tests", "common", "check_pdf.sh")
        result = subprocess.run(["bash", checker, pdf, "--pages", "1", "--images", "1",
                                 "--extract", "0", photo], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)
        check(result.returncode == 0, "one page, the photo byte for byte: " + result.stdout)
        check(producer(pdf) == "Quirewick " + version,
              "the PDF's producer names the zip's version: %s" % producer(pdf))

    e2e.press(environment, main, "Escape")
    return program.wait(timeout=60)


def main():
    release_dir, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    source_dir = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.getcwd()
    screenshots = os.path.join(build, "screenshots")
    environment = e2e.wine_environment(build)
    zips = glob.glob(os.path.join(release_dir, "packed", "Quirewick-*-win64.zip"))
    if not check(len(zips) == 1, "one release zip in %s/packed: %s" % (release_dir, zips)):
        return e2e.finish("release end to end")
    version = re.match(r"Quirewick-(.+)-win64\.zip$", os.path.basename(zips[0])).group(1)
    shutil.rmtree(os.path.join(out, "写真"), ignore_errors=True)
    if os.path.exists(os.path.join(out, "album.pdf")):
        os.remove(os.path.join(out, "album.pdf"))
    folder = unzip_fresh(zips[0], out)
    check(sorted(os.listdir(folder)) == RELEASE_FILES, "the zip holds the four files: %s"
          % sorted(os.listdir(folder)))

    errors = open(os.path.join(out, "wine-stderr.txt"), "w")
    program = subprocess.Popen(["wine", os.path.join(folder, "Quirewick.exe")], cwd=folder,
                               env=environment, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=errors)
    try:
        exit_code = drive(environment, out, screenshots, source_dir, program, version)
    except Exception as problem:  # report, then make sure the program is gone
        check(False, "%s: %s" % (type(problem).__name__, problem))
        e2e.screenshot(environment, "root", os.path.join(screenshots, "release-failure.png"))
        program.kill()
        exit_code = program.wait()
    check(exit_code == 0, "exit code 0, got %s" % exit_code)
    check(sorted(os.listdir(folder)) == sorted(RELEASE_FILES + ["Quirewick.ini"]),
          "the folder holds the release and the settings file, nothing else: %s"
          % sorted(os.listdir(folder)))
    return e2e.finish("release end to end")


if __name__ == "__main__":
    sys.exit(main())
