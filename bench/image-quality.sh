#!/usr/bin/env bash
# How close vorn's dithers come to their sources, as a viewer sees them
# (bench/dither_ssim.py: linear light, Gaussian blur of sigma 1.5, SSIM),
# against netpbm's pamditherbw and ImageMagick for the same method, on
# sources of 576 x 720 made with ImageMagick's built-in images and plasma.
# Higher is better; the last columns are ours less the best peer.
#
#   bash bench/image-quality.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
vorn=$build/converter/vorn
python=${PYTHON:-/usr/bin/python3}
[[ -x $vorn ]] || { echo "no $vorn: build first" >&2; exit 2; }
for tool in convert pamditherbw pngtopnm; do
  command -v $tool >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 2; }
done
"$python" -c 'import numpy, scipy' 2>/dev/null ||
  { echo "$python lacks numpy or scipy (scripts/install-deps.sh)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name and ImageMagick source; each is made 576 x 720, grey, 8-bit sRGB.
sources=(
  "gradient gradient:"
  "radial radial-gradient:"
  "plasma plasma:fractal"
  "plasma-grey plasma:grey40-grey80"
  "logo logo:"
  "wizard wizard:"
  "rose rose:"
  "granite granite:"
  "netscape netscape:"
)
score() { "$python" bench/dither_ssim.py "$@"; }

printf "%-12s %9s %9s %9s %9s %9s %9s %9s\n" source "fs:vorn" "fs:netpbm" "fs:magick" \
  "atk:vorn" "atk:netpbm" "fs:+" "atk:+"
for entry in "${sources[@]}"; do
  read -r name generator <<<"$entry"
  src=$work/$name
  convert -seed 11 -size 576x720 "$generator" -resize '576x720!' -colorspace sRGB -type Grayscale \
    -depth 8 "$src.png"
  convert "$src.png" -depth 8 "pgm:$src.pgm"
  "$vorn" --convert --dither=floyd-steinberg "$src.png" "$src.vorn-fs.pbm"
  "$vorn" --convert --dither=atkinson "$src.png" "$src.vorn-atk.pbm"
  pngtopnm "$src.png" | ppmtopgm | pamditherbw -fs | pamtopnm >"$src.netpbm-fs.pbm"
  pngtopnm "$src.png" | ppmtopgm | pamditherbw -atkinson | pamtopnm >"$src.netpbm-atk.pbm"
  convert "$src.png" -dither FloydSteinberg -monochrome "$src.magick-fs.pbm"
  mapfile -t s < <(score "$src.pgm" "$src.vorn-fs.pbm" "$src.netpbm-fs.pbm" "$src.magick-fs.pbm" \
    "$src.vorn-atk.pbm" "$src.netpbm-atk.pbm")
  awk -v n="$name" -v a="${s[0]}" -v b="${s[1]}" -v c="${s[2]}" -v d="${s[3]}" -v e="${s[4]}" \
    'BEGIN {best = b > c ? b : c;
            printf "%-12s %9.4f %9.4f %9.4f %9.4f %9.4f %+9.4f %+9.4f\n",
                   n, a, b, c, d, e, a - best, d - e}'
done
