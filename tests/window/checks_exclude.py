"""Checks of leaving points out of the fit: a freehand outline dragged with
Shift round points of an opened file leaves them out (hollow grey rings),
Save writes them as its excluded column with every other field as it stood,
and the file opened again shows the same points left out.

The Save steps need Save to write an opened file back by its rows
(app/point_data_file.cpp, with pointfile's Row_layout): before that, Save
writes the points alone and these checks fail there.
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


def grid_rows():
    """The grid's points, x 1 to 6 and y 1 to 5, row by row from the bottom."""
    return [(x, y) for y in range(1, 6) for x in range(1, 7)]


def grid_file(rows):
    """Thirty points on the grid, with an id and a note beside them and an
    excluded column of zeros."""
    return marked_text(rows, set())


def marked_text(rows, excluded):
    """The grid file with the rows of these grid points marked excluded."""
    return ("id,x,y,note,excluded\n" + "".join(
        "%d,%d,%d,sample %d (%s),%d\n" % (k + 1, x, y, k + 1, "left" if x < 4 else "right",
                                          1 if (x, y) in excluded else 0)
        for k, (x, y) in enumerate(rows))).encode()


def semicolon_file(rows, excluded=None):
    """The grid as a spreadsheet in a comma-decimal locale writes it: ';'
    between fields, decimal commas (x and y halved, so half the numbers have
    one), a quoted note holding a ';', CR LF line ends and no excluded
    column; with excluded, as Save writes it back: an excluded column added,
    marking those points."""
    def num(v):
        return ("%g" % v).replace(".", ",")
    added = excluded is not None
    return (("id;x;y;note" + (";excluded" if added else "") + "\r\n") + "".join(
        '%d;%s;%s;"row %d; %s"%s\r\n' % (k + 1, num(x / 2), num(y / 2), k + 1, "kept as it was",
                                          (";1" if (x, y) in excluded else ";0") if added else "")
        for k, (x, y) in enumerate(rows))).encode()


def grey_rings(img, lay):
    # The red line may cut a ring in two, as it does the blue points.
    return [b for b in blobs(img.pixels(lay.canvas, is_grey), reach=4) if b[2] >= 6]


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
        rows = grid_rows()
        original = grid_file(rows)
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
        # (The new line may pass over the point brought back and hide its
        # blue: its ring's going is what tells.)
        s.wait_shot(lambda im: len(grey_rings(im, lay)) == 13 and
                    not any(abs(b[0] - x) <= 3 and abs(b[1] - y) <= 3 for b in grey_rings(im, lay)),
                    "Ctrl+E to bring the point under the pointer back into the fit")
        s.key(s.main, "ctrl+e")
        s.wait_shot(shows_excluded, "Ctrl+E again to leave it out again")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def check_exclude_new_column(s):
    """A file of semicolons, decimal commas, quoted notes and CR LF lines,
    without an excluded column: a plain rectangle dragged with "Exclude
    Points" round its bottom row leaves those 6 points out, and Save adds the
    excluded column in the file's own form, every other byte as it stood."""
    folder = tempfile.mkdtemp(prefix="window-test-exclude-")
    try:
        path = os.path.join(folder, "grid.csv")
        rows = grid_rows()
        with open(path, "wb") as f:
            f.write(semicolon_file(rows))
        lay, img = start(s)
        s.key(s.main, "ctrl+o")
        file_dialog(s, "Open Points", path)
        img = s.wait_shot(lambda im: len(canvas_points(im, lay)) == 30, "the file's 30 points")
        img = s.settled(lay.canvas)
        columns, screen_rows = grid_on_screen(s, lay, img)
        press_button(s, lay, EXCLUDE_POINTS)
        h = (screen_rows[0] - screen_rows[1]) * 0.4
        x0, y0, x1, y1 = lay.canvas
        s.drag(max(x0 + 3, columns[0] - h), screen_rows[0] - h, min(x1 - 3, columns[5] + h),
               min(y1 - 3, screen_rows[0] + h), steps=20)
        excluded = {(x, y) for (x, y) in rows if y == 1}
        img = s.wait_shot(lambda im: len(grey_rings(im, lay)) == 6 and len(canvas_points(im, lay)) == 24 and
                          im.count(lay.canvas, is_dark) < 50, "the bottom row's 6 points left out")
        if os.environ.get("WINDOW_TEST_KEEP"):
            img.crop(lay.rect).save_png(os.path.join(s.out, "window-test-exclude-new-column.png"))
        s.key(s.main, "ctrl+s")
        expected = semicolon_file(rows, excluded)
        s.poll(lambda: open(path, "rb").read() == expected,
               "Ctrl+S to add the excluded column in the file's own form, marking the bottom row")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
