#!/usr/bin/env bash
# Installs the Debian packages the build and the tests use.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev libdeflate-dev libvips-dev
  libsdl2-dev libx11-dev libncurses-dev
  mandoc desktop-file-utils
  console-data
  netpbm imagemagick ansilove icc-profiles-free python3-numpy python3-scipy time
  xvfb xauth xdotool x11-utils tmux dpkg-dev strace lintian bash-completion zsh fish
  xterm libsixel-bin
  libgdk-pixbuf-2.0-dev libgdk-pixbuf2.0-bin shared-mime-info python3-pil python3-gi gir1.2-gdkpixbuf-2.0
  clang libclang-rt-14-dev clang-format
  emscripten node-acorn chromium
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node (for the browser tests) may come from elsewhere than Debian; its
# packages are wanted only when there is no node at all.
if ! command -v node >/dev/null; then missing+=(nodejs npm); fi
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
