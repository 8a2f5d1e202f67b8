#!/usr/bin/env bash
# Checks the fish completion of luxo and vorn: each case is a command line
# typed so far and the candidates fish's own completion (complete -C) offers
# for it, descriptions left out.
#
#   check_completion_fish.sh FISH_COMPLETION_FILE
#
# Without fish the check is skipped (status 77), but with CI=true in the
# environment, where it fails.
set -uo pipefail
if ! command -v fish >/dev/null; then
  if [[ ${CI:-} == true ]]; then
    echo "fish is missing in CI" >&2
    exit 1
  fi
  echo "fish is missing: skipped" >&2
  exit 77
fi
completion=$(realpath "$1")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/pictures" "$folder/pictures/sub" "$folder/pictures/my pics"
touch "$folder/pictures/"{a.mac,B.MAC,notes.txt,"my file.mac"}
cd "$folder/pictures" || exit 1

failures=0
# check LINE CANDIDATE...
check() {
  local line=$1
  shift
  local got expected
  got=$(HOME=$folder XDG_CONFIG_HOME=$folder fish --no-config -c \
    "source '$completion'; complete -C '$line'" 2>&1 | cut -f1 | sort)
  expected=$(printf '%s\n' "$@" | sort)
  if [[ $got != "$expected" ]]; then
    echo "'$line': got [${got//$'\n'/|}], expected [${expected//$'\n'/|}]"
    failures=$((failures + 1))
  fi
}

check 'luxo --display=' --display=headless --display=terminal --display=window
check 'luxo --display=t' --display=terminal
check 'vorn --sizing=' --sizing=normal --sizing=squeezed
check 'vorn --contrast=cr' --contrast=crispy
check 'vorn --charset=' --charset=cp437 --charset=utf-8
check 'vorn /CH' /CHARSET=
check 'vorn /CHARSET=' /CHARSET=CP437 /CHARSET=UTF8
check 'vorn /BW' /BWMON
check 'luxo --format=' --format=pbm --format=png
check 'luxo --scaling=i' --scaling=integer
check 'luxo --snap-dir=' '--snap-dir=my pics/' --snap-dir=sub/
check 'vorn --out-dir=s' --out-dir=sub/
check 'luxo --mount=' --mount=C: --mount=D: --mount=E: --mount=F:
check 'luxo --mount=C:s' --mount=C:sub/
check 'luxo --export=my' '--export=my file.mac' '--export=my pics/'
check 'luxo --con' --contact-sheet
check 'vorn --con' --contrast --convert
exit $((failures > 0))
