#!/usr/bin/env bash
# Checks the bash completion of luxo and vorn: each case is a command line
# typed so far and the replies bash would offer, with the line split into
# words as bash splits it (at blanks, and "=" and ":" as words of their own).
set -uo pipefail
source "$1"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir sub
touch a.mac B.MAC notes.txt

failures=0
check() {
  local line=$1 expected=$2
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=()
  local word rest=$line
  # Words as bash makes them with the default COMP_WORDBREAKS.
  while [[ -n $rest ]]; do
    if [[ $rest =~ ^[[:space:]]+ ]]; then
      rest=${rest:${#BASH_REMATCH[0]}}
    elif [[ $rest =~ ^[=:]+ ]] || [[ $rest =~ ^[^=:[:space:]]+ ]]; then
      COMP_WORDS+=("${BASH_REMATCH[0]}")
      rest=${rest:${#BASH_REMATCH[0]}}
    fi
  done
  [[ $line =~ [[:space:]]$ ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _luxo_complete "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "" 2>/dev/null
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  expected=$(printf '%s\n' $expected | sort | tr '\n' ' ')
  if [[ $got != "$expected" ]]; then
    echo "'$line': got '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}

check "luxo --disp" "--display="
check "luxo --display=" "=window =terminal =headless"
check "luxo --display=te" "terminal"
check "luxo " "a.mac B.MAC sub/"
check "luxo --export=n" "notes.txt"
check "luxo --snap-dir=" "=sub/"
check "luxo --snap-dir=s" "sub/"
check "luxo --mount=C:s" "sub/"
check "luxo --mount=" "=C: =D: =E: =F:"
check "luxo --f" "--force --format="
check "luxo --format=" "=png =pbm"
check "luxo --export-dir=s" "sub/"
check "luxo --con" "--contact-sheet="
check "vorn --sizing=s" "squeezed"
check "vorn --contrast=" "=soft =normal =enhanced =crispy =solarized =0 =1 =2 =3 =4"
check "vorn --contrast=cr" "crispy"
check "vorn --out-dir=s" "sub/"
check "vorn --con" "--convert --contrast="
check "vorn /BW" "/BWMON"
check "vorn --charset=" "=utf-8 =cp437"
check "vorn --charset=c" "cp437"
check "vorn /CH" "/CHARSET="
check "vorn --fit=c" "contain cover"
check "vorn --dither=" "=atkinson =floyd-steinberg =ordered =threshold"
check "vorn --in" "--invert"
check "vorn /CHARSET=U" "UTF8"
check "vorn /I" "/IDIR="
check "vorn --convert n" "notes.txt"
check "vorn --keys-file=B" "B.MAC"
exit $((failures > 0))
