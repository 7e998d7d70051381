#!/bin/sh
# Writes the picture fixtures of the Pixwell tests: the 7 x 5 reference pictures, their
# BMP and DDS variants (ImageMagick's where it writes them, hand-built where it does not)
# and the broken files in ../broken. The files are committed; run this only to change
# them. Needs python3 and ImageMagick. Seven texels wide, so every BMP row has padding.
set -eu
cd "$(dirname "$0")"
IM=/usr/bin/convert   # ImageMagick itself, by full path

python3 - <<'PY'
import struct

# The reference grid, top row first; the tests hold the same grid.
GRID = ["RGBKKKW", "GBCMYWK", "KKKKRGB", "CMYWKRG", "WKKKKCM"]
MONO = ["1001101", "0110001", "1111000", "0101010", "0011101"]  # 1 = black
COLOUR = {'K': (0, 0, 0), 'W': (255, 255, 255), 'R': (255, 0, 0), 'G': (0, 255, 0),
          'B': (0, 0, 255), 'C': (0, 255, 255), 'M': (255, 0, 255), 'Y': (255, 255, 0)}
ORDER = "KWRGBCMY"  # palette of the hand-built indexed files: black is index 0
W, H = 7, 5

def alpha(x, y):
    return (0xFF, 0x88, 0x00)[(x + y) % 3]

def pam(name, with_alpha):
    data = bytearray()
    for y, row in enumerate(GRID):
        for x, c in enumerate(row):
            data += bytes(COLOUR[c]) + (bytes([alpha(x, y)]) if with_alpha else b"")
    tupl = "RGB_ALPHA" if with_alpha else "RGB"
    head = f"P7\nWIDTH {W}\nHEIGHT {H}\nDEPTH {4 if with_alpha else 3}\nMAXVAL 255\nTUPLTYPE {tupl}\nENDHDR\n"
    open(name, "wb").write(head.encode() + data)

pam("ref.pam", False)
pam("ref_alpha.pam", True)
open("mono.pbm", "w").write("P1\n7 5\n" + "\n".join(" ".join(r) for r in MONO) + "\n")

def pad4(row):
    return row + b"\0" * (-len(row) % 4)

def pixel_rows(encode, topdown=False):
    rows = [pad4(encode(y)) for y in range(H)]
    return b"".join(rows if topdown else rows[::-1])

def indexed(bits):
    def encode(y):
        out, acc, n = bytearray(), 0, 0
        for c in GRID[y]:
            acc = (acc << bits) | ORDER.index(c)
            n += bits
            if n == 8:
                out.append(acc); acc = n = 0
        if n:
            out.append(acc << (8 - n))
        return bytes(out)
    return encode

def direct(pack):
    def encode(y):
        return b"".join(pack(*COLOUR[c], alpha(x, y)) for x, c in enumerate(GRID[y]))
    return encode

def palette(entry=4):
    return b"".join(bytes(COLOUR[c][::-1]) + b"\0" * (entry - 3) for c in ORDER)

def bmp(name, header, bits, compression, data, pal=b"", masks=(), masks_after=b"",
        height=H, colours=0, offbits=None):
    if header == 12:
        info = struct.pack("<IHHHH", 12, W, height, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", header, W, height, 1, bits, compression,
                           len(data), 2835, 2835, colours, 0)
        info += b"".join(struct.pack("<I", m) for m in masks)
        if header >= 108:
            info += b"BGRs"  # colour space sRGB
        info += b"\0" * (header - len(info))
    body = info + masks_after + pal
    off = 14 + len(body) if offbits is None else offbits
    open(name, "wb").write(struct.pack("<2sIHHI", b"BM", 14 + len(body) + len(data), 0, 0, off)
                           + body + data)

