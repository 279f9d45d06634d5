#!/usr/bin/python3
"""Compares the benchmarks of pca_bench with NumPy doing the same work.

Each comparison is one function in COMPARISONS: it runs what it needs and
prints its figures. Run from anywhere:

    bench/compare.py [--bench build/bench/pca_bench] [--repetitions 5]

Uses Debian's python3-numpy and python3-matplotlib (the /usr/bin/python3
interpreter); matplotlib draws with its Agg backend.
"""

import argparse
import json
import os
import subprocess
import sys
import timeit

import numpy as np

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_BENCH = os.path.join(REPO, "build", "bench", "pca_bench")


def run_pca_bench(bench, benchmark_filter, repetitions):
    """Runs pca_bench on the benchmarks matching the filter; returns
    {name: {"real_time": seconds, ...counters}}, the median of the repetitions
    when there are several."""
    command = [bench, "--benchmark_filter=" + benchmark_filter, "--benchmark_format=json"]
    if repetitions > 1:
        command += ["--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=true"]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    results = {}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("error_occurred"):
            sys.exit("%s: %s" % (entry["name"], entry.get("error_message", "failed")))
        if repetitions > 1 and entry.get("aggregate_name") != "median":
            continue
        name = entry.get("run_name", entry["name"])
        row = dict(entry)
        row["real_time"] = entry["real_time"] * scale[entry["time_unit"]]
        results[name] = row
    return results


def unit_disc_points(n, seed=1):
    """n points uniformly distributed in the unit disc, as an (n, 2) array of
    interleaved x, y: the layout of the contiguous benchmark."""
    rng = np.random.default_rng(seed)
    angle = 2 * np.pi * rng.random(n)
    distance = np.sqrt(rng.random(n))
    return np.column_stack((distance * np.cos(angle), distance * np.sin(angle)))


def numpy_fit(points):
    """Centroid, covariance and eigen system of an (n, 2) array of points:
    the fit's work in NumPy as one usually writes it."""
    centroid = points.mean(axis=0)
    offsets = points - centroid
    covariance = offsets.T @ offsets
    values, vectors = np.linalg.eigh(covariance)
    return centroid, vectors[:, 1], 1 - values[0] / values[1]


def numpy_fit_rows(rows):
    """The same on a (2, n) array, one row of x and one of y: NumPy's faster
    layout, where each reduction runs along contiguous memory."""
    centroid = rows.mean(axis=1, keepdims=True)
    offsets = rows - centroid
    covariance = offsets @ offsets.T
    values, vectors = np.linalg.eigh(covariance)
    return centroid[:, 0], vectors[:, 1], 1 - values[0] / values[1]


