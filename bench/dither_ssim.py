"""Scores black-and-white pictures against their grey source as a viewer
sees them: both in linear light, both blurred by a Gaussian of sigma 1.5
pixels (the eye at a normal viewing distance), then compared by SSIM.

    dither_ssim.py SOURCE.pgm RESULT.pbm [RESULT.pbm ...]

SOURCE is an 8-bit sRGB grey PGM (P5); each RESULT a PBM (P4) of the same
size. Prints one SSIM a RESULT, in order.
"""
import sys

import numpy as np
from scipy.ndimage import gaussian_filter


def read_netpbm(path):
    data = open(path, "rb").read()
    fields = []
    at = 0
    wanted = 3 if data[:2] == b"P4" else 4
    while len(fields) < wanted:
        while data[at : at + 1].isspace():
            at += 1
        if data[at : at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        start = at
        while not data[at : at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    magic, width, height = fields[0], int(fields[1]), int(fields[2])
    if magic == b"P4":
        row = (width + 7) // 8
        bits = np.frombuffer(data, np.uint8, row * height, at).reshape(height, row)
        # 1 is black in a PBM.
        return 1.0 - np.unpackbits(bits, axis=1)[:, :width].astype(np.float64)
    if magic == b"P5" and int(fields[3]) == 255:
        grey = np.frombuffer(data, np.uint8, width * height, at).reshape(height, width)
        c = grey.astype(np.float64) / 255.0
        return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    raise SystemExit(f"{path}: not an 8-bit P5 or a P4 file")


def ssim(a, b):
    # The usual SSIM: Gaussian window of sigma 1.5, K1 0.01, K2 0.03, range 1.
    c1, c2 = 0.01**2, 0.03**2
    blur = lambda x: gaussian_filter(x, 1.5, truncate=3.5)
    mu_a, mu_b = blur(a), blur(b)
    var_a = blur(a * a) - mu_a**2
    var_b = blur(b * b) - mu_b**2
    cov = blur(a * b) - mu_a * mu_b
    s = ((2 * mu_a * mu_b + c1) * (2 * cov + c2)) / (
        (mu_a**2 + mu_b**2 + c1) * (var_a + var_b + c2)
    )
    return float(s.mean())


def main():
    source = gaussian_filter(read_netpbm(sys.argv[1]), 1.5)
    for path in sys.argv[2:]:
        result = read_netpbm(path)
        if result.shape != source.shape:
            raise SystemExit(f"{path}: {result.shape} is not the source's {source.shape}")
        print(f"{ssim(source, gaussian_filter(result, 1.5)):.4f}")


main()