bgr = lambda r, g, b, a: bytes([b, g, r])
bgrx = lambda r, g, b, a: bytes([b, g, r, 0x5A])      # the fourth byte is not alpha
bgra = lambda r, g, b, a: bytes([b, g, r, a])
rgba = lambda r, g, b, a: bytes([r, g, b, a])
r565 = lambda r, g, b, a: struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
x555 = lambda r, g, b, a: struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | b >> 3)

bmp("hand_topdown_24.bmp", 40, 24, 0, pixel_rows(direct(bgr), True), height=-H)
bmp("hand_v4_24.bmp", 108, 24, 0, pixel_rows(direct(bgr)))
bmp("hand_rgb_32.bmp", 40, 32, 0, pixel_rows(direct(bgrx)))
bmp("hand_rgb_555.bmp", 40, 16, 0, pixel_rows(direct(x555)))
bmp("hand_bitfields_565.bmp", 40, 16, 3, pixel_rows(direct(r565)),
    masks_after=struct.pack("<3I", 0xF800, 0x07E0, 0x001F))
bmp("hand_bitfields_32_rgbx.bmp", 40, 32, 3, pixel_rows(direct(rgba)),
    masks_after=struct.pack("<3I", 0x000000FF, 0x0000FF00, 0x00FF0000))
bmp("hand_v2_565.bmp", 52, 16, 3, pixel_rows(direct(r565)), masks=(0xF800, 0x07E0, 0x001F))
bmp("hand_v3_argb.bmp", 56, 32, 3, pixel_rows(direct(bgra)),
    masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000))
bmp("hand_alphabitfields.bmp", 40, 32, 6, pixel_rows(direct(bgra)),
    masks_after=struct.pack("<4I", 0xFF0000, 0xFF00, 0xFF, 0xFF000000))
bmp("hand_pal8_short.bmp", 40, 8, 0, pixel_rows(indexed(8)), pal=palette(), colours=8)
bmp("hand_pal8_topdown.bmp", 40, 8, 0, pixel_rows(indexed(8), True), pal=palette(),
    colours=8, height=-H)
bmp("hand_core_pal8.bmp", 12, 8, 0, pixel_rows(indexed(8)),
    pal=palette(3) + b"\0" * 3 * 248)

def idx(c):
    return ORDER.index(c)

def nib(a, b):
    return idx(a) << 4 | idx(b)

# Rows bottom-up. Black texels are skipped with deltas and end-of-line escapes: the
# reader leaves them at index 0, which is black.
RLE8 = bytes([
    1, idx('W'), 0, 2, 4, 0, 1, idx('C'), 1, idx('M'), 0, 0,            # WKKKKCM
    0, 7, *[idx(c) for c in "CMYWKRG"], 0, 0, 0,                       # absolute, padded
    0, 2, 4, 0, 1, idx('R'), 1, idx('G'), 1, idx('B'), 0, 0,            # KKKKRGB
    1, idx('G'), 1, idx('B'), 1, idx('C'), 1, idx('M'), 1, idx('Y'), 1, idx('W'), 0, 0,
    0, 3, idx('R'), idx('G'), idx('B'), 0, 0, 2, 3, 0, 1, idx('W'),      # RGBKKKW
    0, 1])
bmp("hand_rle8.bmp", 40, 8, 1, RLE8, pal=palette(), colours=8)
RLE4 = bytes([
    0, 5, nib('W', 'K'), nib('K', 'K'), idx('K') << 4, 0, 2, nib('C', 'M'), 0, 0,
    0, 7, nib('C', 'M'), nib('Y', 'W'), nib('K', 'R'), idx('G') << 4, 0, 0,
    0, 2, 4, 0, 0, 3, nib('R', 'G'), idx('B') << 4, 0, 0,
    2, nib('G', 'B'), 2, nib('C', 'M'), 2, nib('Y', 'W'), 0, 0,
    0, 3, nib('R', 'G'), idx('B') << 4, 0, 2, 3, 0, 1, nib('W', 'W'),
    0, 1])
bmp("hand_rle4.bmp", 40, 4, 2, RLE4, pal=palette(), colours=8)

