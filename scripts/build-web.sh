#!/usr/bin/env bash
# Builds the browser version of both programs with Emscripten into
# build-web/site/ (or OUT/site), a static folder for any web server:
#   bash scripts/build-web.sh [OUT] && python3 -m http.server -d build-web/site
# The font converter runs at build time, so it is built for this machine
# first; everything else is compiled to WebAssembly.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-web}
jobs=${LUXO_JOBS:-$(nproc)}

# Debian's Emscripten runs its JavaScript optimiser with the system's acorn.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

mkdir -p "$out"
out=$(realpath "$out")
if [ ! -x "$out/make_font" ] || [ tools/make_font.cpp -nt "$out/make_font" ]; then
  c++ -std=c++20 -O2 -o "$out/make_font" tools/make_font.cpp -lz
fi
# The preset web of CMakePresets.json, in $out/wasm.
emcmake cmake --preset web -B "$out/wasm" -DLUXO_HOST_MAKE_FONT="$out/make_font" >/dev/null
cmake --build "$out/wasm" -j "$jobs"
rm -rf "$out/site"
cp -r "$out/wasm/site" "$out/site"
echo "web version in $out/site"
