#!/usr/bin/env bash
# Writes karvel.svg and the 256 x 256 karvel.png from one list of shapes, so the two stay
# alike. ImageMagick here has no SVG reader, so the PNG is drawn from the same shapes.
# Run it after changing a shape and commit both files.
set -euo pipefail
cd "$(dirname "$0")"

# kind x y width height corner-radius fill [stroke stroke-width]
shapes=(
  "rect 8 8 240 240 40 #24324a"
  "rect 52 60 44 44 6 #c8a24a"
  "rect 104 60 44 44 6 #6f9cc4"
  "rect 52 112 44 44 6 #6f9cc4"
  "rect 104 112 44 44 6 #e3e7ec"
  "rect 156 112 44 44 6 #c8a24a"
  "rect 52 164 44 44 6 #e3e7ec"
  "rect 104 164 44 44 6 #c8a24a"
  "rect 156 164 44 44 6 #6f9cc4"
  "rect 156 60 44 44 6 none #5b6b85 3"
  "rect 170 38 44 44 6 #e0b44c #f6f1e2 4"
)

svg='<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">'
draw=()
for shape in "${shapes[@]}"; do
  read -r kind x y w h r fill stroke sw <<<"$shape"
  [ "$kind" = rect ] || { echo "unknown shape $kind" >&2; exit 1; }
  attrs="fill=\"$fill\""
  [ -n "${stroke:-}" ] && attrs+=" stroke=\"$stroke\" stroke-width=\"$sw\""
  svg+=$'\n'"  <rect x=\"$x\" y=\"$y\" width=\"$w\" height=\"$h\" rx=\"$r\" $attrs/>"
  draw+=(-fill "$fill" -stroke "${stroke:-none}" -strokewidth "${sw:-0}"
    -draw "roundrectangle $x,$y $((x + w)),$((y + h)) $r,$r")
  unset stroke sw
done
printf '%s\n</svg>\n' "$svg" >karvel.svg
convert -size 256x256 xc:none "${draw[@]}" -strip PNG32:karvel.png
