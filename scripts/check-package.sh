#!/usr/bin/env bash
# Builds the Debian packages from a configured and built build folder
# (default: build, a Release build): luxo, libluxo1, libluxo-dev,
# luxo-pixbuf-loader and python3-luxo. Checks each with lintian (no error,
# warning or information tag) and checks what it holds and needs, unpacks
# them all into one scratch root and, from a folder outside the source and
# build trees, uses what they hold: the viewer's export of an installed
# sample and the converter's reading of it, the converter's help (F8)
# headless, the manual pages, a window under a private X server when there
# is one, a C program built against libluxo-dev with pkg-config alone and
# run with libluxo1, python3-luxo opening a sample through Pillow, and the
# loader registered by gdk-pixbuf. Without lintian the lint is skipped, but
# with CI=true in the environment, where it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$(pwd)
build=$(cd "${1:-build}" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
root=$scratch/root
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"

fail() {
  echo "check-package: $*" >&2
  exit 1
}
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
if ! command -v lintian >/dev/null; then
  [ "${CI:-}" != true ] || fail "lintian is not installed"
  echo "check-package: no lintian, the packages are not checked by it" >&2
fi

packages=(luxo libluxo1 libluxo-dev luxo-pixbuf-loader python3-luxo)
debs=$(cd "$scratch/package" && ls ./*.deb)
[ "$(wc -l <<<"$debs")" = ${#packages[@]} ] || fail "cpack made other packages than ${packages[*]}: $debs"
version=
for package in "${packages[@]}"; do
  deb=$(ls "$scratch"/package/"${package}"_*.deb 2>/dev/null) || fail "no package $package"
  version=$(dpkg-deb -f "$deb" Version)
  if command -v lintian >/dev/null; then
    lintian --info --fail-on error,warning,info --tag-display-limit 0 "$deb" >lintian.log 2>&1 ||
      fail "lintian on $package: $(grep -v "^running with root privileges" lintian.log)"
  fi
  unpacked=$scratch/unpacked/$package
  mkdir -p "$unpacked"
  dpkg-deb -x "$deb" "$unpacked"
  dpkg-deb -x "$deb" "$root"
  contents=$(cd "$unpacked" && find . ! -type d | sort)
  depends=$(dpkg-deb -f "$deb" Depends)
  control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sort | tr '\n' ' ')

  doc=usr/share/doc/$package
  [ -f "$unpacked/$doc/copyright" ] || fail "$package has no $doc/copyright"
  # The changelog's latest entry is this version.
  changelog_version=$(zcat "$unpacked/$doc/changelog.gz" | head -1 | sed 's/^luxo (\([^)]*\)).*/\1/')
  [ "$changelog_version" = "$version" ] ||
    fail "$package's changelog's latest version is $changelog_version, the package's $version"
  # Every ELF file stripped, the compiler's notes too.
  while read -r file; do
    [ -L "$unpacked/$file" ] && continue
    [ "$(head -c 4 "$unpacked/$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
    if readelf -S "$unpacked/$file" | grep -Eq '\.(symtab|comment) '; then fail "$package: $file is not stripped"; fi
  done <<<"$contents"

  case $package in
  luxo)
    grep -qx "./usr/bin/luxo" <<<"$contents" && grep -qx "./usr/bin/vorn" <<<"$contents" ||
      fail "luxo lacks the programs"
    if grep -q libluxo <<<"$contents"; then fail "luxo holds libluxo's files"; fi
    grep -q libpng <<<"$depends" || fail "luxo has no dependencies from the libraries: $depends"
    dpkg-deb -f "$deb" Recommends | grep -q bash-completion || fail "bash-completion is not recommended"
    ;;
  libluxo1)
    grep -Eqx "\./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/libluxo\.so\.1" <<<"$contents" ||
      fail "libluxo1 has no libluxo.so.1 in the multiarch folder: $contents"
    if grep -Eq "/libluxo\.so$|luxo\.h$|\.pc$" <<<"$contents"; then fail "libluxo1 holds development files"; fi
    [ "$control" = "./control ./md5sums ./shlibs ./symbols ./triggers " ] ||
      fail "libluxo1's control files are $control"
    dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs | grep -qx "libluxo 1 libluxo1 (>= $version)" ||
      fail "libluxo1's shlibs is not libluxo 1 libluxo1 (>= $version)"
    dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./symbols | grep -qx "libluxo.so.1 libluxo1 #MINVER#" ||
      fail "libluxo1's symbols are not those of libluxo.so.1"
    dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./triggers | grep -qx "activate-noawait ldconfig" ||
      fail "libluxo1 has no ldconfig trigger"
    ;;
  libluxo-dev)
    grep -qx "./usr/include/luxo.h" <<<"$contents" && grep -q "/pkgconfig/luxo.pc$" <<<"$contents" ||
      fail "libluxo-dev lacks luxo.h or luxo.pc"
    [ -L "$(dirname "$(find "$unpacked" -name luxo.pc)")/../libluxo.so" ] ||
      fail "libluxo-dev has no libluxo.so link next to its pkgconfig folder"
    [ "$depends" = "libluxo1 (= $version)" ] || fail "libluxo-dev depends on $depends"
    ;;
  luxo-pixbuf-loader)
    loader_dir=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)
    grep -qx ".$loader_dir/libpixbufloader-luxo.so" <<<"$contents" ||
      fail "the loader is not in $loader_dir"
    grep -q "libluxo1 (>= $version)" <<<"$depends" && grep -q "libgdk-pixbuf" <<<"$depends" ||
      fail "the loader's dependencies are $depends"
    ;;
  python3-luxo)
    [ "$(dpkg-deb -f "$deb" Architecture)" = all ] || fail "python3-luxo is not Architecture: all"
    grep -q "/dist-packages/luxo/__init__.py$" <<<"$contents" || fail "python3-luxo has no module"
    grep -q "libluxo1 (>= $version)" <<<"$depends" && grep -Eq "(^|, )python3(,|$)" <<<"$depends" ||
      fail "python3-luxo depends on $depends"
    ;;
  esac