# ---- DDS ----
def dds_header(w, h, flags, mips, pf, caps=0x1000, caps2=0, pitch=0, depth=0):
    head = struct.pack("<7I", 124, flags, h, w, pitch, depth, mips) + b"\0" * 44 + pf
    head += struct.pack("<5I", caps, caps2, 0, 0, 0)
    assert len(head) == 124
    return b"DDS " + head

def pf_rgb(bits, r, g, b, a, flags=0x40):
    return struct.pack("<8I", 32, flags | (1 if a else 0), 0, bits, r, g, b, a)

def pf_fourcc(code):
    return struct.pack("<2I4s5I", 32, 4, code, 0, 0, 0, 0, 0)

def grid_pixels(pack):
    return b"".join(direct(pack)(y) for y in range(H))

BASE = 0x1007 | 0x20000  # caps, height, width, pixel format, mip count
def dds(name, pf, data, mips=1, flags=BASE, **kw):
    open(name, "wb").write(dds_header(W, H, flags, mips, pf, **kw) + data)

dds("hand_abgr.dds", pf_rgb(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000), grid_pixels(rgba))
dds("hand_xrgb.dds", pf_rgb(32, 0xFF0000, 0xFF00, 0xFF, 0), grid_pixels(bgrx))
dds("hand_r5g6b5.dds", pf_rgb(16, 0xF800, 0x07E0, 0x001F, 0), grid_pixels(r565))
# A mip count without its flag: one level, and the bytes after it are ignored.
dds("hand_mipcount_without_flag.dds", pf_rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
    grid_pixels(bgra) + b"\xAB" * 64, mips=3, flags=0x1007)
dx10 = lambda dxgi: struct.pack("<5I", dxgi, 3, 0, 1, 0)
dds("hand_dx10_bgra.dds", pf_fourcc(b"DX10"), dx10(87) + grid_pixels(bgra))
PY

# ImageMagick's own files.
$IM ref.pam -define png:exclude-chunks=date,time ref.png
$IM ref_alpha.pam -define png:exclude-chunks=date,time ref_alpha.png
# ImageMagick writes TGA rows in memory order and only flags the origin: flip first for
# a bottom-up file.
$IM ref.pam -flip -orient BottomLeft ref.tga
$IM ref_alpha.pam -orient TopLeft ref_alpha.tga
$IM ref.pam -quality 100 ref.jpg
$IM ref.png -type TrueColor BMP3:im_bmp3_24.bmp
$IM ref.png -type TrueColor BMP2:im_core_24.bmp
$IM ref.png -type TrueColor BMP:im_v5_24.bmp
$IM ref.png -type Palette BMP3:im_bmp3_pal4.bmp
$IM ref.png -type Palette BMP2:im_core_pal4.bmp
$IM ref.png -type Palette -compress RLE BMP3:im_rle8.bmp
$IM ref.png -type TrueColor -define bmp:subtype=RGB565 BMP:im_v5_565.bmp
$IM ref.png -type TrueColor -define bmp:subtype=RGB555 BMP:im_v5_555.bmp
$IM ref_alpha.png BMP:im_v5_argb.bmp
$IM ref_alpha.png -define bmp:subtype=ARGB4444 BMP:im_v5_argb4444.bmp
$IM ref_alpha.png -define bmp3:alpha=true BMP3:im_bmp3_32.bmp
$IM mono.pbm -type Palette BMP3:im_bmp3_mono.bmp
$IM mono.pbm -type Palette BMP2:im_core_mono.bmp
$IM ref.png -define dds:compression=dxt1 im_dxt1.dds
$IM ref_alpha.png -resize '8x8!' -define dds:compression=dxt5 im_dxt5_mips.dds
$IM ref.png -define dds:compression=none im_rgb24.dds
$IM ref_alpha.png -define dds:compression=none im_argb.dds
rm -f ref.pam ref_alpha.pam

