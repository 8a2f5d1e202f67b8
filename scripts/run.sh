#!/usr/bin/env bash
# Builds the programs and shows a sample picture in the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target luxo vorn
exec ./build/viewer/luxo --mount=C:data/samples "$@"
