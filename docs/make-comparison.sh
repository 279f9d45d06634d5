#!/bin/sh
# Makes the two pictures of docs/figures.md from one point set: the figure
# the program exports (pca_demo --export) and matplotlib's default figure of
# the same points with the same line, both 6 by 4 inches at 150 dpi.
#
#   docs/make-comparison.sh [PROGRAM]     (default: build/pca_demo)
#
# Needs Debian's python3 (/usr/bin/python3) with numpy and matplotlib (scripts/install-deps installs
# them). Writes docs/figure-points.csv (the points, made again from a fixed
# seed), docs/figure-ours.png and docs/figure-matplotlib.png.
set -eu
cd "$(dirname "$0")/.."
program=${1:-build/pca_demo}
points=docs/figure-points.csv

/usr/bin/python3 - "$points" <<'PY'
import random, sys
# 150 readings of a temperature rising with time, with noise: a seeded
# stream, the same points on every run.
rng = random.Random(20260103)
with open(sys.argv[1], "w") as f:
    f.write("time,temperature\n")
    for i in range(150):
        t = round(rng.uniform(0, 120), 2)
        f.write("%s,%s\n" % (t, round(14.0 + 0.11 * t + rng.gauss(0, 1.2), 2)))
PY

"$program" "$points" --export docs/figure-ours.png --dpi 150 --width 900 --height 600

/usr/bin/python3 - "$points" docs/figure-matplotlib.png <<'PY'
import sys
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np

data = np.genfromtxt(sys.argv[1], delimiter=",", names=True)
x, y = data["time"], data["temperature"]
# The orthogonal (total least squares) line: through the centroid, along
# the main axis of the points' scatter matrix.
cx, cy = x.mean(), y.mean()
w, v = np.linalg.eigh(np.cov(np.vstack([x - cx, y - cy])))
dx, dy = v[:, np.argmax(w)]
xs = np.array([x.min(), x.max()])
# matplotlib's defaults throughout: only the size and resolution are ours.
fig, ax = plt.subplots(figsize=(6, 4), dpi=150)
ax.scatter(x, y)
ax.plot(xs, cy + dy / dx * (xs - cx), color="red", label="Orthogonal fit")
ax.set_xlabel("time")
ax.set_ylabel("temperature")
ax.legend()
fig.savefig(sys.argv[2])
PY
ls -l docs/figure-ours.png docs/figure-matplotlib.png
