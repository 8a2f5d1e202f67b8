#!/usr/bin/env bash
# Builds the Debian package from a configured and built build folder
# (default: build, a Release build), checks it with lintian (no error,
# warning or information tag), unpacks it into a scratch root and, from a
# folder outside the source and build trees, runs what it holds: the
# viewer's export of an installed sample and the converter's reading of it,
# the converter's help (F8) headless, the manual pages, and a window under a
# private X server when there is one. Without lintian the check is skipped,
# but with CI=true in the environment, where it fails.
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
dpkg-deb -f "$deb" Recommends | grep -q bash-completion || fail "bash-completion is not recommended"
if command -v lintian >/dev/null; then
  lintian --info --fail-on error,warning,info --tag-display-limit 0 "$deb" >lintian.log 2>&1 ||
    fail "lintian: $(grep -v "^running with root privileges" lintian.log)"
elif [ "${CI:-}" = true ]; then
  fail "lintian is not installed"
else
  echo "check-package: no lintian, the package is not checked" >&2
fi
# The changelog's latest entry is this version.
changelog_version=$(zcat "$root/usr/share/doc/luxo/changelog.gz" | head -1 | sed 's/^luxo (\([^)]*\)).*/\1/')
[ "$changelog_version" = "$(dpkg-deb -f "$deb" Version)" ] ||
  fail "the changelog's latest version is $changelog_version, the package's $(dpkg-deb -f "$deb" Version)"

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
  man -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 | grep -q "^NAME" || fail "man -l $page.1.gz"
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
