"""webp_inputs.py FOLDER: the WebP files that the WebP tests read, made on the host by
Debian's webp tools (cwebp, img2webp) from plasma pictures (scripts/make_plasma.py),
with the PNG sources they were made from, and broken copies: cut, lying about their
size, past the pixel budget."""
import os
import struct
import subprocess
import sys

folder = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
plasma = os.path.join(here, "..", "..", "scripts", "make_plasma.py")
os.makedirs(folder, exist_ok=True)
os.chdir(folder)


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def read(name):
    with open(name, "rb") as file:
        return bytearray(file.read())


def write(name, data):
    with open(name, "wb") as file:
        file.write(data)


def chunk(data, tag):
    """The offset of the first chunk of the RIFF with that tag."""
    offset = 12
    while offset + 8 <= len(data):
        size = struct.unpack_from("<I", data, offset + 4)[0]
        if data[offset:offset + 4] == tag:
            return offset
        offset += 8 + size + (size & 1)
    sys.exit(f"no {tag} chunk")


# Odd sides: a scaled decode must round them.
run("python3", plasma, "301", "203", "11", "photo.png")
# Transparent at the top to opaque at the bottom, over colours that the lossless
# encoder keeps exactly (-exact) even where nothing shows.
run("python3", plasma, "160", "120", "12", "alpha_colour.png")
run("convert", "alpha_colour.png", "(", "-size", "160x120", "gradient:black-white", ")",
    "-alpha", "off", "-compose", "CopyOpacity", "-composite", "PNG32:alpha.png")
run("python3", plasma, "96", "64", "13", "frame1.png")
run("python3", plasma, "96", "64", "14", "frame2.png")
# A photo large enough that the preview decodes it scaled.
run("python3", plasma, "1200", "900", "15", "large.png")
os.remove("alpha_colour.png")

run("cwebp", "-quiet", "-q", "90", "photo.png", "-o", "lossy.webp")
run("cwebp", "-quiet", "-lossless", "photo.png", "-o", "lossless.webp")
run("cwebp", "-quiet", "-lossless", "-exact", "alpha.png", "-o", "alpha_lossless.webp")
run("cwebp", "-quiet", "-q", "90", "alpha.png", "-o", "alpha_lossy.webp")
run("img2webp", "-lossless", "frame1.png", "frame2.png", "-o", "animated.webp")
run("cwebp", "-quiet", "-q", "85", "large.png", "-o", "large.webp")
# The PDF tests' half-transparent picture, for the preview's test.
run("cwebp", "-quiet", "-lossless", "-exact",
    os.path.join(here, "..", "pdf", "fixtures", "half_transparent.png"),
    "-o", "half_transparent.webp")
# Files nobody here wrote: libwebp's own samples, a lossy 128 x 128 and a lossless
# 2048 x 396 picture, from its source package, with dwebp's pictures of them.
samples = os.path.join(here, "..", "..", "external", "libwebp")
for sample, name in (("examples/test.webp", "sample_lossy"),
                     ("webp_js/test_webp_js.webp", "sample_lossless")):
    write(name + ".webp", read(os.path.join(samples, sample)))
    run("dwebp", "-quiet", name + ".webp", "-o", name + ".png")

# Cut in its data, its RIFF header still stating the whole length.
lossy = read("lossy.webp")
write("cut.webp", lossy[:len(lossy) // 2])
# Cut, with the RIFF and the chunk lengths made to agree with the cut: only the
# picture's data end early.
lossless = read("lossless.webp")
cut = lossless[:len(lossless) // 2]
struct.pack_into("<I", cut, 4, len(cut) - 8)
struct.pack_into("<I", cut, chunk(cut, b"VP8L") + 4, len(cut) - chunk(cut, b"VP8L") - 8)
write("cut_patched.webp", cut)
# An extended header whose canvas is wider than the picture it holds.
lying = read("alpha_lossy.webp")
vp8x = chunk(lying, b"VP8X")
width = int.from_bytes(lying[vp8x + 12:vp8x + 15], "little") + 1
lying[vp8x + 12:vp8x + 15] = (width + 10 - 1).to_bytes(3, "little")
write("lying_canvas.webp", lying)
# A lossy frame header stating 16383 x 16383 (268 megapixels) over a small picture's
# data, and an animation stating a canvas as large: both past the pixel budget.
huge = read("lossy.webp")
frame = chunk(huge, b"VP8 ") + 8
struct.pack_into("<HH", huge, frame + 6, 16383, 16383)
write("huge_frame.webp", huge)
huge = read("animated.webp")
vp8x = chunk(huge, b"VP8X")
huge[vp8x + 12:vp8x + 18] = (16382).to_bytes(3, "little") + (16382).to_bytes(3, "little")
write("huge_canvas.webp", huge)
# The lossless picture's data overwritten after its header: not a picture any more.
scrambled = read("lossless.webp")
start = chunk(scrambled, b"VP8L") + 8 + 5
for index in range(start, len(scrambled)):
    scrambled[index] = (index * 151 + 7) & 0xFF
write("scrambled.webp", scrambled)
