#!/usr/bin/env bash
# The converter reading a charset against reading bytes, whole processes:
# `vorn --convert --charset=utf-8` and `vorn --convert` on the same files of
# about 60 MB (just under the converter's 64 MB limit): printer art of ASCII
# shades, art of block elements, box drawing and Braille mixed with ASCII
# at random (the hardest to read quickly), art of Braille patterns alone (as
# drawille makes it), and one line of mixed art with no line end; and eight
# files of mixed art in one parallel batch. The two commands of a pair run alternately, RUNS times
# each (default 5); prints the median times, the peak resident memory of
# each, and their ratios (charset / bytes).
#
#   bash bench/charset-speed.sh [BUILD_DIR]   (default: build, a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
vorn=$(realpath "$build/converter/vorn")
[[ -x $vorn ]] || { echo "no $vorn: build first" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "charset-speed: GNU time (/usr/bin/time) is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$vorn" "${RUNS:-5}" <<'PYTHON'
import os, random, statistics, subprocess, sys, time

work, vorn, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
size = 60 * 1024 * 1024
r = random.Random(7)


def write(name, alphabet, line_end):
    lines = ["".join(r.choice(alphabet) for _ in range(132)) + line_end for _ in range(500)]
    with open(os.path.join(work, name), "w", encoding="utf-8", newline="") as f:
        written, i = 0, 0
        while written < size:
            line = lines[i % 500]
            f.write(line)
            written += len(line.encode())
            i += 1


ascii_art = " .:-=+*#%@MWAVY/\\|()"
unicode_art = " .:-=+*#%@" + "\u2588\u2591\u2592\u2593\u2580\u2584\u2800\u28ff\u2847\u2571\u2500\u2502"
write("ascii.txt", ascii_art, "\r\n")
write("unicode.txt", unicode_art, "\r\n")
write("flat.txt", unicode_art, "")
write("braille.txt", "".join(chr(0x2800 + i) for i in range(256)), "\n")
batch = os.path.join(work, "batch")
os.mkdir(batch)
for i in range(8):
    os.link(os.path.join(work, "unicode.txt"), os.path.join(batch, f"u{i}.txt"))


def run_once(args):
    """Wall seconds and peak resident kilobytes of one whole process."""
    out = os.path.join(work, "out")
    subprocess.run(["rm", "-rf", out, os.path.join(work, "o.mac")], check=True)
    peak = os.path.join(work, "peak")
    # GNU time measures the program's own peak: a child of this script
    # would count the script's memory from before it started the program.
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak, vorn, "--convert"] + args,
                          cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"charset-speed: vorn {' '.join(args)} failed")
    return seconds, int(open(peak).read().split()[-1])


print(f"{'file':<34} {'bytes':>9} {'charset':>9} {'ratio':>6}   {'bytes':>9} {'charset':>9} {'ratio':>6}")
print(f"{'':<34} {'time':>9} {'time':>9} {'':>6}   {'memory':>9} {'memory':>9}")
cases = [
    ("ASCII art, 60 MB with line ends", ["ascii.txt", "o.mac"]),
    ("Unicode art, 60 MB with line ends", ["unicode.txt", "o.mac"]),
    ("Braille art, 60 MB with line ends", ["braille.txt", "o.mac"]),
    ("Unicode art, 60 MB, no line end", ["flat.txt", "o.mac"]),
    ("eight of those with line ends", ["--out-dir=out"] + [f"batch/u{i}.txt" for i in range(8)]),
]
for name, args in cases:
    plain, decoded = [], []
    for _ in range(runs):
        plain.append(run_once(args))
        decoded.append(run_once(["--charset=utf-8"] + args))
    t_plain = statistics.median(t for t, _ in plain)
    t_decoded = statistics.median(t for t, _ in decoded)
    m_plain = max(m for _, m in plain) / 1024
    m_decoded = max(m for _, m in decoded) / 1024
    print(f"{name:<34} {t_plain * 1000:7.1f}ms {t_decoded * 1000:7.1f}ms {t_decoded / t_plain:5.2f}x"
          f"   {m_plain:7.1f}MB {m_decoded:7.1f}MB {m_decoded / m_plain:5.2f}x")
PYTHON
