#!/usr/bin/env bash
# Builds the browser version and tests it in headless chromium (Debian's,
# through npm's playwright-core) against the native programs of a build
# folder (default: build):
#   bash scripts/test-web.sh [BUILD]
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

bash scripts/build-web.sh build-web
if [ ! -f tests/web/node_modules/playwright-core/package.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
LUXO_SITE=$PWD/build-web/site LUXO_NATIVE_LUXO=$native/viewer/luxo \
  LUXO_NATIVE_VORN=$native/converter/vorn node --test tests/web/browser.test.mjs
