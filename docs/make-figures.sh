#!/usr/bin/env bash
# Makes the report figure of one set of points with the program's --export
# and the plotting library's default figure of the same points beside it,
# for looking at both: docs/figure-pca-demo.png and docs/figure-matplotlib.png
# (6 by 4 inches at 150 dpi). Needs a build (PROGRAM, else build/pca_demo)
# and Debian's python3-matplotlib.
set -eu
cd "$(dirname "$0")/.."
program=${PROGRAM:-build/pca_demo}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
points=$work/temperature.csv
# The points: a warming series with noise, the same every time.
/usr/bin/python3 - "$points" <<'PY'
import random, sys
random.seed(3)
with open(sys.argv[1], "w") as f:
    f.write("time,temperature\n")
    for i in range(60):
        t = i * 0.5
        f.write(f"{t},{18 + 0.4 * t + random.gauss(0, 1.2):.3f}\n")
PY
"$program" "$points" --export docs/figure-pca-demo.png --width 900 --height 600 --dpi 150
MPLBACKEND=Agg /usr/bin/python3 - "$points" docs/figure-matplotlib.png <<'PY'
import sys
import numpy as np
import matplotlib.pyplot as plt
data = np.genfromtxt(sys.argv[1], delimiter=",", names=True)
x, y = data["time"], data["temperature"]
# The orthogonal line: through the centroid along the principal axis.
cx, cy = x.mean(), y.mean()
w, v = np.linalg.eigh(np.cov(np.vstack([x - cx, y - cy])))
dx, dy = v[:, np.argmax(w)]
fig, ax = plt.subplots(figsize=(6, 4))
ax.scatter(x, y)
t = np.array([x.min() - cx, x.max() - cx]) / dx
ax.plot(cx + t * dx, cy + t * dy, color="red", label="Orthogonal fit")
ax.set_xlabel("time")
ax.set_ylabel("temperature")
ax.legend()
fig.savefig(sys.argv[2], dpi=150)
PY
echo "docs/figure-pca-demo.png docs/figure-matplotlib.png"
