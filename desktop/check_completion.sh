#!/usr/bin/env bash
# Checks the bash completion function of luxo and vorn: each case is a
# command line typed so far and the replies bash would offer
# (check_completion_interactive.sh types them into a real bash).
set -uo pipefail
source "$1"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir sub
touch a.mac B.MAC notes.txt

failures=0
# Calls the completion function as bash does for a line typed so far, and
# compares the replies: what bash puts in place of the part of the word after
# its last "=" or ":".
check() {
  local line=$1 expected=$2
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _luxo_complete "${line%% *}" "" "" 2>/dev/null
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  expected=$(printf '%s\n' $expected | sort | tr '\n' ' ')
  if [[ $got != "$expected" ]]; then
    echo "'$line': got '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

check "luxo --disp" "--display="
check "luxo --display=" "window terminal headless"
check "luxo --display=te" "terminal"
check "luxo " "a.mac B.MAC sub/"
check "luxo --export=n" "notes.txt"
check "luxo --snap-dir=" "sub/"
check "luxo --snap-dir=s" "sub/"
check "luxo --mount=C:s" "sub/"
check "luxo --mount=" "C: D: E: F:"
check "luxo --f" "--force --format="
check "luxo --format=" "png pbm"
check "luxo --export-dir=s" "sub/"
check "luxo --con" "--contact-sheet="
check "luxo --j" "--jobs="
check "vorn --q" "--quiet"
check "vorn --sizing=s" "squeezed"
check "vorn --contrast=" "soft normal enhanced crispy solarized 0 1 2 3 4"
check "vorn --contrast=cr" "crispy"
check "vorn --out-dir=s" "sub/"
check "vorn --con" "--convert --contrast="
check "vorn /BW" "/BWMON"
check "vorn --charset=" "utf-8 cp437"
check "vorn --charset=c" "cp437"
check "vorn /CH" "/CHARSET="
check "vorn --fit=c" "contain cover"
check "vorn --dither=" "atkinson floyd-steinberg ordered threshold"
check "vorn --in" "--invert"
check "vorn /CHARSET=U" "UTF8"
check "vorn /I" "/IDIR="
check "vorn --convert n" "notes.txt"
check "vorn --keys-file=B" "B.MAC"
check "vorn --sizing=" "normal squeezed"
check "vorn /CHARSET=" "UTF8 CP437"
check "luxo --mount=C:" "sub/"
check "vorn 'no" "notes.txt"
check "luxo --export=\"s" "sub/"
exit $((failures > 0))