# The same BC1 blocks behind a DX10 header.
python3 - <<'PY'
import struct
d = open("im_dxt1.dds", "rb").read()
head = bytearray(d[:128])
head[84:88] = b"DX10"
open("hand_dx10_bc1.dds", "wb").write(bytes(head) + struct.pack("<5I", 72, 3, 0, 1, 0) + d[128:])
PY

# Broken files, named by the error they must give.
python3 - <<'PY'
import os, struct
B = "../broken/"
for f in os.listdir(B):
    os.remove(B + f)

def put(name, data):
    open(B + name, "wb").write(data)

def patch(data, offset, fmt, *values):
    data = bytearray(data)
    struct.pack_into(fmt, data, offset, *values)
    return bytes(data)

bmp24 = open("im_bmp3_24.bmp", "rb").read()
pal8 = open("hand_pal8_short.bmp", "rb").read()
rle8 = open("hand_rle8.bmp", "rb").read()
core = open("im_core_24.bmp", "rb").read()
v3 = open("hand_v3_argb.bmp", "rb").read()
rle8_data = 14 + 40 + 32

put("invalid-bmp-truncated-file-header.bmp", bmp24[:10])
put("invalid-bmp-truncated-info-header.bmp", bmp24[:40])
put("invalid-bmp-truncated-core-header.bmp", core[:20])
put("invalid-bmp-truncated-rows.bmp", bmp24[:-10])
put("invalid-bmp-zero-width.bmp", patch(bmp24, 18, "<i", 0))
put("invalid-bmp-zero-height.bmp", patch(bmp24, 22, "<i", 0))
put("invalid-bmp-negative-width.bmp", patch(bmp24, 18, "<i", -7))
put("toolarge-bmp-width.bmp", patch(bmp24, 18, "<i", 16385))
put("toolarge-bmp-topdown-height.bmp", patch(bmp24, 22, "<i", -0x7FFFFFFF))
put("invalid-bmp-huge-sides-short-file.bmp", patch(patch(bmp24, 18, "<i", 16384), 22, "<i", 16384))
put("invalid-bmp-offset-past-end.bmp", patch(bmp24, 10, "<I", 0xFFFFFFF0))
put("invalid-bmp-offset-in-header.bmp", patch(bmp24, 10, "<I", 20))
put("invalid-bmp-header-size.bmp", patch(bmp24, 14, "<I", 41))
put("invalid-bmp-header-size-huge.bmp", patch(bmp24, 14, "<I", 0xFFFFFFFF))
put("invalid-bmp-bit-count.bmp", patch(bmp24, 28, "<H", 7))
put("invalid-bmp-rle8-with-4-bits.bmp", patch(rle8, 28, "<H", 4))
put("invalid-bmp-bitfield-mask-gap.bmp", patch(v3, 54, "<I", 0x00F0F000))
put("invalid-bmp-bitfield-mask-past-pixel.bmp",
    patch(open("hand_v2_565.bmp", "rb").read(), 54, "<I", 0x1F0000))
put("invalid-bmp-bitfield-masks-zero.bmp", patch(v3, 54, "<3I", 0, 0, 0))
put("invalid-bmp-palette-past-end.bmp", patch(pal8, 46, "<I", 0x10000000)[:14 + 40 + 16])
put("invalid-bmp-palette-past-end-no-offset.bmp", patch(patch(pal8, 10, "<I", 0), 46, "<I", 256))
put("invalid-bmp-rle8-rows-past-top.bmp", rle8[:-2] + bytes([0, 0] * 5 + [1, 1]))
put("invalid-bmp-rle8-delta-off-picture.bmp", patch(rle8, rle8_data + 4, "<BB", 250, 0))
put("notsupported-bmp-jpeg-compression.bmp", patch(bmp24, 30, "<I", 4))
put("notsupported-bmp-cmyk-compression.bmp", patch(bmp24, 30, "<I", 11))
put("notsupported-bmp-os2-v2-header.bmp", patch(bmp24, 14, "<I", 64))
put("notsupported-bmp-2-bits.bmp", patch(pal8, 28, "<H", 2))

