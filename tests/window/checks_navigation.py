"""Checks of navigation: the zoom buttons, the wheel and View All, zooming to
a region, panning, focusing on a point, the history of views, and the
status bar's coordinates and summary.
"""
import os
import shutil
import tempfile
import time

from screen_image import column_groups, is_dark
from main_window import (BACK, COORDS, FOCUS, FORWARD, PAN, ZOOM_IN, ZOOM_OUT, ZOOM_RECT, add_points, canvas_points,
                         file_dialog, near, press_button, start, three_points, wait_points_at)


def check_zoom_buttons(s):
    """"Scaling factor X2" doubles distances from the centre, "1/2" halves
    them; Back becomes available after a zoom."""
    lay, img0 = start(s)
    img, offs, cx, cy = three_points(s, lay)
    back_before = img.crop(lay.button_rect(BACK))
    press_button(s, lay, ZOOM_IN)
    img = wait_points_at(s, lay, [(cx + 2 * dx, cy + 2 * dy) for dx, dy in offs], 4, "after Scaling factor X2")
    back_after = img.crop(lay.button_rect(BACK))
    s.expect(back_after.data != back_before.data, "the History Back button did not change its look (enabled) "
             "after a zoom", img)
    press_button(s, lay, ZOOM_OUT)
    wait_points_at(s, lay, [(cx + dx, cy + dy) for dx, dy in offs], 4, "after X2 then 1/2")
    press_button(s, lay, ZOOM_OUT)
    wait_points_at(s, lay, [(cx + dx / 2, cy + dy / 2) for dx, dy in offs], 4, "after another 1/2")


def check_navigation(s):
    """A wheel step zooms by 1.25 about the point under the pointer; Home
    (View All) brings back points that lie far outside the view, their box
    filling the canvas but for a margin. Leaves
    window-test-navigation-<stage>.png of each stage to look at."""
    lay, img = start(s)
    cx, cy = lay.centre()
    offs = [(-100, -60), (60, 30), (30, 100)]
    add_points(s, lay, offs)
    s.settled(lay.canvas)
    px, py = cx + offs[0][0], cy + offs[0][1]
    s.move(px, py)
    time.sleep(0.2)
    s.xdo("click", 4)
    # The first point stays under the pointer, the others move away from it.
    want = [(px + (cx + dx - px) * 1.25, py + (cy + dy - py) * 1.25) for dx, dy in offs]
    im = wait_points_at(s, lay, want, 4, "a wheel step up to zoom about the pointer")
    im.crop(lay.rect).save_png(os.path.join(s.out, "window-test-navigation-wheel.png"))

    for _ in range(4):
        press_button(s, lay, ZOOM_IN)
    im = s.wait_shot(lambda im: len(canvas_points(im, lay)) == 0, "the points out of the view after zooming in")
    im.crop(lay.rect).save_png(os.path.join(s.out, "window-test-navigation-lost.png"))
    s.key(s.main, "Home")
    s.wait_shot(lambda im: len(canvas_points(im, lay)) == 3, "Home (View All) to show the three points again")
    im = s.settled(lay.canvas)
    im.crop(lay.rect).save_png(os.path.join(s.out, "window-test-navigation-view_all.png"))
    found = canvas_points(im, lay)
    cw, ch = lay.size()
    xs, ys = [b[0] for b in found], [b[1] for b in found]
    # A square box: along the canvas's shorter side it fills 1/1.1 of it.
    span = max((max(xs) - min(xs)) / cw, (max(ys) - min(ys)) / ch)
    s.expect(0.85 < span < 0.95, "after View All the points span %.2f of the canvas, not about 0.91" % span, im)


