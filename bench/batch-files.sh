#!/usr/bin/env bash
# Whole-process timings of how the batch modes make their output files, as
# ratios of two runs of the same program:
#
#   cores   luxo --export-dir of 3,000 PBMs on one core (taskset) against
#           the same on six: how far the parallel workers scale when every
#           output is a new file in one folder (wanted: at least 3x);
#   force   luxo --export-dir and vorn --convert --out-dir with --force into
#           a folder holding every output already, against the same into an
#           empty folder: the cost of replacing files safely (wanted: at
#           most 1.3x);
#   floor   the least any safe replacement must do, as plain commands: the
#           fresh export, then sync (the new files on the disk before any
#           old one goes) and rm of the old files (their space freed, by
#           parallel rm),
#           against the fresh export alone. Where this is above 1.3x, so is
#           every --force.
#
# The two commands of a pair run alternately, RUNS times each (default 5);
# the medians and their ratio are printed, one line a pair.
#
#   bash bench/batch-files.sh [BUILD_DIR]      (default: build, a Release build)
#
# The files are made in a scratch folder under BENCH_DIR (default: TMPDIR,
# else /tmp), so that other file systems can be compared.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
luxo=$(realpath "$build/viewer/luxo")
vorn=$(realpath "$build/converter/vorn")
for program in "$luxo" "$vorn"; do
  [[ -x $program ]] || { echo "no $program: build first" >&2; exit 2; }
done
command -v taskset >/dev/null || { echo "batch-files: taskset is not installed" >&2; exit 2; }
cores=$(nproc)
((cores >= 6)) || echo "batch-files: only $cores cores; the core pair uses 0-$((cores - 1))" >&2
many=0-$((cores < 6 ? cores - 1 : 5))

work=$(mktemp -d -p "${BENCH_DIR:-${TMPDIR:-/tmp}}")
trap 'rm -rf "$work"' EXIT
mkdir "$work/pics" "$work/art"
samples=(data/samples/*.MAC)
for i in $(seq 0 2999); do cp "${samples[i % ${#samples[@]}]}" "$work/pics/P$i.MAC"; done
for i in $(seq 0 999); do
  for line in $(seq 1 40); do printf '%*s/\\__/\\ %d  (o.o)  #%03d\r\n' $((line % 30)) '' "$i" "$line"; done \
    >"$work/art/A$i.TXT"
done
cd "$work"

now_us() { echo $(($(date +%s%N) / 1000)); }

# Each run writes into a folder of its own, and the folders of a pair are
# removed only after it: ext4 without a journal takes longer to make files
# while many were removed in the last minutes, so removing a folder between
# two runs would time its allocator instead of the program.
count=0
# Runs SETUP untimed, then COMMAND, and prints COMMAND's wall time in
# microseconds; "{out}" in both is the run's folder.
time_once() {
  count=$((count + 1))
  local out=runs/$count start end
  bash -c "${1//\{out\}/$out}" >/dev/null 2>&1
  start=$(now_us)
  bash -c "${2//\{out\}/$out}" >/dev/null 2>&1 || true
  end=$(now_us)
  echo $((end - start))
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# pair NAME SETUP_A COMMAND_A SETUP_B COMMAND_B: the medians of A and B and
# A / B.
pair() {
  local name=$1 i
  : >a.times && : >b.times
  mkdir runs
  for ((i = 0; i < runs; i++)); do
    time_once "$2" "$3" >>a.times
    time_once "$4" "$5" >>b.times
  done
  rm -rf runs
  local a b
  a=$(median <a.times)
  b=$(median <b.times)
  awk -v n="$name" -v a="$a" -v b="$b" \
    'BEGIN {printf "%-52s %10.1f ms %10.1f ms %7.2fx\n", n, a / 1000, b / 1000, a / b}'
}

fresh="mkdir {out} && sync"
export_pics="'$luxo' --export-dir={out} --format=pbm pics/*.MAC"
convert_art="'$vorn' --convert --out-dir={out} art/*.TXT"

printf "%-52s %13s %13s %8s\n" "pair (A / B)" "A" "B" "ratio"
pair "export-dir 3,000 PBMs: 1 core / cores $many" \
  "$fresh" "taskset -c 0 $export_pics" "$fresh" "taskset -c $many $export_pics"
pair "export-dir 3,000 PBMs: --force over all / fresh" \
  "$fresh && $export_pics && sync" "$export_pics --force" "$fresh" "$export_pics"
pair "convert 1,000 files: --force over all / fresh" \
  "$fresh && $convert_art && sync" "$convert_art --force" "$fresh" "$convert_art"
export_old="'$luxo' --export-dir={out}/old --format=pbm pics/*.MAC"
export_new="'$luxo' --export-dir={out}/new --format=pbm pics/*.MAC"
# The old files are removed by as many rm at once as there are cores.
remove_old="printf '%s\\0' {out}/old/* | xargs -0 -P $cores -n 200 rm"
old_outputs="mkdir -p {out}/old && $export_old && mkdir {out}/new && sync"
pair "floor: fresh export, sync, rm of the old / fresh" \
  "$old_outputs" "$export_new && sync && $remove_old" "$old_outputs" "$export_new"
