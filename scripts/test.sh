#!/usr/bin/env bash
# Builds and runs every test twice: a normal build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer (the presets release and
# asan of CMakePresets.json: build and build-asan, warnings as errors); the
# browser version's tests run after the normal build's.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake --preset release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The browser version, built in build/web and compared with the normal
# build's programs.
bash scripts/test-web.sh build

cmake --preset asan
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
