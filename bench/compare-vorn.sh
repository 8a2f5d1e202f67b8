#!/usr/bin/env bash
# Checks that two builds of the converter make the same pictures: random
# printer-art files (fixed seed) rich in the bytes the reader decides on
# (line feeds, carriage returns plain and with the high bit, end-of-file
# marks, tabs, blanks, NUL and other bytes of 128 or more), with and without
# carriage returns, of lengths around the 128-byte blocks and past the
# pieces the file is read in, converted in both sizings by each build.
# Prints each file that differs (picture, warnings or exit status) and ends
# with status 1 if any. With CHARSET set (utf-8 or cp437) the files are read
# in that charset and are rich in UTF-8 too: box drawing, block elements,
# Braille and the characters around them, others with and without an ASCII
# form, byte order marks, and bytes that are no character.
#
#   bash bench/compare-vorn.sh OLD_VORN NEW_VORN [FILES]   (default 150 files)
#   CHARSET=utf-8 bash bench/compare-vorn.sh OLD_VORN NEW_VORN [FILES]
set -euo pipefail
old=${1:?usage: compare-vorn.sh OLD_VORN NEW_VORN [FILES]}
new=${2:?usage: compare-vorn.sh OLD_VORN NEW_VORN [FILES]}
files=${3:-150}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

charset=${CHARSET:-}
charset_args=()
[[ -n $charset ]] && charset_args=("--charset=$charset")

python3 - "$work" "$files" "$charset" <<'EOF'
import random, sys
work, files, charset = sys.argv[1], int(sys.argv[2]), sys.argv[3]
r = random.Random(42)
special = [10, 10, 13, 13, 141, 26, 26, 138, 9, 32, 32, 32, 0, 128, 255]
# Characters of three bytes on both sides of the ranges that have shapes,
# a few others, and bytes that are no character (cut, overlong, surrogate).
wide = [chr(c).encode() for c in list(range(0x24F0, 0x2610)) + list(range(0x27F0, 0x2910))]
wide += [chr(c).encode() for c in (0xE9, 0xA0, 0x2014, 0x4E2D, 0xFEFF, 0xFFFD, 0xFF21, 0x1F600)]
wide += [b"\xe2\x96", b"\xed\xa0\x80", b"\xc0\xaf", b"\xe0\x80\x80", b"\xef\xbb"]
for i in range(files):
    n = r.choice([0, 1, 50, 127, 128, 129, 255, 256, 300, 1000, 5000, 20000, 70000, 300000])
    with_cr = i % 2 == 0
    data = bytearray()
    while len(data) < n:
        if charset and r.random() < 0.5:
            data += r.choice(wide)
            continue
        c = r.choice(special) if r.random() < 0.25 else r.choice(b".:-=+*#%@MW ")
        if not with_cr and c in (13, 141):
            c = 10
        data.append(c)
    open(f"{work}/a{i:04d}.txt", "wb").write(bytes(data))
EOF

differ=0
for art in "$work"/*.txt; do
  for sizing in normal squeezed; do
    # Both pictures get the same name inside, so only the conversion differs.
    status_old=0 status_new=0
    "$old" --convert "${charset_args[@]}" "$art" "$work/old.mac" --sizing=$sizing \
      >/dev/null 2>"$work/old.err" ||
      status_old=$?
    "$new" --convert "${charset_args[@]}" "$art" "$work/new.mac" --sizing=$sizing \
      >/dev/null 2>"$work/new.err" ||
      status_new=$?
    if [[ $status_old != "$status_new" ]] || ! cmp -s "$work/old.mac" "$work/new.mac" ||
      ! cmp -s "$work/old.err" "$work/new.err"; then
      echo "differs: $(basename "$art") $sizing (status $status_old / $status_new)"
      differ=1
    fi
    rm -f "$work/old.mac" "$work/new.mac"
  done
done
[[ $differ == 0 ]] && echo "same pictures for $files files in both sizings"
exit $differ