def median_seconds(function, repetitions, number):
    """The median time of one call, over repetitions of `number` calls."""
    times = timeit.repeat(function, repeat=repetitions, number=number)
    return sorted(times)[len(times) // 2] / number


def print_table(title, rows):
    print(title)
    width = max(len(label) for label, _ in rows)
    for label, value in rows:
        print("  %-*s  %s" % (width, label, value))
    print()


def compare_fit(args):
    """BM_Fit against BM_FitContiguous and NumPy at one million points."""
    n = 1000000
    bench = run_pca_bench(args.bench, "BM_Fit", args.repetitions)
    fit = bench["BM_Fit/%d" % n]
    contiguous = bench["BM_FitContiguous/%d" % n]

    points = unit_disc_points(n)
    rows = np.ascontiguousarray(points.T)
    repetitions = max(args.repetitions, 5)
    numpy_points_seconds = median_seconds(lambda: numpy_fit(points), repetitions, 10)
    numpy_rows_seconds = median_seconds(lambda: numpy_fit_rows(rows), repetitions, 10)
    numpy_seconds = min(numpy_points_seconds, numpy_rows_seconds)

    list_seconds = fit["real_time"]
    contiguous_seconds = contiguous["real_time"]
    bytes_per_point = fit.get("bytes_per_point", float("nan"))

    def verdict(ok):
        return "goal met" if ok else "GOAL MISSED"

    print_table("Least-squares fit of %d points" % n, [
        ("BM_Fit (std::list of points)", "%.3f ms" % (list_seconds * 1e3)),
        ("BM_FitContiguous (array)", "%.3f ms" % (contiguous_seconds * 1e3)),
        ("NumPy, (n, 2) array", "%.3f ms" % (numpy_points_seconds * 1e3)),
        ("NumPy, (2, n) array", "%.3f ms" % (numpy_rows_seconds * 1e3)),
        ("BM_Fit / faster NumPy", "%.2f  (goal <= 1: %s)" % (list_seconds / numpy_seconds,
                                                             verdict(list_seconds <= numpy_seconds))),
        ("BM_Fit / BM_FitContiguous", "%.2f  (goal <= 4: %s)" % (list_seconds / contiguous_seconds,
                                                                 verdict(list_seconds <= 4 * contiguous_seconds))),
        ("bytes per point in the list", "%.1f  (goal <= 80: %s)" % (bytes_per_point,
                                                                   verdict(bytes_per_point <= 80))),
    ])


def matplotlib_draw_seconds(x, y, marker_px, edge_px, repetitions):
    """The median time of fig.canvas.draw() for markers at (x, y) and one
    line on a 500 by 500 Agg image: markers `marker_px` pixels across with an
    outline `edge_px` pixels wide, in blue, and a red line 2 pixels wide
    across the window [-1, 1] x [-1, 1]."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    dpi = 100
    points_per_pixel = 72 / dpi
    figure = plt.figure(figsize=(500 / dpi, 500 / dpi), dpi=dpi)
    axes = figure.add_axes([0, 0, 1, 1])
    axes.set_axis_off()
    axes.set_xlim(-1, 1)
    axes.set_ylim(-1, 1)
    axes.plot(x, y, "o", color="blue", markersize=marker_px * points_per_pixel,
              markeredgewidth=edge_px * points_per_pixel)
    axes.plot([-1, 1], [-0.3, 0.4], "-", color="red", linewidth=2 * points_per_pixel)
    figure.canvas.draw()  # the first draw builds caches; time the redraws
    if figure.canvas.get_width_height() != (500, 500):
        sys.exit("matplotlib drew %s, not 500 by 500" % (figure.canvas.get_width_height(),))
    seconds = median_seconds(figure.canvas.draw, repetitions, 1)
    plt.close(figure)
    return seconds


def compare_redraw(args):
    """BM_Redraw against matplotlib drawing as many markers, and against one
    drawEllipse per point."""
    n = 1000000
    bench = run_pca_bench(args.bench, "BM_Redraw", args.repetitions)
    redraw = bench["BM_Redraw/%d" % n]["real_time"]
    redraw_100k = bench["BM_Redraw/100000"]["real_time"]
    ellipse_100k = bench["BM_RedrawPerPointEllipse/100000"]["real_time"]

    x, y = unit_disc_points(n).T
    repetitions = max(args.repetitions, 5)
    # The canvas's mark: a disc 3 pixels across outlined by a pen 2 pixels
    # wide, 5 pixels across in all; and a plain 3-pixel disc.
    outlined = matplotlib_draw_seconds(x, y, 3, 2, repetitions)
    plain = matplotlib_draw_seconds(x, y, 3, 0, repetitions)

    def verdict(ok):
        return "goal met" if ok else "GOAL MISSED"

    print_table("Redraw of a 500 by 500 canvas with %d points and their line" % n, [
        ("BM_Redraw/%d (with the fit)" % n, "%.1f ms" % (redraw * 1e3)),
        ("matplotlib, 3 px disc + 2 px outline", "%.1f ms" % (outlined * 1e3)),
        ("matplotlib, plain 3 px disc", "%.1f ms" % (plain * 1e3)),
        ("BM_Redraw / matplotlib, same mark", "%.3f  (goal <= 0.25: %s)" % (redraw / outlined,
                                                                            verdict(redraw <= outlined / 4))),
        ("BM_Redraw / matplotlib, plain disc", "%.3f  (goal <= 0.25: %s)" % (redraw / plain,
                                                                             verdict(redraw <= plain / 4))),
        ("BM_Redraw/100000", "%.2f ms" % (redraw_100k * 1e3)),
        ("BM_RedrawPerPointEllipse/100000", "%.1f ms" % (ellipse_100k * 1e3)),
        ("per-point ellipse / BM_Redraw at 100000", "%.1f  (goal >= 50: %s)" % (ellipse_100k / redraw_100k,
                                                                              verdict(ellipse_100k >= 50 * redraw_100k))),
    ])


def compare_read_points(args):
    """BM_ReadPoints against numpy.loadtxt of the very same file, and against
    the bare std::from_chars loop over its bytes."""
    import tempfile
    n = 1000000
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "points.csv")
        os.environ["PCA_BENCH_POINTS_FILE"] = path
        try:
            bench = run_pca_bench(args.bench, "BM_ReadPoints", args.repetitions)
        finally:
            del os.environ["PCA_BENCH_POINTS_FILE"]
        read = bench["BM_ReadPoints/%d" % n]["real_time"]
        array = bench["BM_ReadPointsArray/%d" % n]["real_time"]
        floor = bench["BM_ReadPointsFloor/%d" % n]["real_time"]
        loadtxt = median_seconds(lambda: np.loadtxt(path, delimiter=",", skiprows=1), max(1, args.repetitions // 2), 1)
        if np.loadtxt(path, delimiter=",", skiprows=1).shape != (n, 2):
            sys.exit("numpy.loadtxt read the wrong number of points")

    def verdict(ok):
        return "goal met" if ok else "GOAL MISSED"

    print_table("Reading a point file of %d shortest-form lines" % n, [
        ("BM_ReadPoints (into the point store)", "%.1f ms" % (read * 1e3)),
        ("BM_ReadPointsArray (the reader alone)", "%.1f ms" % (array * 1e3)),
        ("BM_ReadPointsFloor (bare from_chars)", "%.1f ms" % (floor * 1e3)),
        ("numpy.loadtxt", "%.1f ms" % (loadtxt * 1e3)),
        ("BM_ReadPoints / numpy.loadtxt", "%.3f  (goal <= 0.1: %s)" % (read / loadtxt, verdict(read <= loadtxt / 10))),
        ("BM_ReadPoints / floor", "%.2f  (goal <= 2: %s)" % (read / floor, verdict(read <= 2 * floor))),
        ("BM_ReadPointsArray / floor", "%.2f" % (array / floor)),
    ])


def compare_floor(args):
    """The redraw and fit goals as ratios within one run of pca_bench: the
    store walk is the floor."""
    bench = run_pca_bench(args.bench, "BM_StoreWalk/1000000$|BM_Redraw/1000000$|BM_Redraw/10000000$|"
                          "BM_RedrawHiDpi/1000000$|BM_Fit/1000000$|BM_RedrawAfterChange/1000000$",
                          args.repetitions)
    t = {name: row["real_time"] for name, row in bench.items()}
    walk = t["BM_StoreWalk/1000000"]
    redraw = t["BM_Redraw/1000000"]

    def ratio(label, value, goal):
        return (label, "%.2f  (goal <= %g: %s)" % (value, goal, "goal met" if value <= goal else "GOAL MISSED"))

    print_table("Against the floor, in one run", [
        ("BM_StoreWalk/1000000", "%.2f ms" % (walk * 1e3)),
        ("BM_Redraw/1000000", "%.2f ms" % (redraw * 1e3)),
        ("BM_Redraw/10000000", "%.1f ms" % (t["BM_Redraw/10000000"] * 1e3)),
        ("BM_RedrawHiDpi/1000000", "%.2f ms" % (t["BM_RedrawHiDpi/1000000"] * 1e3)),
        ("BM_Fit/1000000", "%.2f ms" % (t["BM_Fit/1000000"] * 1e3)),
        ratio("BM_Redraw/1000000 / BM_StoreWalk/1000000", redraw / walk, 2),
        ratio("BM_Redraw/10000000 / BM_Redraw/1000000", t["BM_Redraw/10000000"] / redraw, 12),
        ratio("BM_RedrawHiDpi/1000000 / BM_Redraw/1000000", t["BM_RedrawHiDpi/1000000"] / redraw, 1.5),
        ratio("BM_Fit/1000000 / BM_StoreWalk/1000000", t["BM_Fit/1000000"] / walk, 2),
        ("BM_RedrawAfterChange/1000000 / BM_StoreWalk/1000000 (after a click: copy, fit, draw)",
         "%.2f" % (t["BM_RedrawAfterChange/1000000"] / walk)),
    ])


# One function per comparison; each takes the parsed arguments.
COMPARISONS = [compare_fit, compare_redraw, compare_read_points, compare_floor]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", default=DEFAULT_BENCH, help="the pca_bench executable")
    parser.add_argument("--repetitions", type=int, default=5,
                        help="runs of each benchmark; the median is compared")
    parser.add_argument("--only", choices=[c.__name__[len("compare_"):] for c in COMPARISONS],
                        help="run only this comparison")
    args = parser.parse_args()
    if not os.access(args.bench, os.X_OK):
        sys.exit("%s not found: build it first (make build, or cmake --build build --target pca_bench)"
                 % args.bench)
    for comparison in COMPARISONS:
        if args.only in (None, comparison.__name__[len("compare_"):]):
            comparison(args)


if __name__ == "__main__":
    main()
