"""The click benchmark (window_test.py --bench-click N): the time from a click
to its point on the screen with N points in the store.
"""
import math
import os
import random
import time

from screen_image import is_blue
from window_session import TIMEOUT
from x_probe import X_probe
from main_window import canvas_points, start


def bench_click(s, points=1000, clicks=12):
    """Click to pixels: with `points` points in the store, the time from a
    click's press until its point is on the screen, read as fast as Xlib
    gives a small square around the click. Prints each click's time; a shot
    of the square takes a fraction of a millisecond. Up to 20 000 points
    are generated with Ctrl+G; more are opened from a file, in a disc in the
    view's lower right quarter, away from the clicks."""
    if points <= 20000:
        lay, img = start(s)
        for _ in range(points // 200):
            s.key(s.main, "ctrl+g")
    else:
        path = os.path.join(s.out, "bench-click-points.csv")
        random.seed(1)
        with open(path, "w") as f:
            f.write("x,y\n-1,-1\n1,1\n")
            for _ in range(points - 2):
                r, a = 0.5 * math.sqrt(random.random()), random.random() * 2 * math.pi
                f.write("%.6f,%.6f\n" % (0.5 + r * math.cos(a), -0.5 + r * math.sin(a)))
        lay, img = start(s, args=[path])
    s.wait_shot(lambda im: len(canvas_points(im, lay)) > (100 if points <= 20000 else 2), "the points")
    s.settled(lay.canvas)
    x0, y0, x1, y1 = lay.canvas
    spots = [(x0 + 20 + 30 * (i % 4), y0 + 20 + 30 * (i // 4)) for i in range(clicks)]   # beyond the disc
    probe = X_probe(s.env["DISPLAY"])
    times, reads = [], 0
    try:
        for (x, y) in spots:
            s.move(x, y)
            time.sleep(0.3)
            pressed = time.perf_counter()
            probe.button(True)
            while not any(is_blue(*p) for p in probe.pixels(x - 4, y - 4, 9, 9)):
                reads += 1
                if time.perf_counter() - pressed > TIMEOUT:
                    s.fail("no point showed at (%d, %d) after the click" % (x, y))
            times.append(time.perf_counter() - pressed)
            probe.button(False)
            time.sleep(0.2)
    finally:
        probe.close()
    for t in times:
        print("click to pixels: %.1f ms" % (t * 1e3))
    ordered = sorted(times)
    print("median over %d clicks at %d points: %.1f ms (min %.1f, max %.1f; %.2f ms a read)" %
          (len(times), points, ordered[len(ordered) // 2] * 1e3, ordered[0] * 1e3, ordered[-1] * 1e3,
           sum(times) * 1e3 / max(1, reads + len(times))))
