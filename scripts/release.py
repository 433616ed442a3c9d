#!/usr/bin/python3
"""release.py texts|zip: the release's texts and its zip.

texts OUT_DIR VERSION GUIDE LICENCE LIBJPEG_TURBO LIBWEBP ZLIB_HEADER MINGW_COPYRIGHT
    Writes the three texts of the release into OUT_DIR: the guide, the licence, and the
    third-party notices put together from the licence files of what the exe links (the
    unpacked libjpeg-turbo and libwebp sources, the zlib header the build compiles with,
    the mingw-w64 runtime's Debian copyright file). Each is UTF-8 with a byte-order mark
    and CRLF line ends, so Notepad shows it right; the exe carries the licence and the
    notices as they are here.

zip WIN_BUILD OUT_DIR
    Writes OUT_DIR/Quirewick-<version>-win64.zip from a Windows build folder: the exe
    and the three texts, in a fixed order with fixed times (the source's last commit,
    else SOURCE_DATE_EPOCH, else 1 January 1980), so the same build gives the same
    bytes. Prints the zip's path."""
import os
import re
import subprocess
import sys
import time
import zipfile

GUIDE_NAME = "使い方.txt"
LICENCE_NAME = "LICENSE.txt"
NOTICES_NAME = "THIRD-PARTY-NOTICES.txt"
ZIP_ORDER = ["Quirewick.exe", GUIDE_NAME, LICENCE_NAME, NOTICES_NAME]
RULE = "=" * 78
THIN_RULE = "-" * 78


def read_text(path):
    with open(path, encoding="utf-8") as text_file:
        return text_file.read().lstrip("\ufeff").replace("\r\n", "\n")


def windows_text(text):
    """UTF-8 with a byte-order mark, CRLF line ends, one line end at the end."""
    lines = text.replace("\r\n", "\n").rstrip("\n").split("\n")
    return b"\xef\xbb\xbf" + "\r\n".join(lines).encode("utf-8") + b"\r\n"


def debian_version(source):
    """The version on the first line of an unpacked source's debian/changelog."""
    with open(os.path.join(source, "debian", "changelog"), encoding="utf-8") as changelog:
        found = re.match(r"\S+ \(([^)]+)\)", changelog.readline())
    if not found:
        raise SystemExit("no version in %s/debian/changelog" % source)
    return found.group(1)


def leading_comment(path, marker):
    """The comment block at the top of a source file whose comment lines start with
    marker, without the markers."""
    lines = []
    with open(path, encoding="utf-8") as source:
        for line in source:
            if not line.startswith(marker):
                break
            body = line[len(marker):].rstrip("\n")
            lines.append(body[1:] if body.startswith(" ") else body)
    if not lines:
        raise SystemExit("no comment at the top of " + path)
    return "\n".join(lines).strip("\n")


def c_header_notice(path):
    """The first /* ... */ comment of a C header."""
    with open(path, encoding="utf-8") as header:
        found = re.search(r"/\*(.*?)\*/", header.read(), re.S)
    if not found:
        raise SystemExit("no comment in " + path)
    return "\n".join(line.rstrip() for line in found.group(1).split("\n")).strip("\n")


def ijg_acknowledgement(readme):
    """The sentence README.ijg asks a program's documentation to carry."""
    found = re.search(r'"(this software is based in part on the work of\s+the Independent JPEG Group)"',
                      read_text(readme))
    if not found:
        raise SystemExit("no acknowledgement in " + readme)
    sentence = " ".join(found.group(1).split())
    return sentence[0].upper() + sentence[1:] + "."


def zlib_version(header):
    found = re.search(r'#define ZLIB_VERSION "([^"]+)"', read_text(header))
    if not found:
        raise SystemExit("no ZLIB_VERSION in " + header)
    return found.group(1)


def section(title, body):
    return "%s\n%s\n%s\n\n%s\n" % (RULE, title, RULE, body.strip("\n"))


def part(title, body):
    return "%s\n%s\n%s\n\n%s\n" % (THIN_RULE, title, THIN_RULE, body.strip("\n"))