dxt1 = open("im_dxt1.dds", "rb").read()
mips = open("im_dxt5_mips.dds", "rb").read()
argb = open("im_argb.dds", "rb").read()
bgra10 = open("hand_dx10_bgra.dds", "rb").read()
put("invalid-dds-magic-only.dds", b"DDS ")
put("invalid-dds-truncated-header.dds", dxt1[:100])
put("invalid-dds-header-size.dds", patch(dxt1, 4, "<I", 100))
put("invalid-dds-pixel-format-size.dds", patch(dxt1, 76, "<I", 0))
put("invalid-dds-zero-width.dds", patch(dxt1, 16, "<I", 0))
put("invalid-dds-zero-height.dds", patch(dxt1, 12, "<I", 0))
put("toolarge-dds-width.dds", patch(dxt1, 16, "<I", 0x80000000))
put("invalid-dds-truncated-level.dds", dxt1[:-1])
put("invalid-dds-truncated-mips.dds", mips[:-16])
put("invalid-dds-huge-sides-short-file.dds", patch(patch(argb, 16, "<I", 16384), 12, "<I", 16384))
put("invalid-dds-too-many-mips.dds", patch(mips, 28, "<I", 20))
put("invalid-dds-colour-mask-gap.dds", patch(argb, 92, "<I", 0x00FF00F0))
put("invalid-dds-no-colour-masks.dds", patch(argb, 92, "<3I", 0, 0, 0))
put("invalid-dds-dx10-truncated.dds", bgra10[:140])
put("invalid-dds-dx10-array-zero.dds", patch(bgra10, 140, "<I", 0))
put("notsupported-dds-cubemap.dds", patch(dxt1, 112, "<I", 0xFE00))
put("notsupported-dds-volume.dds", patch(patch(dxt1, 112, "<I", 0x200000), 24, "<I", 2))
put("notsupported-dds-fourcc-ati2.dds", patch(dxt1, 84, "<4s", b"ATI2"))
put("notsupported-dds-luminance.dds", patch(argb, 80, "<I", 0x20000))
put("notsupported-dds-8-bits.dds", patch(argb, 88, "<I", 8))
put("notsupported-dds-dx10-bc7.dds", patch(bgra10, 128, "<I", 98))
put("notsupported-dds-dx10-array.dds", patch(bgra10, 140, "<I", 6))
put("notsupported-dds-dx10-cube.dds", patch(bgra10, 136, "<I", 4))
put("notsupported-dds-dx10-texture3d.dds", patch(bgra10, 132, "<I", 4))

png = open("ref.png", "rb").read()
put("invalid-png-truncated.png", png[:60])
put("toolarge-png-width.png", patch(png, 16, ">I", 20000))
tga = open("ref.tga", "rb").read()
put("invalid-tga-truncated.tga", tga[:-3])
put("invalid-tga-huge-sides-short-file.tga", patch(tga, 12, "<HH", 4000, 4000))
put("notsupported-unknown-kind.gif", b"GIF89a" + b"\0" * 40)
PY

# Check the hand-built files against the reference with ImageMagick's own reader. It
# cannot read BI_ALPHABITFIELDS or DX10 headers, takes the fourth byte of plain 32-bit
# pixels as alpha, reads four masks out of a 52-byte header and ignores the masks of
# A8B8G8R8 DDS files, so those files show differences of its making.
for f in hand_*.bmp hand_*.dds; do
  case $f in *mipcount_without_flag*) continue ;; esac
  ref=ref.png
  case $f in *argb*|*alpha*|*bgra*|*abgr*) ref=ref_alpha.png ;; esac
  diff=$(/usr/bin/compare -metric AE "$f" "$ref" null: 2>&1 || true)
  echo "$f: $diff differing texels"
done
