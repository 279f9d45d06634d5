"""Checks of leaving points out of the fit: a freehand outline dragged with
Shift round points of an opened file leaves them out (hollow grey rings),
Save writes them as its excluded column with every other field as it stood,
and the file opened again shows the same points left out.
"""
import os
import shutil
import tempfile

from screen_image import blobs, is_blue, is_dark
from main_window import EXCLUDE_POINTS, canvas_points, file_dialog, press_button, start


def is_grey(r, g, b):
    """The rings of points left out: an even grey, neither the white canvas
    nor the black outline."""
    return r == g == b and 110 <= r <= 190


def grid_file():
    """Thirty points on a grid, x 1 to 6 and y 1 to 5, row by row from the
    bottom, with an id and a note beside them and an excluded column of
    zeros: (the file's bytes, the grid point of each row)."""
    rows = [(x, y) for y in range(1, 6) for x in range(1, 7)]
    text = "id,x,y,note,excluded\n" + "".join(
        "%d,%d,%d,sample %d (%s),0\n" % (k + 1, x, y, k + 1, "left" if x < 4 else "right")
        for k, (x, y) in enumerate(rows))
    return text.encode(), rows


def marked_text(rows, excluded):
    """The grid file with the rows of these grid points marked excluded."""
    return ("id,x,y,note,excluded\n" + "".join(
        "%d,%d,%d,sample %d (%s),%d\n" % (k + 1, x, y, k + 1, "left" if x < 4 else "right",
                                          1 if (x, y) in excluded else 0)
        for k, (x, y) in enumerate(rows))).encode()


def grey_rings(img, lay):
    return [b for b in blobs(img.pixels(lay.canvas, is_grey), reach=2) if b[2] >= 6]


def grid_on_screen(s, lay, img):
    """The screen places of the grid's columns (x 1 to 6) and rows (y 1 to
    5), found from the 30 points shown."""
    found = canvas_points(img, lay)
    s.expect(len(found) == 30, "expected the file's 30 points, found %d" % len(found), img)

    def levels(values, count):
        values = sorted(values)
        groups = [[values[0]]]
        for v in values[1:]:
            if v - groups[-1][-1] > 10:
                groups.append([])
            groups[-1].append(v)
        s.expect(len(groups) == count, "expected the points in %d lines, found %d" % (count, len(groups)), img)
        return [sum(g) / len(g) for g in groups]
    columns = levels([b[0] for b in found], 6)
    rows = levels([b[1] for b in found], 5)[::-1]    # y 1 lies lowest on the screen
    return columns, rows


def u_outline(lay, columns, rows):
    """A U round the outer columns and the bottom row, open at the top: the
    four by four points in its notch lie outside it."""
    x0, y0, x1, y1 = lay.canvas
    h = min(columns[1] - columns[0], rows[0] - rows[1]) * 0.4
    top = max(y0 + 3, rows[4] - h)
    bottom = min(y1 - 3, rows[0] + h)
    left = max(x0 + 3, columns[0] - h)
    right = min(x1 - 3, columns[5] + h)
    return [(left, top), (left, bottom), (right, bottom), (right, top), (columns[5] - h, top),
            (columns[5] - h, rows[1] + h), (columns[0] + h, rows[1] + h), (columns[0] + h, top)]


def lasso_drag(s, lay, corners):
    """Shift held, the left button pressed at the first corner, moved through
    the others in steps of about 8 pixels; the screen with the outline shown,
    then the button and Shift let go."""
    s.move(*corners[0])
    s.xdo("keydown", "shift")
    s.xdo("mousedown", "1")
    at = corners[0]
    for to in corners[1:]:
        steps = max(1, int(max(abs(to[0] - at[0]), abs(to[1] - at[1])) / 8))
        for i in range(1, steps + 1):
            s.move(at[0] + (to[0] - at[0]) * i / steps, at[1] + (to[1] - at[1]) * i / steps)
        at = to
    # The outline's two arms, drawn black across the white canvas, before
    # the release.
    during = s.wait_shot(lambda im: im.count(lay.canvas, is_dark) > 600, "the outline to show while dragging")
    s.xdo("mouseup", "1")
    s.xdo("keyup", "shift")
    return during


