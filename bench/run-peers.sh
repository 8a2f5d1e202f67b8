#!/usr/bin/env bash
# Whole-process timings of the built programs against installed peers and
# against their own runs without snapshots, on generated inputs. The two
# commands of a pair run alternately, RUNS times each (default 11); the
# medians and their ratio are printed, one line a pair.
#
#   bash bench/run-peers.sh [BUILD_DIR]      (default: build, a Release build)
#
# Peers: wc -l (reading a large printer-art file), ansilove (rendering a page
# of text to a picture), netpbm's macptopbm (reading a picture file) and
# netpbm's pipeline from a photo to a picture (jpegtopnm | pamscale |
# ppmtopgm | pamditherbw | pbmtomacp, against vorn --convert of the photo).
# A missing peer skips its pair.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-11}
luxo=$build/viewer/luxo
vorn=$build/converter/vorn
for program in "$luxo" "$vorn"; do
  [[ -x $program ]] || { echo "no $program: build first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A printer-art page of 120 lines of 132 columns, and a file of about 60 MB
# made of such lines (just under the converter's 64 MB limit).
python3 - "$work" <<'EOF'
import random, sys
work = sys.argv[1]
r = random.Random(7)
shades = " .:-=+*#%@MWAVY/\\|()"
lines = ["".join(r.choice(shades) for _ in range(132)) + "\r\n" for _ in range(500)]
open(f"{work}/page.txt", "w", newline="").write("".join(lines[:120]))
with open(f"{work}/big.txt", "w", newline="") as big:
    size = 0
    i = 0
    while size < 60 * 1024 * 1024:
        big.write(lines[i % 500])
        size += len(lines[i % 500])
        i += 1
EOF
cp data/samples/RINGS.MAC "$work/RINGS.MAC"

now_us() { echo $(($(date +%s%N) / 1000)); }

# Runs a command line once and prints its wall time in microseconds.
time_once() {
  local start end
  start=$(now_us)
  bash -c "$1" >/dev/null 2>&1 || true
  end=$(now_us)
  echo $((end - start))
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# pair NAME COMMAND BASELINE: the median of each, then COMMAND / BASELINE.
pair() {
  local name=$1 command=$2 baseline=$3 i
  : >"$work/a" && : >"$work/b"
  for ((i = 0; i < runs; i++)); do
    time_once "$command" >>"$work/a"
    time_once "$baseline" >>"$work/b"
  done
  local a b
  a=$(median <"$work/a")
  b=$(median <"$work/b")
  awk -v n="$name" -v a="$a" -v b="$b" \
    'BEGIN {printf "%-44s %10.2f ms %10.2f ms %8.2fx\n", n, a / 1000, b / 1000, a / b}'
}

have() { command -v "$1" >/dev/null 2>&1; }

printf "%-44s %13s %13s %9s\n" "pair (ours / baseline)" "ours" "baseline" "ratio"
snaps=$work/snaps
pair "luxo first picture: snapshots / none" \
  "$luxo --display=headless --mount=C:$work --keys='Space \"RINGS\" Enter' --snap-dir=$snaps" \
  "$luxo --display=headless --mount=C:$work --keys='Space \"RINGS\" Enter'"
pair "vorn menu: snapshots / none" \
  "$vorn --display=headless --keys='' --snap-dir=$snaps" \
  "$vorn --display=headless --keys=''"
if have wc; then
  pair "vorn --convert 60 MB / wc -l" \
    "rm -f $work/big.mac; $vorn --convert $work/big.txt $work/big.mac" "wc -l $work/big.txt"
fi
if have ansilove; then
  pair "vorn --convert page / ansilove" \
    "rm -f $work/page.mac; $vorn --convert $work/page.txt $work/page.mac" \
    "ansilove -q -o $work/page.png $work/page.txt"
fi
if have macptopbm; then
  # Both write the same PBM into a file through the shell; --force would
  # compare the safe replacement of an existing file (synced) instead.
  pair "luxo --export=PBM / macptopbm" \
    "$luxo --export=- $work/RINGS.MAC >$work/out.pbm" "macptopbm $work/RINGS.MAC >$work/peer.pbm"
fi
if have jpegtopnm && have pbmtomacp && have convert; then
  # A 6000 x 4000 photo of smooth shapes and fine texture, at quality 92.
  convert -seed 5 -size 6000x4000 plasma:fractal -blur 0x3 -quality 92 "$work/photo.jpg"
  pair "vorn --convert photo / netpbm pipeline" \
    "rm -f $work/photo.mac; $vorn --convert $work/photo.jpg $work/photo.mac" \
    "jpegtopnm $work/photo.jpg | pamscale -xyfit 576 720 | ppmtopgm | pamditherbw -atkinson |
     pamtopnm | pbmtomacp >$work/photo-peer.mac"
fi
