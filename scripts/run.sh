#!/usr/bin/env bash
# Builds the programs and shows a sample picture in the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
# Started where nothing can be shown (no graphical display, and not both
# standard input and output a terminal: a pipe, an IDE's run button), the
# viewer would say so itself after the build; say it before building, with
# the status the programs end with there.
if (($# == 0)) && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
  ! { [ -t 0 ] && [ -t 1 ]; }; then
  echo "run.sh: no window or terminal to show the viewer in; run it in a terminal or a desktop session, or see README \"Headless\" for --display=headless --snap-dir=DIR" >&2
  exit 2
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target luxo vorn
exec ./build/viewer/luxo --mount=C:data/samples "$@"
