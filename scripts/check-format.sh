#!/usr/bin/env bash
# Checks that the C++ sources are formatted as .clang-format says
# (clang-format --dry-run --Werror); a CTest test runs it. Without
# clang-format it is skipped (status 77), except in CI (CI=true), where
# scripts/install-deps.sh has installed it.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  if [ "${CI:-}" = true ]; then
    echo "check-format: clang-format is missing (run scripts/install-deps.sh)" >&2
    exit 1
  fi
  echo "check-format: skipped, clang-format is not installed"
  exit 77
fi
mapfile -d '' files < <(find bench converter engine fuzz libluxo tests tools view viewer web \
  -name node_modules -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z)
clang-format --dry-run --Werror "${files[@]}"
echo "check-format: ${#files[@]} files as .clang-format says"