def check_zoom_rect(s):
    """"Focus on region": a green rubber band follows the drag, and the
    dragged region then fills the view; Escape abandons a drag."""
    lay, img = start(s)
    cx, cy = lay.centre()
    # Points near two corners of the region to drag, and one outside it.
    offs = [(-50, -35), (55, 40), (150, 0)]
    add_points(s, lay, offs)
    before = s.settled(lay.canvas)
    press_button(s, lay, ZOOM_RECT)
    r = (cx - 60, cy - 50, cx + 70, cy + 50)       # 130 x 100 pixels
    s.drag(r[0], r[1], r[2], r[3], release=False)
    band = s.wait_shot(lambda im: sum(1 for x in range(r[0] + 5, r[2] - 5, 4)
                                      if im.pixel(x, r[1]) != (255, 255, 255)) > 20,
                       "the rubber band along the dragged rectangle")
    # The band is green drawn exclusive-or: white turns magenta, red yellow.
    def xor_green(p):
        return p[0], p[1] ^ 255, p[2]
    edge = [(x, y) for x in range(r[0] + 5, r[2] - 5) for y in (r[1], r[3])] + \
           [(x, y) for y in range(r[1] + 5, r[3] - 5) for x in (r[0], r[2])]
    xored = sum(1 for x, y in edge
                if any(band.pixel(x + d, y + e) == xor_green(before.pixel(x + d, y + e))
                       for d in (-1, 0, 1) for e in (-1, 0, 1)))
    s.expect(xored > 0.9 * len(edge), "the rubber band is not green drawn exclusive-or: %d of %d edge pixels" %
             (xored, len(edge)), band)
    s.xdo("mouseup", 1)
    # The region fills the view: along the axis that limits, it spans the canvas.
    w, h = lay.size()
    k = min(w / (r[2] - r[0]), h / (r[3] - r[1]))
    expected = [(cx + (dx - 5) * k, cy + dy * k) for dx, dy in offs[:2]]
    img = s.wait_shot(lambda im: all(near(canvas_points(im, lay), x, y, k + 3) for x, y in expected),
                      "the dragged region to fill the view (points at %s)" % [(round(x), round(y)) for x, y in expected])
    s.expect(len(canvas_points(img, lay)) == 2, "the point outside the region is still in view", img)
    s.expect(img.count(lay.canvas, lambda r_, g, b: (r_, g, b) in ((255, 0, 255), (255, 255, 0))) == 0,
             "the rubber band stayed on the canvas after the zoom", img)

    # Escape during a drag removes the rubber band and keeps the view.
    zoomed = s.settled(lay.canvas)
    r2 = (cx - 100, cy - 80, cx + 40, cy + 20)
    s.drag(r2[0], r2[1], r2[2], r2[3], release=False)
    s.wait_shot(lambda im: im.differing(zoomed, lay.canvas) > 100, "the second rubber band")
    s.xdo("key", "Escape")
    # Released in the press's column, which never zooms.
    s.move(r2[0], r2[3])
    s.xdo("mouseup", 1)
    s.handled(lay, "the release after Escape to be handled")
    after = s.settled(lay.canvas)
    s.expect(after.differing(zoomed, lay.canvas) == 0,
             "after Escape the canvas is not as before the drag (band left, or the view changed)", after)


def check_pan(s):
    """"Pan tool": the points follow the drag."""
    lay, img = start(s)
    img, offs, cx, cy = three_points(s, lay)
    press_button(s, lay, PAN)
    s.drag(cx - 100, cy + 50, cx - 40, cy + 20)
    wait_points_at(s, lay, [(cx + dx + 60, cy + dy - 30) for dx, dy in offs], 3, "after panning by (60, -30)")


def check_focus(s):
    """"Focus on point": the clicked point moves to the centre; clicks with
    the tool on add no points."""
    lay, img = start(s)
    img, offs, cx, cy = three_points(s, lay)
    press_button(s, lay, FOCUS)
    tx, ty = cx + offs[1][0], cy + offs[1][1]
    s.click(tx, ty)
    wait_points_at(s, lay, [(cx + dx - offs[1][0], cy + dy - offs[1][1]) for dx, dy in offs], 3,
                   "after focusing on the point at (%d, %d)" % (tx, ty))


def check_history(s):
    """"History Back" returns to the earlier view, "History Forward" goes
    to the later one again."""
    lay, img = start(s)
    img, offs, cx, cy = three_points(s, lay)
    original = [(cx + dx, cy + dy) for dx, dy in offs]
    press_button(s, lay, ZOOM_IN)
    zoomed = [(cx + 2 * dx, cy + 2 * dy) for dx, dy in offs]
    wait_points_at(s, lay, zoomed, 4, "after Scaling factor X2")
    press_button(s, lay, PAN)
    s.drag(cx, cy, cx + 40, cy + 40)
    panned = [(x + 40, y + 40) for x, y in zoomed]
    wait_points_at(s, lay, panned, 4, "after panning by (40, 40)")
    press_button(s, lay, PAN)           # the pan tool off again
    press_button(s, lay, BACK)
    wait_points_at(s, lay, zoomed, 4, "after one History Back (the zoomed view)")
    press_button(s, lay, BACK)
    wait_points_at(s, lay, original, 4, "after two History Back (the first view)")
    press_button(s, lay, FORWARD)
    wait_points_at(s, lay, zoomed, 4, "after History Forward (the zoomed view)")