def check_exclude_lasso(s):
    """Open a file with more columns than x and y, leave 14 of its 30 points
    out with a concave freehand outline (Shift and a drag with "Exclude
    Points"), save: the file's excluded column marks exactly them and every
    other byte stays; opened again, the same points are left out."""
    folder = tempfile.mkdtemp(prefix="window-test-exclude-")
    try:
        path = os.path.join(folder, "grid.csv")
        original, rows = grid_file()
        with open(path, "wb") as f:
            f.write(original)
        lay, img = start(s)
        s.key(s.main, "ctrl+o")
        file_dialog(s, "Open Points", path)
        img = s.wait_shot(lambda im: len(canvas_points(im, lay)) == 30, "the file's 30 points")
        img = s.settled(lay.canvas)
        columns, screen_rows = grid_on_screen(s, lay, img)

        press_button(s, lay, EXCLUDE_POINTS)
        during = lasso_drag(s, lay, u_outline(lay, columns, screen_rows))
        if os.environ.get("WINDOW_TEST_KEEP"):
            during.crop(lay.rect).save_png(os.path.join(s.out, "window-test-exclude-lasso-during.png"))
        # The outer columns and the bottom row, 14 points, left out; the
        # notch's 16 stay in the fit.
        excluded = {(x, y) for (x, y) in rows if x in (1, 6) or y == 1}
        want_rings = [(columns[x - 1], screen_rows[y - 1]) for (x, y) in sorted(excluded)]
        want_blue = [(columns[x - 1], screen_rows[y - 1]) for (x, y) in rows if (x, y) not in excluded]

        def shows_excluded(im):
            blue, rings = canvas_points(im, lay), grey_rings(im, lay)
            return (len(blue) == 16 and len(rings) == 14 and im.count(lay.canvas, is_dark) < 50 and
                    all(any(abs(b[0] - x) <= 3 and abs(b[1] - y) <= 3 for b in rings) for x, y in want_rings) and
                    all(any(abs(b[0] - x) <= 3 and abs(b[1] - y) <= 3 for b in blue) for x, y in want_blue))
        img = s.wait_shot(shows_excluded, "14 grey rings at the outer columns and the bottom row, 16 blue points "
                          "in the notch, the outline gone")
        if os.environ.get("WINDOW_TEST_KEEP"):
            img.crop(lay.rect).save_png(os.path.join(s.out, "window-test-exclude-lasso-after.png"))

        s.key(s.main, "ctrl+s")
        expected = marked_text(rows, excluded)
        s.poll(lambda: open(path, "rb").read() == expected,
               "Ctrl+S to mark the 14 rows excluded and keep every other byte of the file")

        # Opened again after New: the same points left out.
        s.key(s.main, "ctrl+n")
        s.wait_shot(lambda im: not canvas_points(im, lay) and not grey_rings(im, lay), "Ctrl+N to empty the canvas")
        s.key(s.main, "ctrl+o")
        file_dialog(s, "Open Points", path)
        img = s.wait_shot(shows_excluded, "the saved file opened again to show the same 14 points left out")
        if os.environ.get("WINDOW_TEST_KEEP"):
            img.crop(lay.rect).save_png(os.path.join(s.out, "window-test-exclude-lasso-reopened.png"))

        # Ctrl+E over a ring brings its point back into the fit, and over
        # the same point again leaves it out.
        x, y = columns[0], screen_rows[2]
        s.move(x + 2, y - 1)
        s.key(s.main, "ctrl+e")
        s.wait_shot(lambda im: len(grey_rings(im, lay)) == 13 and len(canvas_points(im, lay)) == 17 and
                    any(abs(b[0] - x) <= 3 and abs(b[1] - y) <= 3 for b in canvas_points(im, lay)),
                    "Ctrl+E to bring the point under the pointer back into the fit")
        s.key(s.main, "ctrl+e")
        s.wait_shot(shows_excluded, "Ctrl+E again to leave it out again")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