done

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

# libluxo-dev and libluxo1: a C program built with pkg-config alone.
libdir=$(dirname "$(find "$root" -name libluxo.so.1)")
"$root/usr/bin/luxo" --export=rings.pbm "$root/usr/share/luxo/samples/RINGS.MAC" ||
  fail "luxo --export to PBM failed"
flags=$(PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs luxo)
# shellcheck disable=SC2086
cc -std=c99 -Wall -Wextra -pedantic -Werror "$source/tests/libluxo/example.c" -o example $flags ||
  fail "the example does not build against libluxo-dev"
LD_LIBRARY_PATH=$libdir ./example "$root/usr/share/luxo/samples/RINGS.MAC" >ours.pbm ||
  fail "the example failed"
cmp -s ours.pbm rings.pbm || fail "the example's PBM is not the viewer's"

# python3-luxo, with Debian's Python 3 and Pillow.
if /usr/bin/python3 -c "import PIL" 2>/dev/null; then
  LD_LIBRARY_PATH=$libdir PYTHONPATH=$root/usr/lib/python3/dist-packages /usr/bin/python3 -c '
import sys, luxo
from PIL import Image
with Image.open(sys.argv[1]) as im:
    assert (im.format, im.size) == ("MACPAINT", (576, 720)), im
' "$root/usr/share/luxo/samples/RINGS.MAC" || fail "python3-luxo does not open the sample"
elif [ "${CI:-}" = true ]; then
  fail "Debian's python3 with python3-pil is missing in CI"
fi

# luxo-pixbuf-loader, as gdk-pixbuf's trigger registers it.
query_loaders=$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0 2>/dev/null || true)
if [ -x "$query_loaders" ]; then
  LD_LIBRARY_PATH=$libdir "$query_loaders" "$root$loader_dir/libpixbufloader-luxo.so" |
    grep -q '"image/x-macpaint"' || fail "gdk-pixbuf-query-loaders does not register the loader"
elif [ "${CI:-}" = true ]; then
  fail "gdk-pixbuf-query-loaders is missing in CI"
fi
echo "check-package: the ${#packages[@]} packages of $version are lint-clean, hold and need what they should, and work from another folder"