def check_status_bar(s):
    """The status bar shows the pointer's coordinates while it moves over the
    canvas and keeps the last ones when it leaves; "Mouse Coordinates"
    switches that off and on."""
    lay, img = start(s)
    cx, cy = lay.centre()
    s.move(cx - 100, cy - 80)
    s.move(cx - 90, cy - 70)
    first = s.wait_shot(lambda im: im.count(lay.status, is_dark) > 30, "text in the status bar")
    s.move(cx + 130, cy + 90)
    second = s.wait_shot(lambda im: im.count(lay.status, is_dark) > 30 and
                         im.differing(first, lay.status) > 20, "the status bar text to change as the pointer moves")
    # Leaving the canvas keeps the last coordinates.
    s.move(lay.rect[2] + 50, lay.rect[3] + 50)
    left = s.settled(lay.status, "the status bar to settle after the pointer left")
    s.expect(left.differing(second, lay.status) == 0,
             "the coordinates changed or went as the pointer left the canvas", left)
    press_button(s, lay, COORDS)
    s.wait_shot(lambda im: im.count(lay.status, is_dark) == 0, "\"Mouse Coordinates\" off to clear the status bar")
    s.move(cx - 50, cy + 30)
    s.move(cx - 40, cy + 40)
    # The read-out cannot tell when the moves were handled: a click that
    # adds a point, handled after them, can (the pointer is there already).
    s.xdo("click", 1)
    off = s.wait_shot(lambda im: near(canvas_points(im, lay), cx - 40, cy + 40, 3),
                      "the point clicked after the moves with \"Mouse Coordinates\" off")
    s.expect(off.count(lay.status, is_dark) == 0, "coordinates shown although \"Mouse Coordinates\" is off", off)
    press_button(s, lay, COORDS)
    s.move(cx + 10, cy + 10)
    s.move(cx + 20, cy + 20)
    s.wait_shot(lambda im: im.count(lay.status, is_dark) > 30, "coordinates again after \"Mouse Coordinates\" on")


def check_status_bar_whole(s):
    """At the default width, a long read-out of the pointer's coordinates (15
    and more digits, far from the origin) is drawn whole beside the fit's
    summary: the same pixels as when the summary is short."""
    folder = tempfile.mkdtemp(prefix="window-test-status-")
    try:
        path = os.path.join(folder, "far.csv")
        with open(path, "w") as f:
            # Nearly on a line: a long summary too (an error of a few
            # thousandths of a degree, a quality just under 1).
            f.write("x,y\n1.23456789e20,-9.87654321e19\n1.23456790e20,-9.87654309e19\n"
                    "1.23456791e20,-9.87654297e19\n1.23456792e20,-9.87654284e19\n")
        lay, img = start(s)
        wx0, wy0, wx1, wy1 = lay.rect
        row = (wx0, lay.canvas[3] + 1, wx1, wy1)
        s.key(s.main, "ctrl+o")
        file_dialog(s, "Open Points", path)
        s.wait_shot(lambda im: len(canvas_points(im, lay)) >= 3, "the file's points")
        cx, cy = lay.centre()
        s.move(cx + 37, cy + 61)
        s.move(cx + 38, cy + 62)
        s.wait_shot(lambda im: im.count((wx0, row[1], wx0 + 60, wy1), is_dark) > 20, "the coordinates in the status bar")
        long_summary = s.settled(row, "the status bar to settle")
        # Undo the opening: the same view and pointer, the same read-out, and
        # the summary short ("n = 0: no line").
        s.key(s.main, "ctrl+z")
        s.wait_shot(lambda im: len(canvas_points(im, lay)) == 0, "the points to go with Ctrl+Z")
        short_summary = s.settled(row, "the status bar to settle after Ctrl+Z")
        groups = column_groups(short_summary, row, is_dark, gap=40, min_width=2)
        s.expect(len(groups) == 2, "expected the read-out and the summary in the status bar, found %d groups of "
                 "text at %s" % (len(groups), groups), short_summary)
        readout = (row[0], row[1], groups[0][1] + 2, row[3])
        s.expect(groups[0][1] - groups[0][0] > (wx1 - wx0) // 3, "the read-out is only %d px wide" %
                 (groups[0][1] - groups[0][0]), short_summary)
        changed = long_summary.differing(short_summary, readout)
        s.expect(changed == 0, "beside the long summary %d pixels of the read-out differ: it is cut" % changed,
                 long_summary)
        s.expect(long_summary.count((readout[2] + 4, row[1], wx1, wy1), is_dark) > 20,
                 "no summary beside the read-out", long_summary)
        long_summary.crop(lay.rect).save_png(os.path.join(s.out, "window-status-bar-whole.png"))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
