#!/usr/bin/env bash
# Speed of the batch modes against the common tools, on this machine, in one
# run, alternating: 1,000 pictures through `luxo --export-dir` against a shell
# loop of netpbm's macptopbm and against `xargs -P$(nproc)` running it; 1,000
# printer-art files through `vorn --convert --out-dir` against
# `xargs -P$(nproc)` running ansilove; one `luxo --export` against one
# macptopbm. Prints the times (best of the rounds) and the ratios.
#
#   bash bench/cli_speed.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=${1:-build}
rounds=${2:-3}
luxo=$(realpath "$build/viewer/luxo")
vorn=$(realpath "$build/converter/vorn")
samples=$(realpath "$(dirname "$0")/../data/samples")
for tool in macptopbm ansilove; do
  command -v "$tool" >/dev/null || { echo "cli_speed: $tool is not installed" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pics" "$work/art"
samples_list=("$samples"/*.MAC)
for i in $(seq 0 999); do
  cp "${samples_list[i % ${#samples_list[@]}]}" "$work/pics/P$i.MAC"
  {
    for line in $(seq 1 40); do printf '%*s/\\__/\\ %d  (o.o)  #%03d\r\n' $((line % 30)) '' "$i" "$line"; done
  } >"$work/art/A$i.TXT"
done
cd "$work"
jobs=$(nproc)

now() { date +%s.%N; }
# Runs a command line and prints its seconds.
timed() {
  rm -rf out && mkdir out
  local start end
  start=$(now)
  bash -c "$1" >/dev/null 2>&1
  end=$(now)
  echo "$end - $start" | bc -l
}

declare -A best
record() {
  local name=$1 t=$2
  if [[ -z ${best[$name]:-} ]] || (($(echo "$t < ${best[$name]}" | bc -l))); then best[$name]=$t; fi
}

for round in $(seq 1 "$rounds"); do
  record luxo_dir "$(timed "'$luxo' --export-dir=out --format=pbm pics/*.MAC")"
  record macp_loop "$(timed "for f in pics/*.MAC; do macptopbm -extraskip 128 \"\$f\" > out/\$(basename \"\$f\" .MAC).pbm; done")"
  record macp_xargs "$(timed "ls pics/*.MAC | xargs -P$jobs -I{} sh -c 'macptopbm -extraskip 128 {} > out/\$(basename {} .MAC).pbm'")"
  record vorn_dir "$(timed "'$vorn' --convert --out-dir=out art/*.TXT")"
  record ansi_xargs "$(timed "ls art/*.TXT | xargs -P$jobs -I{} sh -c 'ansilove -q -o out/\$(basename {} .TXT).png {}'")"
  one_luxo=0 one_macp=0
  for k in $(seq 1 20); do
    one_luxo=$(echo "$one_luxo + $(timed "'$luxo' --export=out/one.pbm pics/P1.MAC")" | bc -l)
    one_macp=$(echo "$one_macp + $(timed "macptopbm -extraskip 128 pics/P1.MAC > out/one.pbm")" | bc -l)
  done
  record luxo_one "$(echo "$one_luxo / 20" | bc -l)"
  record macp_one "$(echo "$one_macp / 20" | bc -l)"
done

for name in luxo_dir macp_loop macp_xargs vorn_dir ansi_xargs luxo_one macp_one; do
  printf '%-12s %8.4f s\n' "$name" "${best[$name]}"
done
ratio() { printf '%-40s %6.1fx (wanted %s)\n' "$1" "$(echo "${best[$2]} / ${best[$3]}" | bc -l)" "$4"; }
ratio "export-dir vs macptopbm loop" macp_loop luxo_dir ">= 10"
ratio "export-dir vs xargs -P$jobs macptopbm" macp_xargs luxo_dir ">= 1.5"
ratio "vorn --out-dir vs xargs -P$jobs ansilove" ansi_xargs vorn_dir ">= 10"
ratio "one macptopbm vs one luxo --export" macp_one luxo_one ">= 1"
