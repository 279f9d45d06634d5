"""Checks of the fit's panel and of the overlays of the View menu."""
import os

from screen_image import is_dark, is_red
from main_window import canvas_points, start


def generate_and_settle(s, lay):
    s.key(s.main, "ctrl+g")
    s.wait_shot(lambda im: len(canvas_points(im, lay)) > 100 and im.count(lay.canvas, is_red) > 50,
                "generated points and their line")
    s.move(lay.rect[2] + 100, lay.rect[3] + 100)
    return s.settled(s.window_info(s.main)[0])


def check_fit_panel(s):
    """F2 opens the fit panel beside the canvas with the numbers of 200
    generated points: the window grows, the canvas keeps its size; F2 again
    closes it. Leaves window-fit-panel.png."""
    lay, img = start(s)
    img = generate_and_settle(s, lay)
    s.expect(img.count(lay.summary, is_dark) > 60, "no fit summary in the status bar after generating", img)
    before = s.window_info(s.main)[0]
    s.key(s.main, "F2")
    s.poll(lambda: s.window_info(s.main)[0][2] - s.window_info(s.main)[0][0] > before[2] - before[0] + 50,
           "the window to grow by the panel's width")
    s.move(lay.rect[2] + 400, lay.rect[3] + 100)
    rect = s.window_info(s.main)[0]
    opened = s.settled(rect, "the window with the panel to settle")
    # The same canvas in the same place shows the very same picture.
    s.expect(rect[3] - rect[1] == before[3] - before[1], "the window's height changed from %d to %d" %
             (before[3] - before[1], rect[3] - rect[1]), opened)
    changed = opened.differing(img, lay.canvas)
    s.expect(changed == 0, "opening the panel changed %d pixels of the canvas" % changed, opened)
    panel = (lay.canvas[2] + 4, rect[1] + 30, rect[2], lay.canvas[3])
    s.expect(opened.count(panel, is_dark) > 400, "the panel beside the canvas shows little or no text", opened)
    opened.crop(rect).save_png(os.path.join(s.out, "window-fit-panel.png"))
    s.key(s.main, "F2")
    s.poll(lambda: s.window_info(s.main)[0][2] - s.window_info(s.main)[0][0] == before[2] - before[0],
           "the window to take back its width when the panel closes")


# Each overlay: its View menu mnemonic and its colour.
OVERLAYS = [
    ("residuals", "r", lambda r, g, b: abs(r - 150) <= 12 and abs(g - 150) <= 12 and abs(b - 150) <= 12),
    ("ordinary", "o", lambda r, g, b: r <= 20 and abs(g - 150) <= 15 and b <= 20),
    ("ellipse", "e", lambda r, g, b: abs(r - 240) <= 15 and abs(g - 130) <= 15 and b <= 20),
    ("axes", "a", lambda r, g, b: abs(r - 60) <= 12 and abs(g - 60) <= 12 and abs(b - 60) <= 12),
]


def check_overlays(s):
    """Each overlay of the View menu, alone, on 200 generated points: drawn in
    its colour when on, gone when off. Leaves window-overlay-NAME.png."""
    lay, img = start(s)
    plain = generate_and_settle(s, lay)
    for name, key, colour in OVERLAYS:
        s.expect(plain.count(lay.canvas, colour) < 20, "%s's colour on the canvas before it is on" % name, plain)
        s.key(s.main, "alt+v", key)
        shown = s.wait_shot(lambda im: im.count(lay.canvas, colour) > 150, "the %s overlay to show" % name)
        shown = s.settled(lay.canvas, "the %s overlay to settle" % name)
        shown.crop(s.window_info(s.main)[0]).save_png(os.path.join(s.out, "window-overlay-%s.png" % name))
        s.expect(len(canvas_points(shown, lay)) > 100, "the points are hidden under the %s overlay" % name, shown)
        s.key(s.main, "alt+v", key)
        s.wait_shot(lambda im: im.count(lay.canvas, colour) < 20, "the %s overlay to go" % name)
