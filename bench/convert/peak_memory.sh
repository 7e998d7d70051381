#!/bin/sh
# Peak resident memory of `karvel-cli convert` on a large picture, beside the picture's
# level-0 A8R8G8B8 size. A conversion should stay within three times that plus a little.
# Usage: bench/convert/peak_memory.sh [KARVEL_CLI] [SIDE]   (needs /usr/bin/time, python3)
set -eu
CLI=${1:-build/karvel-cli}
SIDE=${2:-4096}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A 24-bit BMP with structure (no flat areas for the encoder to skip).
python3 - "$WORK/big.bmp" "$SIDE" <<'PY'
import struct, sys
path, side = sys.argv[1], int(sys.argv[2])
stride = (side * 3 + 3) // 4 * 4
with open(path, "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 54 + stride * side, 0, 0, 54))
    f.write(struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, stride * side, 2835, 2835, 0, 0))
    pad = bytes(stride - 3 * side)
    base = bytes(v & 255 for x in range(side) for v in (x * 7, x * 13 + 5, x * 29 + 11))
    for y in range(side):
        shift = 3 * ((y * 5) % side)
        f.write(base[shift:] + base[:shift] + pad)
PY
LEVEL0_KIB=$((SIDE * SIDE * 4 / 1024))
echo "picture: $SIDE x $SIDE, 24-bit BMP; level 0 as A8R8G8B8: $((LEVEL0_KIB / 1024)) MiB"
printf '%-8s %12s %14s\n' format "peak MiB" "peak / level 0"
for FORMAT in dxt1 dxt5 argb; do
  PEAK=$(/usr/bin/time -f %M "$CLI" convert --format "$FORMAT" "$WORK/big.bmp" \
    2>&1 >/dev/null | tail -n 1)
  awk -v f="$FORMAT" -v p="$PEAK" -v l="$LEVEL0_KIB" \
    'BEGIN { printf "%-8s %12.1f %14.2f\n", f, p / 1024, p / l }'
done
