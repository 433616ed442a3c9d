#!/usr/bin/python3
"""release_zip.py WIN_BUILD VERSION LIBJPEG_TURBO LIBWEBP ZLIB_HEADER MINGW_COPYRIGHT

The release zip made twice: packed from this Windows build (the one every other test
runs), and by scripts/release.sh itself in a fresh build folder, built from nothing
there; the two must be the same bytes. Then the zip as a person's unzip reads it: its
four entries in order with one time (the last commit's), the exe and the texts this
build made, and the notices holding each licence whole, compared with the licence files
themselves. The packed zip stays in packed/ for the test that unzips and runs it. Run by
ctest in its own output folder."""
import os
import shutil
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from end_to_end import check, finish  # noqa: E402

ORDER = ["Quirewick.exe", "使い方.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"]


def text_of(data):
    """Bytes of a release text as the sources write them: no byte-order mark, LF."""
    return data.decode("utf-8").lstrip("\ufeff").replace("\r\n", "\n")


def read(path):
    with open(path, "rb") as source:
        return source.read()


def words(text):
    return " ".join(text.split())


def comment_block(path, marker):
    """The leading lines of path that start with marker, markers removed."""
    lines = []
    for line in read(path).decode("utf-8").split("\n"):
        if not line.startswith(marker):
            break
        lines.append(line[len(marker):])
    return "\n".join(lines)


def zlib_notice(header):
    """zlib.h's notice: from its copyright line to the authors' addresses."""
    text = read(header).decode("utf-8")
    start = text.index("Copyright (C)")
    return text[start:text.index("madler@alumni.caltech.edu") + len("madler@alumni.caltech.edu")]


def check_notices(notices, jpeg, webp, zlib_header, mingw_copyright):
    whole = {
        "libjpeg-turbo's LICENSE.md": os.path.join(jpeg, "LICENSE.md"),
        "libjpeg-turbo's README.ijg (the IJG License)": os.path.join(jpeg, "README.ijg"),
        "libwebp's COPYING": os.path.join(webp, "COPYING"),
        "libwebp's PATENTS": os.path.join(webp, "PATENTS"),
        "the mingw-w64 runtime's copyright file": mingw_copyright,
    }
    for what, path in whole.items():
        check(text_of(read(path)).strip("\n") in notices, "the notices hold %s whole" % what)
    simd = comment_block(os.path.join(jpeg, "simd", "nasm", "jsimdext.inc"), ";")
    check("provided 'as-is'" in simd and words(simd) in words(notices),
          "the notices hold the zlib License of libjpeg-turbo's SIMD code")
    check(words(zlib_notice(zlib_header)) in words(notices), "the notices hold zlib's licence")
    check("This software is based in part on the work of the Independent JPEG Group.\n" in notices,
          "the notices carry the IJG's acknowledgement on a line of its own")


def commit_time(source):
    seconds = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                             stdout=subprocess.PIPE, text=True).stdout.strip()
    stamp = time.gmtime(int(seconds))
    return stamp[:5] + (stamp[5] // 2 * 2,)


def check_entries(archive, build, source):
    entries = archive.infolist()
    check([entry.filename for entry in entries] == ORDER,
          "the entries in order: %s" % [entry.filename for entry in entries])
    check(archive.testzip() is None, "every entry's checksum holds")
    check({entry.date_time for entry in entries} == {commit_time(source)},
          "every entry dated at the last commit: %s" % {entry.date_time for entry in entries})
    guide = archive.getinfo("使い方.txt")
    check(guide.flag_bits & 0x800, "the guide's name is flagged as UTF-8")
    check(all(entry.compress_type == zipfile.ZIP_DEFLATED for entry in entries), "deflated")
    texts = os.path.join(build, "generated", "texts")
    made = {"Quirewick.exe": os.path.join(build, "Quirewick.exe")}
    made.update({name: os.path.join(texts, name) for name in ORDER[1:]})
    for name, path in made.items():
        check(archive.read(name) == read(path), "%s is the one this build made" % name)
    check(text_of(archive.read("使い方.txt")) == text_of(read(os.path.join(source, "docs", "使い方.txt"))),
          "the guide is docs/使い方.txt")
    check(text_of(archive.read("LICENSE.txt")) == text_of(read(os.path.join(source, "LICENSE"))),
          "LICENSE.txt is the repository's LICENSE")


def main():
    build, version = os.path.abspath(sys.argv[1]), sys.argv[2]
    jpeg, webp, zlib_header, mingw_copyright = (os.path.abspath(arg) for arg in sys.argv[3:7])
    source = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.getcwd()
    for folder in ("packed", "fresh"):
        shutil.rmtree(os.path.join(out, folder), ignore_errors=True)

    packed = subprocess.run([sys.executable, os.path.join(source, "scripts", "release.py"), "zip",
                             build, os.path.join(out, "packed")],
                            stdout=subprocess.PIPE, text=True, check=True).stdout.strip()
    print("packed from this build: " + packed, flush=True)
    check(os.path.basename(packed) == "Quirewick-%s-win64.zip" % version,
          "the zip is named after the project's version %s" % version)
    # A build from nothing, as a person runs the script; its output is kept beside.
    environment = dict(os.environ, QUIREWICK_BUILD=os.path.join(out, "fresh"))
    with open(os.path.join(out, "release-sh.log"), "w") as log:
        status = subprocess.run(["bash", os.path.join(source, "scripts", "release.sh")],
                                env=environment, stdout=log, stderr=subprocess.STDOUT).returncode
    fresh = os.path.join(out, "fresh", "release", os.path.basename(packed))
    if check(status == 0 and os.path.exists(fresh),
             "release.sh wrote %s (exit %d; see release-sh.log)" % (fresh, status)):
        check(read(fresh) == read(packed), "the fresh build's zip is the same bytes as this build's")
        shutil.rmtree(os.path.join(out, "fresh"), ignore_errors=True)

    with zipfile.ZipFile(packed) as archive:
        check_entries(archive, build, source)
        check_notices(text_of(archive.read("THIRD-PARTY-NOTICES.txt")), jpeg, webp, zlib_header,
                      mingw_copyright)
    return finish("release zip")


if __name__ == "__main__":
    sys.exit(main())
