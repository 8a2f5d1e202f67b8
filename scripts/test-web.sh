#!/usr/bin/env bash
# Builds the browser version and tests it in headless chromium (Debian's,
# through npm's playwright-core) against the native programs of a build
# folder (default: build):
#   bash scripts/test-web.sh [BUILD]
# Everything it makes goes into BUILD/web: the browser build, and the tests
# with the node modules they use, so that the source tree stays as it is.
# Without Emscripten, chromium or node the tests are skipped, except in CI
# (CI=true), where scripts/install-deps.sh has installed them.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
for tool in em++ emcmake chromium node npm; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  if [ "${CI:-}" = true ]; then
    echo "test-web: missing ${missing[*]} (run scripts/install-deps.sh)" >&2
    exit 1
  fi
  echo "test-web: skipped, ${missing[*]} not installed (scripts/install-deps.sh installs them)"
  exit 0
fi

native=$(realpath "${1:-build}")
for program in viewer/luxo converter/vorn; do
  if [ ! -x "$native/$program" ]; then
    echo "test-web: no $native/$program: build the programs first" >&2
    exit 1
  fi
done

web=$native/web
bash scripts/build-web.sh "$web"
# The tests import playwright-core, which node finds only in a node_modules
# folder beside or above them: they run from a copy next to their modules.
tests=$web/tests
mkdir -p "$tests"
cp tests/web/*.mjs tests/web/package.json tests/web/package-lock.json "$tests/"
if [ ! -f "$tests/node_modules/playwright-core/package.json" ] ||
  [ tests/web/package-lock.json -nt "$tests/node_modules/playwright-core/package.json" ]; then
  (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
LUXO_SOURCE_ROOT=$PWD LUXO_SITE=$web/site LUXO_NATIVE_LUXO=$native/viewer/luxo \
  LUXO_NATIVE_VORN=$native/converter/vorn node --test "$tests/browser.test.mjs"
