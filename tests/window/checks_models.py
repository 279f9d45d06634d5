"""Checks of the Fit menu's models: York's line chosen with the keyboard on a
file with sx and sy columns, read back from the status bar and seen on the
canvas."""
import os
import re
import shutil
import subprocess
import tempfile

from main_window import canvas_points, file_dialog, start
from screen_image import Image, is_dark, is_red

# Pearson's data with York's weights (1/σ²): York's line is
# y = −0.4805334·x + 5.4799102; the orthogonal line is steeper.
PEARSON_X = [0.0, 0.9, 1.8, 2.6, 3.3, 4.4, 5.2, 6.1, 6.5, 7.4]
PEARSON_Y = [5.9, 5.4, 4.4, 4.6, 3.5, 3.7, 2.8, 2.8, 2.4, 1.5]
PEARSON_WX = [1000, 1000, 500, 800, 200, 80, 60, 20, 1.8, 1]
PEARSON_WY = [1, 1.8, 4, 8, 20, 20, 70, 70, 100, 500]
YORK_SLOPE, YORK_INTERCEPT = -0.4805334, 5.4799102


def enlarged(img, k):
    """img k times larger, each pixel a k by k square: small screen text as
    large as a text reader expects it."""
    rows = []
    for y in range(img.height):
        row = img.data[3 * y * img.width:3 * (y + 1) * img.width]
        wide = b"".join(row[i:i + 3] * k for i in range(0, len(row), 3))
        rows.extend([wide] * k)
    return Image(img.width * k, img.height * k, b"".join(rows))


def read_text(s, img, rect):
    """The text in rect of img as tesseract reads it, on one line."""
    if shutil.which("tesseract") is None:
        s.fail("tesseract not found: run scripts/install-deps")
    folder = tempfile.mkdtemp(prefix="window-test-read-")
    try:
        path = os.path.join(folder, "text.png")
        enlarged(img.crop(rect), 4).save_png(path)
        r = subprocess.run(["tesseract", path, "-", "--psm", "7"], capture_output=True, timeout=120)
        return r.stdout.decode(errors="replace").strip()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def screen_mapping(lay, img):
    """The canvas's mapping from the world to the screen, from the ten
    points' marks: the marks in the order of their x are the points in the
    order of theirs (every x differs by 0.4 or more)."""
    marks = sorted(canvas_points(img, lay))
    if len(marks) != len(PEARSON_X):
        return None
    n = len(marks)
    mx, my = sum(PEARSON_X) / n, sum(PEARSON_Y) / n
    px, py = sum(m[0] for m in marks) / n, sum(m[1] for m in marks) / n
    sx = sum((x - mx) * (m[0] - px) for x, m in zip(PEARSON_X, marks)) / sum((x - mx) ** 2 for x in PEARSON_X)
    sy = sum((y - my) * (m[1] - py) for y, m in zip(PEARSON_Y, marks)) / sum((y - my) ** 2 for y in PEARSON_Y)
    return lambda x, y: (px + sx * (x - mx), py + sy * (y - my))


def check_models(s):
    """Opens a file with sx and sy, chooses York from the Fit menu with the
    keyboard (Alt+I, Y): the status bar reads "York: y = −0.4805·x + 5.4799"
    and the red line is York's; Alt+I, T goes back to the orthogonal line,
    the same pixels as before. Leaves window-models-york.png."""
    folder = tempfile.mkdtemp(prefix="window-test-models-")
    try:
        path = os.path.join(folder, "pearson.csv")
        with open(path, "w") as f:
            f.write("x,y,sx,sy\n")
            for x, y, wx, wy in zip(PEARSON_X, PEARSON_Y, PEARSON_WX, PEARSON_WY):
                f.write("%r,%r,%r,%r\n" % (x, y, wx ** -0.5, wy ** -0.5))
        lay, img = start(s)
        s.key(s.main, "ctrl+o")
        file_dialog(s, "Open Points", path)
        wx0, wy0, wx1, wy1 = lay.rect
        status = (wx0, lay.canvas[3] + 1, wx1, wy1)
        orthogonal = s.wait_shot(lambda im: len(canvas_points(im, lay)) == 10 and im.count(lay.canvas, is_red) > 50,
                                 "the file's ten points and their line")
        orthogonal = s.settled(lay.rect, "the window with the file's points to settle")
        to_screen = screen_mapping(lay, orthogonal)
        s.expect(to_screen is not None, "expected the ten points of the file apart on the canvas", orthogonal)

        s.key(s.main, "alt+i", "y")
        s.wait_shot(lambda im: im.differing(orthogonal, status) > 50 and im.differing(orthogonal, lay.canvas) > 50,
                    "York's line and summary after Alt+I, Y")
        york = s.settled(lay.rect, "the window with York's line to settle")
        york.crop(lay.rect).save_png(os.path.join(s.out, "window-models-york.png"))

        # The red line runs through York's line's points, at both ends and
        # in the middle of the data.
        for x in (0.5, 3.7, 7.0):
            px, py = to_screen(x, YORK_SLOPE * x + YORK_INTERCEPT)
            red = york.count((int(px) - 3, int(py) - 3, int(px) + 4, int(py) + 4), is_red)
            s.expect(red > 0, "no red within 3 px of York's line at x = %g (%d, %d)" % (x, px, py), york)
        s.expect(york.count(lay.canvas, is_red) > 50, "York's red line is hardly drawn", york)

        # The status bar, read.
        # The reader takes the minus sign for a dash, and may read the
        # decimal point as a comma.
        text = read_text(s, york, status)
        plain = re.sub(r"[\u2212\u2013\u2014~]", "-", text).replace(",", ".")
        s.expect("York:" in plain and "-0.4805" in plain and "5.4799" in plain and "n=10" in plain.replace(" ", ""),
                 "the status bar reads %r, not \"York: y = −0.4805·x + 5.4799   n = 10\"" % text, york)
        s.expect(york.count(status, is_dark) > 60, "no summary in the status bar with York's line", york)

        # Back to the orthogonal line: the picture as it was.
        s.key(s.main, "alt+i", "t")
        back = s.wait_shot(lambda im: im.differing(orthogonal, lay.canvas) == 0 and
                           im.differing(orthogonal, status) == 0,
                           "the orthogonal line and summary again after Alt+I, T")
        s.expect(back.count(lay.canvas, is_red) > 50, "no red line after going back to the orthogonal model", back)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
