#!/usr/bin/env bash
# Builds the programs and shows a sample picture in the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
# Started where nothing can be shown (no graphical display, and not both
# standard input and output a terminal: a pipe, an IDE's run button), the
# viewer would run headless and show nothing; say how to see it instead.
if (($# == 0)) && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
  ! { [ -t 0 ] && [ -t 1 ]; }; then
  echo "run.sh: no window or terminal to show the viewer in; run it in a terminal or a desktop session, or see README \"Headless\" for --display=headless --snap-dir=DIR" >&2
  exit 1
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target luxo vorn
exec ./build/viewer/luxo --mount=C:data/samples "$@"
