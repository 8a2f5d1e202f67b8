#!/usr/bin/env bash
# Installs the build to a scratch prefix and uses libluxo from there as its
# users would (and checks that an install under /usr puts it in the
# multiarch folder): a C program built with nothing but `pkg-config luxo`, the
# Python module with Pillow, and the gdk-pixbuf loader registered by
# gdk-pixbuf-query-loaders.
#   check_install.sh CMAKE BUILD_DIR CC EXAMPLE_C SAMPLE LUXO QUERY_LOADERS [PRELOAD]
# PRELOAD (a sanitizer build's runtime) is preloaded into what runs the
# library but is not built with the sanitizers.
set -euo pipefail
cmake=$1 build=$2 cc=$3 example=$4 sample=$5 luxo=$6 query_loaders=${7:-} preload=${8:-}
with_library() {
  if [ -n "$preload" ]; then
    LD_LIBRARY_PATH=$libdir LD_PRELOAD=$preload ASAN_OPTIONS=detect_leaks=0 "$@"
  else
    LD_LIBRARY_PATH=$libdir "$@"
  fi
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "check_install: $*" >&2
  exit 1
}
prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

pc=$(find "$prefix" -name luxo.pc)
[ -n "$pc" ] || fail "no luxo.pc under the prefix"
export PKG_CONFIG_PATH=$(dirname "$pc")
unset PKG_CONFIG_LIBDIR
libdir=$(pkg-config --variable=libdir luxo)
case "$libdir" in "$prefix"/*) ;; *) fail "luxo.pc names $libdir, not a folder of $prefix" ;; esac
[ -f "$(pkg-config --variable=includedir luxo)/luxo.h" ] || fail "luxo.h is not where luxo.pc says"
[ -e "$libdir/libluxo.so.1" ] && [ -L "$libdir/libluxo.so" ] || fail "no libluxo.so.1 and link in $libdir"
soname=$(objdump -p "$libdir/libluxo.so.1" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = libluxo.so.1 ] || fail "the library's SONAME is '$soname'"
# The API and nothing else, under its symbol version.
exported=$(nm -D --defined-only "$libdir/libluxo.so.1" | awk '{ print $3 }' | sort | tr '\n' ' ')
[ "$exported" = "LUXO_1 luxo_decode@@LUXO_1 luxo_encode@@LUXO_1 luxo_free@@LUXO_1 luxo_info@@LUXO_1 luxo_version@@LUXO_1 " ] ||
  fail "the library exports $exported"

# Under /usr, as in a Debian package, the library and luxo.pc go to the
# multiarch folder.
multiarch=$("$cc" -print-multiarch 2>/dev/null || true)
if [ -n "$multiarch" ] && [ -f /etc/debian_version ]; then
  DESTDIR=$scratch/root "$cmake" --install "$build" --prefix /usr >/dev/null
  usr_lib=$scratch/root/usr/lib/$multiarch
  [ -e "$usr_lib/libluxo.so.1" ] && [ -L "$usr_lib/libluxo.so" ] ||
    fail "an install under /usr has no libluxo.so.1 and link in /usr/lib/$multiarch"
  grep -qx "libdir=\${prefix}/lib/$multiarch" "$usr_lib/pkgconfig/luxo.pc" ||
    fail "an install under /usr has a luxo.pc naming $(grep '^libdir=' "$usr_lib/pkgconfig/luxo.pc")"
fi

cd "$scratch"
# shellcheck disable=SC2046
"$cc" -std=c99 -Wall -Wextra -pedantic -Werror "$example" -o example $(pkg-config --cflags --libs luxo) ||
  fail "the example does not build with pkg-config luxo"
with_library ./example "$sample" >ours.pbm || fail "the example failed"
"$luxo" --export=theirs.pbm "$sample" || fail "luxo --export failed"
cmp -s ours.pbm theirs.pbm || fail "the example's PBM is not the viewer's"

python=/usr/bin/python3
if [ -x "$python" ] && "$python" -c "import PIL" 2>/dev/null; then
  PYTHONPATH=$(find "$prefix" -type d -name dist-packages) with_library "$python" -c '
import sys, luxo
from PIL import Image
with Image.open(sys.argv[1]) as im:
    assert (im.format, im.mode, im.size) == ("MACPAINT", "1", (576, 720)), im
' "$sample" || fail "the installed Python module does not open the sample"
elif [ "${CI:-}" = true ]; then
  fail "Debian's python3 with python3-pil is missing in CI"
fi

loader=$(find "$prefix" -name libpixbufloader-luxo.so)
if [ -n "$query_loaders" ]; then
  [ -n "$loader" ] || fail "no gdk-pixbuf loader under the prefix"
  case "$loader" in "$prefix"/lib/*/gdk-pixbuf-2.0/*/loaders/*) ;; *) fail "the loader is at $loader" ;; esac
  with_library "$query_loaders" "$loader" | grep -q '"image/x-macpaint"' ||
    fail "gdk-pixbuf-query-loaders does not register the installed loader"
fi
echo "check_install: all good"
