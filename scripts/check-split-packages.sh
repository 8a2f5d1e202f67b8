#!/usr/bin/env bash
# Builds the split Debian packages (-DLUXO_DEB_SPLIT=ON) in a build folder
# of their own (default: build-split), unpacks them into one scratch root
# and checks what each holds and needs: the programs run, a C program
# builds against libluxo-dev with pkg-config alone and runs with libluxo1,
# python3-luxo opens a sample through Pillow, and the loader lies where
# gdk-pixbuf's trigger looks.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$(pwd)
build=${1:-build-split}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DLUXO_DEB_SPLIT=ON \
  -DLUXO_TESTS=OFF -DLUXO_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "${BUILD_JOBS:-$(nproc)}" >/dev/null
build=$(cd "$build" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
fail() {
  echo "check-split-packages: $*" >&2
  exit 1
}
root=$scratch/root
cd "$scratch/package"
for package in luxo libluxo1 libluxo-dev luxo-pixbuf-loader python3-luxo; do
  deb=$(ls ${package}_*.deb 2>/dev/null) || fail "no package $package"
  dpkg-deb -x "$deb" "$root"
  contents=$(dpkg-deb -c "$deb")
  depends=$(dpkg-deb -f "$deb" Depends)
  case $package in
  luxo) grep -q "usr/bin/luxo$" <<<"$contents" || fail "luxo has no program" ;;
  libluxo1)
    grep -Eq "/libluxo\.so\.1( |$)" <<<"$contents" || fail "libluxo1 has no libluxo.so.1"
    if grep -Eq "/libluxo\.so( |$)|luxo\.h$" <<<"$contents"; then fail "libluxo1 holds development files"; fi
    dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./shlibs | grep -q "^libluxo 1 libluxo1 " ||
      fail "libluxo1 has no shlibs"
    ;;
  libluxo-dev)
    grep -q "include/luxo.h$" <<<"$contents" && grep -q "pkgconfig/luxo.pc$" <<<"$contents" ||
      fail "libluxo-dev lacks luxo.h or luxo.pc"
    grep -q "libluxo1 (= " <<<"$depends" || fail "libluxo-dev does not depend on libluxo1"
    ;;
  luxo-pixbuf-loader)
    loader_dir=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)
    grep -q ".$loader_dir/libpixbufloader-luxo.so$" <<<"$contents" ||
      fail "the loader is not in $loader_dir"
    grep -q "libluxo1" <<<"$depends" && grep -q "libgdk-pixbuf" <<<"$depends" ||
      fail "the loader's dependencies are $depends"
    ;;
  python3-luxo)
    [ "$(dpkg-deb -f "$deb" Architecture)" = all ] || fail "python3-luxo is not Architecture: all"
    grep -q "libluxo1" <<<"$depends" || fail "python3-luxo does not depend on libluxo1"
    ;;
  esac
done

cd "$scratch"
"$root/usr/bin/luxo" --export=rings.pbm "$root/usr/share/luxo/samples/RINGS.MAC" ||
  fail "luxo --export of the installed sample failed"
libdir=$(dirname "$(find "$root" -name libluxo.so.1)")
export PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_PATH=$libdir/pkgconfig
# shellcheck disable=SC2046
cc "$source/tests/libluxo/example.c" -o example $(pkg-config --cflags --libs luxo) ||
  fail "the example does not build against libluxo-dev"
LD_LIBRARY_PATH=$libdir ./example "$root/usr/share/luxo/samples/RINGS.MAC" >ours.pbm ||
  fail "the example failed"
cmp -s ours.pbm rings.pbm || fail "the example's PBM is not the viewer's"
if /usr/bin/python3 -c "import PIL" 2>/dev/null; then
  LD_LIBRARY_PATH=$libdir PYTHONPATH=$root/usr/lib/python3/dist-packages /usr/bin/python3 -c '
import sys, luxo
from PIL import Image
with Image.open(sys.argv[1]) as im:
    assert (im.format, im.size) == ("MACPAINT", (576, 720))
' "$root/usr/share/luxo/samples/RINGS.MAC" || fail "python3-luxo does not open the sample"
fi
echo "check-split-packages: the five packages hold and need what they should"
