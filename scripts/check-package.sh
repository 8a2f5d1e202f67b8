#!/usr/bin/env bash
# Builds the Debian package from a configured and built build folder
# (default: build), unpacks it into a scratch root and, from a folder
# outside the source and build trees, runs what it holds: the viewer's
# export of an installed sample and the converter's reading of it, the
# converter's help (F8) headless, the
# manual pages, and a window under a private X server when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/*.deb)
root=$scratch/root
dpkg-deb -x "$deb" "$root"
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"

fail() {
  echo "check-package: $*" >&2
  exit 1
}
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

dpkg-deb -f "$deb" Depends | grep -q libpng || fail "no dependencies from the libraries"

"$root/usr/bin/luxo" --export=rings.png "$root/usr/share/luxo/samples/RINGS.MAC" ||
  fail "luxo --export of the installed sample failed"
[ -s rings.png ] || fail "luxo --export wrote nothing"
# The PNG back to a picture, through the image module.
"$root/usr/bin/vorn" --convert rings.png rings.MAC || fail "vorn --convert of a PNG failed"
[ -s rings.MAC ] || fail "vorn --convert of a PNG wrote nothing"

"$root/usr/bin/vorn" --display=headless --keys='F8 Snap' --snap-dir=help ||
  fail "vorn's F8 help run failed"
grep -q "printer-art" help/0001.txt || fail "vorn's F8 help shows no help text: $(cat help/0001.txt)"
if grep -q "Cannot find" help/0001.txt; then fail "vorn cannot find its help file"; fi

for page in luxo vorn; do
  man -l "$root/usr/share/man/man1/$page.1" 2>&1 | grep -q "^NAME" || fail "man -l $page.1"
done

if command -v xvfb-run >/dev/null; then
  xvfb-run -a env SDL_AUDIODRIVER=dummy "$root/usr/bin/luxo" --display=window \
    --keys='Enter "Z:" Enter Snap' --snap-dir=window >window.log 2>&1 ||
    fail "luxo --display=window under Xvfb: $(cat window.log)"
  grep -q "Z:\\\\" window/0001.txt || fail "the window run shows no drive Z:"
else
  echo "check-package: no xvfb-run, the window is not checked" >&2
fi
echo "check-package: $(basename "$deb") works from another folder"
