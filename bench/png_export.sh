#!/usr/bin/env bash
# A PNG export against a PBM export of the same picture, whole process,
# written to standard output: the median wall time of each (the two run
# alternately, RUNS times each, default 201) and their ratio; then the
# PNG's size against the smallest zlib makes of the picture (level 9, the
# best of the five PNG filters, default or filtered strategy).
#
#   bash bench/png_export.sh [BUILD_DIR] [PICTURE]   (default: build, RINGS)
#
# Wanted: time at most 1.6x the PBM export's, size at most 1.25x zlib's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
picture=${2:-data/samples/RINGS.MAC}
luxo=$build/viewer/luxo
[[ -x $luxo ]] || { echo "no $luxo: build first" >&2; exit 2; }

python3 - "$luxo" "$picture" "${RUNS:-201}" <<'EOF_PY'
import os, statistics, subprocess, sys, time, zlib

luxo, picture, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])

def run_once(fmt):
    null = os.open(os.devnull, os.O_WRONLY)
    start = time.perf_counter_ns()
    pid = os.posix_spawn(luxo, [luxo, "--export=-", "--format=" + fmt, picture], os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, null, 1)])
    _, status, _ = os.wait4(pid, 0)
    end = time.perf_counter_ns()
    os.close(null)
    if status != 0:
        sys.exit(f"luxo --export --format={fmt} failed")
    return (end - start) / 1e6

times = {"png": [], "pbm": []}
for _ in range(runs):
    for fmt in times:
        times[fmt].append(run_once(fmt))
png_ms, pbm_ms = (statistics.median(times[f]) for f in ("png", "pbm"))

def export(fmt):
    return subprocess.run([luxo, "--export=-", "--format=" + fmt, picture], check=True,
                          stdout=subprocess.PIPE).stdout

# The picture's rows from the PBM (1 = ink there, a lit pixel is 1 in the PNG).
pbm = export("pbm")
header_end = pbm.index(b"\n", pbm.index(b"\n") + 1) + 1
width, height = map(int, pbm[3:header_end].split())
row_bytes = (width + 7) // 8
rows = [bytes(255 - b for b in pbm[header_end + y * row_bytes:header_end + (y + 1) * row_bytes])
        for y in range(height)]

def filtered(kind):
    out = bytearray()
    prior = bytes(row_bytes)
    for row in rows:
        out.append(kind)
        for i, x in enumerate(row):
            a = row[i - 1] if i else 0
            b = prior[i]
            c = prior[i - 1] if i else 0
            if kind == 0: p = 0
            elif kind == 1: p = a
            elif kind == 2: p = b
            elif kind == 3: p = (a + b) // 2
            else:
                q = a + b - c
                pa, pb, pc = abs(q - a), abs(q - b), abs(q - c)
                p = a if pa <= pb and pa <= pc else b if pb <= pc else c
            out.append((x - p) & 255)
        prior = row
    return bytes(out)

def deflated(data, strategy):
    z = zlib.compressobj(9, zlib.DEFLATED, 15, 9, strategy)
    return len(z.compress(data) + z.flush())

smallest = min(deflated(filtered(k), s) for k in range(5)
               for s in (zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED))
# The PNG's deflated data: its IDAT chunks' contents.
png, at, png_bytes = export("png"), 8, 0
while at < len(png):
    length = int.from_bytes(png[at:at + 4], "big")
    if png[at + 4:at + 8] == b"IDAT":
        png_bytes += length
    at += 12 + length

print(f"picture {picture} ({width} x {height})")
print(f"{'PNG export':<28} {png_ms:8.2f} ms")
print(f"{'PBM export':<28} {pbm_ms:8.2f} ms")
print(f"{'time PNG / PBM':<28} {png_ms / pbm_ms:8.2f}x  (wanted <= 1.6)")
print(f"{'PNG data / zlib smallest':<28} {png_bytes / smallest:8.2f}x  "
      f"({png_bytes} / {smallest} bytes; wanted <= 1.25)")
EOF_PY
