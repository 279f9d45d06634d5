"""Checks of the window and its points: the window at startup, generated
points, clicks that add points, a scaled screen, moving and deleting
points, the Layer window, quitting.
"""
import math
import os
import subprocess

from screen_image import blobs, is_blue, is_dark, is_red, is_white, runs
from window_session import MAIN_CAPTION, TIMEOUT
from main_window import (BUTTON_COUNT, DEACTIVATE, DELETE_POINT, FIRST_VIEW, INPUT_POINT, MOVE_POINT, RESET_VIEW,
                         canvas_points, expect_points_at, near, press_button, red_near, start, window_size_fault)


def check_startup(s):
    """Caption, menus, white canvas, both toolbars and the status bar."""
    lay, img = start(s)
    wx0, wy0, wx1, wy1 = lay.rect
    fault = window_size_fault("main window", wx1 - wx0, wy1 - wy0)
    s.expect(fault is None, fault, img)
    cw, ch = lay.size()
    s.expect(cw >= 400 and ch >= 300, "the canvas is only %dx%d" % (cw, ch), img)
    s.expect(img.count(lay.canvas, lambda r, g, b: not is_white(r, g, b)) == 0,
             "the empty canvas is not all white", img)
    s.expect(len(lay.menus) == 6, "expected the 6 menu titles File, Edit, Draw, Fit, View, Help; found %d groups of "
             "text in the menu bar at %s" % (len(lay.menus), lay.menus), img)
    s.expect(len(lay.buttons) == BUTTON_COUNT,
             "expected %d toolbar buttons (10 navigation, 6 tools), found %d icons at %s" %
             (BUTTON_COUNT, len(lay.buttons), lay.buttons), img)
    sx0, sy0, sx1, sy1 = lay.status
    s.expect(sy1 - sy0 >= 12, "no status bar under the canvas (%d rows)" % (sy1 - sy0), img)
    s.expect(img.count(lay.status, is_dark) == 0, "the status bar shows coordinates before the mouse moved", img)
    s.expect(img.count(lay.summary, is_dark) > 20, "no fit summary at the status bar's right end", img)

    # Each menu opens under its title; File (10 entries, 3 separators) is
    # taller than View (6) and Edit (6 and two separators), both are taller
    # than Help (4 rows), and Help than Draw (2); Fit (10 entries, one
    # separator) is taller than View.
    heights = []
    for i, (a, b) in enumerate(lay.menus):
        s.click((a + b) // 2, (lay.menu_row[0] + lay.menu_row[1]) // 2)
        below = (a - 10, lay.menu_row[1] + 4, a + 150, wy1)

        def popup_height(im):
            # the menu is a light box over the toolbar and canvas: count changed rows under the title
            col = [im.pixel(a + 20, y) != img.pixel(a + 20, y) for y in range(below[1], below[3])]
            rs = runs(col)
            return rs and rs[-1][1] - rs[0][0] > 15 and rs[-1][1] - rs[0][0]
        opened = s.wait_shot(popup_height, "menu %d to open under its title" % (i + 1))
        heights.append(popup_height(opened))
        s.expect(opened.count(below, is_dark) > 30, "menu %d opened without text in it" % (i + 1), opened)
        s.xdo("key", "Escape")
        s.wait_shot(lambda im: im.differing(img, below) == 0, "menu %d to close on Escape" % (i + 1))
    s.expect(heights[0] > max(heights[1], heights[4]) and min(heights[1], heights[4]) > heights[5] > heights[2]
             and heights[3] > heights[4],
             "menu heights %s: expected File (10 entries) > View (6), Edit (6) > Help (3) > Draw (2), Fit (10) > View" %
             heights, opened)

    # The window was found by its caption; it is the only one with it.
    s.expect(len(s.windows(MAIN_CAPTION)) == 1, "expected one window captioned \"%s\"" % MAIN_CAPTION, img)


def check_generate(s):
    """Ctrl+G: ~200 points in a disc and a red line through their centre;
    Ctrl+N clears; the Draw menu generates too."""
    lay, img = start(s)
    s.key(s.main, "ctrl+g")

    def generated(im):
        return len(canvas_points(im, lay)) > 100 and im.count(lay.canvas, is_red) > 50
    s.wait_shot(generated, "generated points and their line")
    img = s.settled(lay.canvas)
    blue = img.pixels(lay.canvas, is_blue)
    pts = canvas_points(img, lay)
    cx, cy = lay.centre()
    radius = lay.scale(RESET_VIEW)          # the unit disc in the view -1.1..1.1
    # 200 discs, some overlapping: between 120 and 200 separate blobs.
    s.expect(120 <= len(pts) <= 200, "expected about 200 points, saw %d separate ones" % len(pts), img)
    far = max(math.hypot(x - cx, y - cy) for x, y in blue)
    s.expect(far <= radius + 5, "a blue pixel lies %.0f px from the centre, outside the unit disc (%.0f px)" %
             (far, radius), img)
    s.expect(far >= 0.85 * radius, "the points reach only %.0f px from the centre; the unit disc is %.0f px" %
             (far, radius), img)
    mx = sum(p[0] for p in blue) / len(blue)
    my = sum(p[1] for p in blue) / len(blue)
    s.expect(math.hypot(mx - cx, my - cy) < 0.2 * radius,
             "the points' centre (%.0f, %.0f) is far from the canvas centre (%d, %d)" % (mx, my, cx, cy), img)
    # The red line: straight, across the whole canvas, through the points' centre.
    red = img.pixels(lay.canvas, is_red)
    rx = sum(p[0] for p in red) / len(red)
    ry = sum(p[1] for p in red) / len(red)
    sxx = sum((p[0] - rx) ** 2 for p in red)
    syy = sum((p[1] - ry) ** 2 for p in red)
    sxy = sum((p[0] - rx) * (p[1] - ry) for p in red)
    angle = 0.5 * math.atan2(2 * sxy, sxx - syy)
    ux, uy = math.cos(angle), math.sin(angle)
    off = max(abs(-(p[0] - rx) * uy + (p[1] - ry) * ux) for p in red)
    s.expect(off < 4, "the red pixels do not form one straight line (%.1f px off)" % off, img)
    dist = abs(-(mx - rx) * uy + (my - ry) * ux)
    s.expect(dist < 4, "the red line passes %.1f px from the points' centre" % dist, img)
    # Both ends of the line lie on the canvas's border: on opposite sides, or
    # on two sides that meet when the line cuts a corner.
    x0, y0, x1, y1 = lay.canvas
    along = sorted(red, key=lambda p: (p[0] - rx) * ux + (p[1] - ry) * uy)
    for end in (along[0], along[-1]):
        gap = min(end[0] - x0, x1 - 1 - end[0], end[1] - y0, y1 - 1 - end[1])
        s.expect(gap <= 3, "the red line ends at (%d, %d), %d px short of the canvas's border" %
                 (end[0], end[1], gap), img)

    s.key(s.main, "ctrl+n")
    s.wait_shot(lambda im: im.count(lay.canvas, lambda r, g, b: not is_white(r, g, b)) == 0,
                "Ctrl+N to clear the canvas")

    # The same through the menu, with the mouse.
    a, b = lay.menus[2]
    s.click((a + b) // 2, (lay.menu_row[0] + lay.menu_row[1]) // 2)
    opened = s.wait_shot(lambda im: im.differing(img, (a, lay.menu_row[1] + 2, a + 100, lay.menu_row[1] + 40)) > 50,
                         "the Draw menu to open")
    s.click(a + 30, lay.menu_row[1] + 16)
    s.wait_shot(generated, "Draw > Generate points to generate points")


def check_clicks(s):
    """Clicks add points where clicked; the line runs through two of them;
    "Deactivate Layer" stops the input and "Input Point" resumes it."""
    lay, img = start(s)
    cx, cy = lay.centre()
    a, b = (-120, 80), (90, -40)
    s.click(cx + a[0], cy + a[1])
    img = s.wait_shot(lambda im: near(canvas_points(im, lay), cx + a[0], cy + a[1], 3), "a point at the first click")
    s.expect(img.count(lay.canvas, is_red) == 0, "one point already shows a line", img)
    s.expect(len(canvas_points(img, lay)) == 1, "one click made %d points" % len(canvas_points(img, lay)), img)
    s.click(cx + b[0], cy + b[1])
    img = s.wait_shot(lambda im: len(canvas_points(im, lay)) == 2 and im.count(lay.canvas, is_red) > 50,
                      "two points and a line")
    img = s.settled(lay.canvas)
    expect_points_at(s, lay, img, [(cx + a[0], cy + a[1]), (cx + b[0], cy + b[1])], 3, "after two clicks")
    # The line through both, drawn beyond them to the canvas edges.
    x0, y0, x1, y1 = lay.canvas
    for t in (-0.5, 0.0, 0.5, 1.0, 1.5):
        px, py = cx + a[0] + t * (b[0] - a[0]), cy + a[1] + t * (b[1] - a[1])
        s.expect(red_near(img, px, py), "the red line misses (%d, %d) on the line through the two points" %
                 (px, py), img)
    reds = img.pixels(lay.canvas, is_red)
    s.expect(min(p[0] for p in reds) <= x0 + 2 and max(p[0] for p in reds) >= x1 - 3,
             "the line does not reach both sides of the canvas", img)

    # Input Point, then Deactivate Layer: clicks add nothing.
    press_button(s, lay, INPUT_POINT)
    press_button(s, lay, DEACTIVATE)
    before = s.settled(lay.canvas)
    s.click(cx + 30, cy + 100)
    s.handled(lay, "the click with \"Deactivate Layer\" on to be handled")
    after = s.settled(lay.canvas)
    s.expect(after.differing(before, lay.canvas) == 0, "a click added a point with \"Deactivate Layer\" on", after)
    press_button(s, lay, INPUT_POINT)
    s.click(cx + 30, cy + 100)
    s.wait_shot(lambda im: near(canvas_points(im, lay), cx + 30, cy + 100, 3),
                "a point at the click after \"Input Point\" was switched on again")


def check_scale_2(s):
    """At scale factor 2: a click adds the point under the pointer, its mark
    four times the pixels of one at scale 1, the points sharp and the line
    through two of them smooth. Leaves window-test-scale_2.png."""
    lay, img = start(s, scale=2)
    cx, cy = lay.centre()
    a, b = (-240, 160), (180, -80)
    s.click(cx + a[0], cy + a[1])
    img = s.wait_shot(lambda im: near(canvas_points(im, lay), cx + a[0], cy + a[1], 4), "a point at the click")
    img = s.settled(lay.canvas)
    found = canvas_points(img, lay)
    s.expect(len(found) == 1, "one click made %d points" % len(found), img)
    x, y, n = found[0]
    # Under the pointer: the mark's centre within a device pixel or two.
    s.expect(abs(x - (cx + a[0])) <= 2 and abs(y - (cy + a[1])) <= 2,
             "the point shows at (%.1f, %.1f), the click was at (%d, %d)" % (x, y, cx + a[0], cy + a[1]), img)
    # A mark of size 3 and pen 2 covers about 21 pixels at scale 1: four
    # times as many here, all of one blue, not a blurred or doubled dot.
    s.expect(60 <= n <= 110, "the mark covers %d pixels, not about 4 x 21" % n, img)
    box = (int(x) - 8, int(y) - 8, int(x) + 9, int(y) + 9)
    blurred = img.count(box, lambda r, g, b_: not is_white(r, g, b_) and not (r == 0 and g == 0 and b_ == 255))
    s.expect(blurred == 0, "the point's edge is not sharp: %d pixels of neither white nor blue" % blurred, img)

    s.click(cx + b[0], cy + b[1])
    # The line, four pixels wide here, cuts each of its two points in two.
    img = s.wait_shot(lambda im: len(blobs(im.pixels(lay.canvas, is_blue), reach=5)) == 2
                      and im.count(lay.canvas, is_red) > 100, "two points and a line")
    img = s.settled(lay.canvas)
    # Smooth: along the line lie pixels between red and white, as many as
    # the line is long; a stair-stepped line has none.
    soft = img.count(lay.canvas, lambda r, g, b_: r > 200 and 40 < g < 230 and abs(g - b_) < 30)
    s.expect(soft > 200, "the line is not smooth: %d blended pixels along it" % soft, img)
    img.crop(lay.rect).save_png(os.path.join(s.out, "window-test-%s.png" % s.name))


def check_edit_points(s):
    """"Move Point" drags a point and the line follows, "Delete Point"
    removes one, and Ctrl+Z undoes both, the delete first; Ctrl+Shift+Z
    redoes the move. Leaves window-test-edit_points-<stage>.png of each
    stage to look at."""
    lay, img = start(s)
    cx, cy = lay.centre()
    a, b, c = (cx - 120, cy + 80), (cx + 90, cy - 40), (cx, cy + 120)
    moved = (cx - 60, cy - 130)
    for p in (a, b, c):
        s.click(*p)
    img = s.wait_shot(lambda im: len(canvas_points(im, lay)) == 3 and im.count(lay.canvas, is_red) > 50,
                      "three clicked points and their line")
    img = s.settled(lay.canvas)
    expect_points_at(s, lay, img, [a, b, c], 3, "after three clicks")

    def stage(name, expected, absent, what):
        def shows(im):
            found = canvas_points(im, lay)
            return (len(found) == len(expected) and all(near(found, x, y, 3) for x, y in expected)
                    and not any(near(found, x, y, 3) for x, y in absent))
        s.wait_shot(shows, what)
        im = s.settled(lay.canvas)
        expect_points_at(s, lay, im, expected, 3, what)
        im.crop(lay.rect).save_png(os.path.join(s.out, "window-test-edit_points-%s.png" % name))
        return im

    press_button(s, lay, MOVE_POINT)
    # Grabbed 4 pixels off the point: within reach.
    s.drag(b[0] + 3, b[1] - 3, moved[0], moved[1], steps=10)
    after_move = stage("moved", [a, moved, c], [b], "the point dragged to its new place")
    s.expect(after_move.differing(img, lay.canvas) > 100, "the line did not follow the moved point", after_move)
    # A press out of reach moves nothing.
    s.drag(cx + 150, cy - 150, cx + 100, cy - 100, steps=4)
    stage("moved", [a, moved, c], [b, (cx + 100, cy - 100)], "the points unchanged by a drag out of reach")

    press_button(s, lay, DELETE_POINT)
    s.click(a[0] - 2, a[1] + 4)
    stage("deleted", [moved, c], [a], "the clicked point deleted")
    s.click(cx + 200, cy + 200)
    s.handled(lay, "the click out of reach to be handled")
    stage("deleted", [moved, c], [], "nothing deleted by a click out of reach")

    s.key(s.main, "ctrl+z")
    stage("delete_undone", [a, moved, c], [], "Ctrl+Z to bring the deleted point back")
    s.key(s.main, "ctrl+z")
    undone = stage("both_undone", [a, b, c], [moved], "Ctrl+Z to move the point back")
    s.expect(undone.differing(img, lay.canvas) == 0, "after both undone the canvas differs from the start",
             undone)
    s.key(s.main, "ctrl+shift+z")
    stage("move_redone", [a, moved, c], [b], "Ctrl+Shift+Z to move the point again")


def check_layer_window(s):
    """Ctrl+W opens "Layer": the same points, following changes made in the
    first window; its Ctrl+X only hides it; the first window's Ctrl+X ends
    the program although a Layer window is open."""
    lay, img = start(s)
    cx, cy = lay.centre()
    s.key(s.main, "ctrl+w")
    layer = s.find_window("Layer")
    lrect = s.move_window(layer, 600, 0)
    fault = window_size_fault("Layer window", lrect[2] - lrect[0], lrect[3] - lrect[1])
    s.expect(fault is None, fault)
    s.wait_mapped(layer)
    # The Layer window has the first one's layout, shifted.
    dx, dy = lrect[0] - lay.rect[0], lrect[1] - lay.rect[1]
    lcanvas = (lay.canvas[0] + dx, lay.canvas[1] + dy, lay.canvas[2] + dx, lay.canvas[3] + dy)
    s.wait_shot(lambda im: im.count(lcanvas, lambda r, g, b: not is_white(r, g, b)) == 0 and
                im.count(lcanvas, is_white) > 0, "the Layer window's empty white canvas")

    # A point clicked in the first window shows in both, each in its own view:
    # -1..1 in the first, -1.1..1.1 in the Layer window.
    click = (cx + 100, cy - 60)
    s.click(*click)
    wx, wy = lay.screen_to_world(FIRST_VIEW, *click)
    lx, ly = lay.world_to_screen(RESET_VIEW, wx, wy)
    s.wait_shot(lambda im: near(canvas_points(im, lay, lcanvas), lx + dx, ly + dy, 3) and
                near(canvas_points(im, lay), click[0], click[1], 3),
                "the clicked point in the first window at %s and in the Layer window at %s" %
                (click, (lx + dx, ly + dy)))
    # Generated points show in both.
    s.key(s.main, "ctrl+g")
    img = s.wait_shot(lambda im: len(canvas_points(im, lay, lcanvas)) > 100 and
                      im.count(lcanvas, is_red) > 50, "the generated points in the Layer window")
    img = s.settled(lcanvas)
    first = canvas_points(img, lay)
    second = canvas_points(img, lay, lcanvas)
    s.expect(abs(len(first) - len(second)) <= 10,
             "the windows show different numbers of points: %d and %d" % (len(first), len(second)), img)
    # Ctrl+N in the first window empties the Layer window too.
    s.key(s.main, "ctrl+n")
    s.wait_shot(lambda im: im.count(lcanvas, lambda r, g, b: not is_white(r, g, b)) == 0,
                "Ctrl+N in the first window to clear the Layer window")

    # Close (Ctrl+X) hides the Layer window; the program goes on.
    s.key(layer, "ctrl+x")
    s.poll(lambda: not s.windows("Layer"), "the Layer window to go away on Ctrl+X")
    s.handled(lay, "the first window to go on taking input after Ctrl+X in the Layer window")
    s.check_alive()
    s.expect(s.windows(MAIN_CAPTION) == [s.main], "closing the Layer window hid the first window")

    # Closing the first window ends the program, even with a Layer window open.
    s.key(s.main, "ctrl+w")
    layer2 = s.find_window("Layer")
    s.move_window(layer2, 600, 0)
    s.key(s.main, "ctrl+x")
    try:
        code = s.app.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        s.fail("the program did not end within %.0f s after Ctrl+X on the first window" % TIMEOUT)
    s.expect(code == 0, "the program ended with exit code %d after Ctrl+X" % code)


def check_quit(s):
    """Ctrl+Q ends the program, with a Layer window open too."""
    lay, img = start(s)
    s.key(s.main, "ctrl+w")
    layer = s.find_window("Layer")
    s.move_window(layer, 600, 0)
    s.key(s.main, "ctrl+q")
    try:
        code = s.app.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        s.fail("the program did not end within %.0f s after Ctrl+Q" % TIMEOUT)
    s.expect(code == 0, "the program ended with exit code %d after Ctrl+Q" % code)