def notices(version, jpeg, webp, zlib_header, mingw_copyright):
    jpeg_version = debian_version(jpeg)
    webp_version = debian_version(webp)
    zlib = zlib_version(zlib_header)
    simd = os.path.join(jpeg, "simd", "nasm", "jsimdext.inc")
    head = "\n".join([
        "Quirewick %s: third-party software in Quirewick.exe" % version,
        "Quirewick %s に組み込まれているソフトウェアのライセンス" % version,
        "",
        ijg_acknowledgement(os.path.join(jpeg, "README.ijg")),
        "",
        "Quirewick.exe is linked statically with:",
        "  1. libjpeg-turbo %s (Debian's source package): the IJG License, the Modified"
        % jpeg_version,
        "     (3-clause) BSD License and the zlib License",
        "  2. zlib %s: the zlib License" % zlib,
        "  3. libwebp %s (Debian's source package): its BSD-style License and the" % webp_version,
        "     Additional IP Rights Grant (Patents)",
        "  4. the mingw-w64 runtime (start-up code, C runtime extensions, winpthreads):",
        "     the licences in Debian's copyright file of mingw-w64",
        "",
    ])
    parts = [
        head,
        section("1. libjpeg-turbo %s" % jpeg_version,
                part("LICENSE.md", read_text(os.path.join(jpeg, "LICENSE.md"))) + "\n" +
                part("README.ijg (the IJG License)", read_text(os.path.join(jpeg, "README.ijg"))) +
                "\n" +
                part("simd/nasm/jsimdext.inc (the zlib License of the SIMD extensions)",
                     leading_comment(simd, ";"))),
        section("2. zlib %s (zlib.h)" % zlib, c_header_notice(zlib_header)),
        section("3. libwebp %s" % webp_version,
                part("COPYING", read_text(os.path.join(webp, "COPYING"))) + "\n" +
                part("PATENTS", read_text(os.path.join(webp, "PATENTS")))),
        section("4. mingw-w64 runtime (Debian's copyright file)", read_text(mingw_copyright)),
    ]
    return "\n".join(parts)


def write_texts(out, version, guide, licence, jpeg, webp, zlib_header, mingw_copyright):
    os.makedirs(out, exist_ok=True)
    texts = {
        GUIDE_NAME: read_text(guide),
        LICENCE_NAME: read_text(licence),
        NOTICES_NAME: notices(version, jpeg, webp, zlib_header, mingw_copyright),
    }
    for name, text in texts.items():
        # Written whole under another name first: a reader never sees half a file.
        path = os.path.join(out, name)
        with open(path + ".new", "wb") as text_file:
            text_file.write(windows_text(text))
        os.replace(path + ".new", path)


def cache_value(build, key):
    """A value the build's CMake cache holds."""
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith(key + ":"):
                return line.split("=", 1)[1].strip()
    raise SystemExit("no %s in %s/CMakeCache.txt" % (key, build))


def release_time(source):
    """The zip's file times: the source's last commit, where there is one."""
    commit = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    seconds = commit.stdout.strip() if commit.returncode == 0 else ""
    seconds = seconds or os.environ.get("SOURCE_DATE_EPOCH", "")
    # A zip time counts from 1980 in two-second steps.
    stamp = time.gmtime(max(int(seconds), 315532800) if seconds else 315532800)
    return stamp[:5] + (stamp[5] // 2 * 2,)


def write_zip(build, out):
    version = cache_value(build, "CMAKE_PROJECT_VERSION")
    files = {
        "Quirewick.exe": os.path.join(build, "Quirewick.exe"),
        GUIDE_NAME: os.path.join(build, "generated", "texts", GUIDE_NAME),
        LICENCE_NAME: os.path.join(build, "generated", "texts", LICENCE_NAME),
        NOTICES_NAME: os.path.join(build, "generated", "texts", NOTICES_NAME),
    }
    stamp = release_time(cache_value(build, "CMAKE_HOME_DIRECTORY"))
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, "Quirewick-%s-win64.zip" % version)
    with zipfile.ZipFile(path + ".new", "w") as archive:
        for name in ZIP_ORDER:
            entry = zipfile.ZipInfo(name, date_time=stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            # Made on Unix, as Info-ZIP's unzip takes a UTF-8 name (flagged by zipfile)
            # from a FAT entry for an OEM one; Windows reads either.
            entry.create_system = 3
            entry.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
            with open(files[name], "rb") as source:
                archive.writestr(entry, source.read(), compresslevel=9)
    os.replace(path + ".new", path)
    print(path)


def main():
    if len(sys.argv) == 10 and sys.argv[1] == "texts":
        write_texts(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "zip":
        write_zip(sys.argv[2], sys.argv[3])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
