#!/usr/bin/env bash
# A soak run: many random keys typed into both programs over every sample
# picture, headless. Each program runs its keys twice. The first run must
# end as its script says: no sanitizer report, the script used up. In the
# second, memory must stay flat: the resident size at the end may exceed
# that after the first 1,000 keys by less than 1 MB (a snapshot is taken at
# both points and the size read when it appears). The second run keeps no
# freed memory in AddressSanitizer's quarantine, which would otherwise grow
# to hundreds of megabytes by design.
#
#   scripts/soak.sh [KEYS] [BUILD]
#
# KEYS per run (default 100000); BUILD the build folder whose programs are
# run (default build-asan, the sanitizer build of scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
keys=${1:-100000}
build=${2:-build-asan}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pictures"
cp data/samples/*.MAC "$work/pictures/"

view_keys=(Up Down Left Right PgUp PgDn Home End Ctrl-Left Ctrl-Right
  V H T S P N I M L Z D R F1 Space x)

# Writes a script of about $2 keys for program $1, the same for the same
# arguments. It ends with a marker typed but not entered, which the final
# snapshot shows only if the program was still running when the keys ran
# out.
make_script() {
  local program=$1 count=$2 n=0 session=0
  local samples=(RINGS GREYS WAVES)
  RANDOM=7
  if [ "$program" = luxo ]; then
    printf 'x\n'
    n=1
  fi
  local snapped=0
  while ((n < count)); do
    if ((snapped == 0 && n >= 1000)); then
      printf 'Snap\n'
      snapped=1
    fi
    local name=${samples[session % 3]}
    session=$((session + 1))
    if [ "$program" = luxo ]; then
      printf '"%s" Enter\n' "$name"
    else
      printf 'F4 "%s" Enter x\n' "$name"
    fi
    n=$((n + ${#name} + 3))
    local i
    for ((i = 0; i < 40 && n < count; i++)); do
      local key=${view_keys[RANDOM % ${#view_keys[@]}]}
      # The decoy screen is left with Ctrl-Home.
      if ((RANDOM % 50 == 0)); then key="Ins Ctrl-Home"; fi
      printf '%s\n' "$key"
      n=$((n + 1))
    done
    printf 'Esc\n'
    n=$((n + 1))
    if [ "$program" = vorn ] && ((RANDOM % 4 == 0)); then
      printf 'F5 F6 F7\n'
      n=$((n + 3))
    fi
  done
  # The program waits a moment after the last snapshot, so that its size
  # can be read.
  if [ "$program" = luxo ]; then
    printf 'Snap Delay:2000000 "SOAKEND"\n'
  else
    printf 'Snap Delay:2000000 F1 "SOAKEND"\n'
  fi
}

# The resident size (kB) of process $1 once file $2 exists.
size_when() {
  while [ ! -e "$2" ]; do
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.005
  done
  awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}

# Runs program $1 with the script $2 and the ASAN_OPTIONS $3; prints its resident sizes in kB after
# the first 1,000 keys and at the end. Fails unless the script ran to its
# end without a report.
run_soak() {
  local program=$1 script=$2 asan_options=$3 snaps=$work/snaps-$1-$RANDOM
  local binary=$build/viewer/luxo
  [ "$program" = vorn ] && binary=$build/converter/vorn
  ASAN_OPTIONS=$asan_options UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$binary" --display=headless --mount=C:"$work/pictures" --keys-file="$script" \
    --snap-dir="$snaps" >"$work/out" 2>"$work/err" &
  local pid=$!
  local first last status=0
  first=$(size_when "$pid" "$snaps/0001.png") || first=0
  last=$(size_when "$pid" "$snaps/0002.png") || last=0
  wait "$pid" || status=$?
  if ((status != 0)) || [ -s "$work/err" ]; then
    echo "soak: $program ended with status $status" >&2
    cat "$work/err" >&2
    return 1
  fi
  if ! grep -q SOAKEND "$snaps/final.txt" || ((first == 0 || last == 0)); then
    echo "soak: $program ended before its keys did" >&2
    return 1
  fi
  echo "$first $last"
}

failed=0
for program in luxo vorn; do
  make_script "$program" "$keys" >"$work/$program-keys"
  run_soak "$program" "$work/$program-keys" detect_leaks=1 >/dev/null || { failed=1; continue; }
  sizes=$(run_soak "$program" "$work/$program-keys" \
    detect_leaks=1:quarantine_size_mb=0:thread_local_quarantine_size_kb=0) || {
    failed=1
    continue
  }
  read -r first last <<<"$sizes"
  growth=$((last - first))
  echo "$program: $(wc -w <"$work/$program-keys") tokens; resident ${first} kB after 1,000 keys, ${last} kB at the end (growth ${growth} kB)"
  if ((growth >= 1024)); then
    echo "soak: $program grew by ${growth} kB" >&2
    failed=1
  fi
done
exit $failed
