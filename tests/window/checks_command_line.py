"""Checks of the files given on the command line, which the program reads
while it starts and builds its window, its Open taking what was read: a bad
file among good ones shows Open's error and leaves the canvas empty, and a
file whose columns need choosing shows the import dialog before its points.
"""
import os
import shutil
import tempfile

from main_window import canvas_points, start
from screen_image import is_red
from window_session import MAIN_CAPTION
from checks_files import line_points, points_file_text


def start_again(s, lay, files):
    """Ends the program and starts it again with files, its window moved to
    where lay found it."""
    s.quit_app()
    s.start_app(files)
    rect = s.move_window(s.main, lay.rect[0], lay.rect[1])
    s.expect(rect == lay.rect, "started again with %s, the window is at %s, not at %s as before" %
             (files, rect, lay.rect))


def close_dialog(s, caption):
    """Waits for the dialog captioned caption and accepts it with Return."""
    wid = s.find_window(caption)
    rect = s.wait_mapped(wid)
    s.settled(rect, "the \"%s\" dialog to settle" % caption)
    s.focus(wid)
    s.xdo("key", "Return")
    s.poll(lambda: wid not in s.windows(caption), "the \"%s\" dialog to close on Return" % caption)


def check_command_line_files(s):
    """`pca_demo good.csv bad.csv`, a row of bad.csv not read, offers the
    import dialog for bad.csv, then shows the error of Open Points and no
    point, its title naming no file; `pca_demo chosen.csv` of a header that
    names no x and y shows the import dialog, and once it is accepted the
    points of the columns it offered, their line, and the file in the
    title."""
    folder = tempfile.mkdtemp(prefix="window-test-command-line-")
    try:
        good = os.path.join(folder, "good.csv")
        bad = os.path.join(folder, "bad.csv")
        chosen = os.path.join(folder, "chosen.csv")
        points = line_points()
        with open(good, "w") as f:
            f.write(points_file_text(points))
        with open(bad, "w") as f:
            f.write("x,y\n1,2\n3,q\n")
        with open(chosen, "w") as f:
            f.write("a;b;c\n" + "".join("%r;%r;0\n" % (x, y) for x, y in points))
        lay, img = start(s)

        start_again(s, lay, [good, bad])
        # A row of bad.csv does not read: the import dialog is offered, and
        # read by the columns it offers, the file still holds the error.
        close_dialog(s, "Import Points - bad.csv")
        close_dialog(s, "Open Points")
        img = s.settled(lay.canvas)
        s.expect(not canvas_points(img, lay), "after the error, points are shown", img)
        title = s.xdo("getwindowname", s.main).strip()
        s.expect(title == MAIN_CAPTION, "after the error, the title is \"%s\"" % title, img)

        start_again(s, lay, [chosen])
        close_dialog(s, "Import Points - chosen.csv")
        n = len(points)
        img = s.wait_shot(lambda im: len(canvas_points(im, lay)) > n // 2 and im.count(lay.canvas, is_red) > 100,
                          "the points of the columns the import dialog offered, and their line")
        title = s.xdo("getwindowname", s.main).strip()
        s.expect(title == "chosen.csv - " + MAIN_CAPTION, "the title is \"%s\"" % title, img)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
