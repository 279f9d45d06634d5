"""Checks of files and what they show: opening and saving point files,
exported pictures, the title's mark of unsaved points, pasted points and
the view, and the folder the file dialogs start in.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time

from screen_image import Image, is_blue, is_red
from window_session import CheckFailed, MAIN_CAPTION, POLL, TIMEOUT
from main_window import BACK, FORWARD, add_points, canvas_points, file_dialog, press_button, start
from checks_fit import OVERLAYS


def points_file_text(points):
    """The text the program's writer gives for points whose numbers are
    short binary fractions: their shortest forms are plain decimals."""
    def num(v):
        return str(int(v)) if v == int(v) else repr(v)
    return "x,y\n" + "".join("%s,%s\n" % (num(x), num(y)) for x, y in points)


def line_points():
    """Forty points along y = x / 2 + 20 for x from 100, a quarter off."""
    return [(100.0 + i, 70.0 + 0.5 * i + (0.25, -0.25, 0.0)[i % 3]) for i in range(40)]


def check_open_save(s):
    """Ctrl+O of a CSV (semicolons, decimal commas, CRLF, a byte-order mark)
    shows its points and their line with the view fitted to them; Ctrl+S
    writes it back in its own form (byte-order mark, header, semicolons,
    decimal commas, CRLF), each number in its shortest form, byte for
    byte."""
    folder = tempfile.mkdtemp(prefix="window-test-points-")
    try:
        path = os.path.join(folder, "points.csv")
        points = line_points()
        with open(path, "wb") as f:
            f.write(b"\xef\xbb\xbfX;Y\r\n" + "".join(
                ("%s;%s\r\n" % (x, y)).replace(".", ",") for x, y in points).encode())
        lay, img = start(s)
        s.key(s.main, "ctrl+o")
        file_dialog(s, "Open Points", path)

        def shown(im):
            return len(canvas_points(im, lay)) > 25 and im.count(lay.canvas, is_red) > 100
        img = s.wait_shot(shown, "the file's points and their line")
        img = s.settled(lay.canvas)
        blue = img.pixels(lay.canvas, is_blue)
        cx0, cy0, cx1, cy1 = lay.canvas
        xs = [p[0] for p in blue]
        # The x extent (39) is twice the y extent: it fills the width, with
        # a small margin on each side.
        s.expect(max(xs) - min(xs) > 0.8 * (cx1 - cx0),
                 "the points span only %d of %d pixels: the view is not fitted to them" % (max(xs) - min(xs), cx1 - cx0),
                 img)
        s.expect(min(xs) - cx0 > 2 and cx1 - max(xs) > 2, "the points touch the canvas's edge", img)
        title = s.xdo("getwindowname", s.main).strip()
        s.expect(title == "points.csv - " + MAIN_CAPTION, "the title is \"%s\"" % title, img)

        s.key(s.main, "ctrl+s")
        own_form = points_file_text(points).replace(",", ";").replace(".", ",").replace("x;y", "X;Y")
        expected = b"\xef\xbb\xbf" + own_form.replace("\n", "\r\n").encode()
        s.poll(lambda: open(path, "rb").read() == expected, "Ctrl+S to write the points in the file's own form")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def picture_colours(img):
    return img.count((0, 0, img.width, img.height), is_blue), img.count((0, 0, img.width, img.height), is_red)


PICTURE_TOOL = None    # --picture-tool


def check_export(s):
    """Export Picture writes a PNG, an SVG and a PDF that show the points and
    their line; with the axes on, the PDF's labels are the screen's."""
    folder = tempfile.mkdtemp(prefix="window-test-export-")
    try:
        lay, img = start(s)
        s.key(s.main, "ctrl+g")
        s.wait_shot(lambda im: len(canvas_points(im, lay)) > 100 and im.count(lay.canvas, is_red) > 50,
                    "generated points and their line")
        for name in ("picture.png", "picture.svg", "picture.pdf"):
            path = os.path.join(folder, name)
            s.key(s.main, "alt+f")
            s.xdo("key", "--delay", "50", "e")     # &Export Picture...
            same_as_the_window(s, name == "picture.png")
            file_dialog(s, "Export Picture", path)
            s.poll(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "%s to be written" % name)
            if name.endswith(".pdf"):
                tool = ["pdftoppm", "-r", "60", "-singlefile", path]
            elif PICTURE_TOOL:
                tool = [PICTURE_TOOL, path]
            else:
                raise CheckFailed("--picture-tool is needed to read %s" % name)
            r = subprocess.run(tool, capture_output=True, timeout=60)
            if r.returncode != 0:
                raise CheckFailed("%s could not read %s: %s" % (tool[0], name, r.stderr.decode(errors="replace").strip()))
            raw = r.stdout
            picture = Image.from_ppm(raw)
            if os.environ.get("WINDOW_TEST_KEEP"):
                picture.save_png(os.path.join(s.out, "window-test-export-%s.png" % name.replace(".", "-")))
            blue, red = picture_colours(picture)
            s.expect(blue > 300 and red > 100, "%s shows %d blue and %d red pixels" % (name, blue, red))
            if name.endswith(".png"):
                s.expect((picture.width, picture.height) == lay.size(),
                         "the PNG is %dx%d, the canvas %dx%d" % ((picture.width, picture.height) + lay.size()))

        # With the axes on, the PDF's labels are those of the screen's ticks,
        # 0.5 apart at this view, at the size of the screen's text in points
        # (about 11 pt high), not glyphs that cover the plot.
        s.key(s.main, "alt+v", "a")
        s.wait_shot(lambda im: im.count(lay.canvas, AXES_GREY) > 150, "the axes to show")
        path = os.path.join(folder, "axes.pdf")
        s.key(s.main, "alt+f")
        s.xdo("key", "--delay", "50", "e")     # &Export Picture...
        same_as_the_window(s, False)
        file_dialog(s, "Export Picture", path)
        s.poll(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "axes.pdf to be written")
        words = pdf_words(path)
        labels = sorted(text for text, high in words)
        s.expect({"-1.0", "-0.5", "0.5", "1.0"} <= set(labels) and "0.2" not in labels and "0.25" not in labels,
                 "the PDF's labels are the screen's ticks: %s" % " ".join(labels))
        for text, high in words:
            s.expect(6 < high < 14, "the label %s is %.1f pt high on the page" % (text, high))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


AXES_GREY = OVERLAYS[3][2]


def same_as_the_window(s, tick):
    """In the Export Picture dialog: ticks "Same as the window" when tick
    (the dialog keeps it for the next export: the first export ticks it),
    and puts the keyboard focus on the file's name, all of it selected."""
    wid = s.find_window("Export Picture")
    rect = s.wait_mapped(wid)
    s.settled(rect, "the Export Picture dialog to settle")
    s.focus(wid)
    s.xdo("key", "--delay", "50", *((["alt+s"] if tick else []) + ["alt+n"]))


def pdf_words(path):
    """The words of a PDF's text, each with its box's height in points."""
    html = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, timeout=60,
                          check=True).stdout.decode()
    return [(m.group(3), float(m.group(2)) - float(m.group(1)))
            for m in re.finditer(r'<word xMin="[-0-9.]+" yMin="([-0-9.]+)" xMax="[-0-9.]+" yMax="([-0-9.]+)">([^<]*)</word>',
                                 html)]


def check_title_mark(s):
    """Every window's title marks unsaved points, untitled ones too: a click
    puts "*" after the first window's and the Layer window's caption, Ctrl+Z
    back to the empty start takes it away, Ctrl+Shift+Z brings it back and
    Ctrl+N clears it."""
    lay, img = start(s)
    s.key(s.main, "ctrl+w")
    layer = s.find_window("Layer")
    s.move_window(layer, 600, 0)
    s.wait_mapped(layer)

    def expect_titles(marked, what, img=None):
        want = [MAIN_CAPTION + "*" if marked else MAIN_CAPTION, "Layer*" if marked else "Layer"]
        deadline = time.time() + TIMEOUT
        while True:
            seen = [s.xdo("getwindowname", w).strip() for w in (s.main, layer)]
            if seen == want:
                return
            if time.time() > deadline:
                s.fail("%s: the titles are %s, not %s" % (what, seen, want), img)
            time.sleep(POLL)

    expect_titles(False, "at the start", img)
    img = add_points(s, lay, [(60, -40)])
    expect_titles(True, "after a click", img)
    s.key(s.main, "ctrl+z")
    img = s.wait_shot(lambda im: not canvas_points(im, lay), "Ctrl+Z to take the point away")
    expect_titles(False, "after Ctrl+Z", img)
    s.key(s.main, "ctrl+shift+z")
    img = s.wait_shot(lambda im: len(canvas_points(im, lay)) == 1, "Ctrl+Shift+Z to bring the point back")
    expect_titles(True, "after Ctrl+Shift+Z", img)
    s.key(s.main, "ctrl+n")
    img = s.wait_shot(lambda im: not canvas_points(im, lay), "Ctrl+N to empty the canvas")
    expect_titles(False, "after Ctrl+N", img)


def far_points():
    """The corners of a box around (100, 100), far outside the start view;
    their line, y = 100, passes none of them."""
    return [(96.0, 98.0), (104.0, 98.0), (96.0, 102.0), (104.0, 102.0)]


def start_with_files(s, files, caption):
    """Starts the program with these files, its main window captioned
    caption. The layout is found on a first start without files, whose empty
    canvas is all white; the program starts again as large, and is moved to
    the same place."""
    lay, img = start(s)
    s.quit_app()
    s.start_app(files, caption)
    rect = s.move_window(s.main, lay.rect[0], lay.rect[1])
    s.expect(rect == lay.rect, "started again with %s, the window is at %s, not at %s as before" %
             (files, rect, lay.rect))
    return lay


def check_paste_view(s):
    """Paste Points shows every point, as Open does, in one step of the view
    history: a file's points around (100, 100) copied (Ctrl+C), New (Ctrl+N)
    and View All (Home) back to the start view that holds none of them;
    Ctrl+V shows all four, one History Back gives the view without them
    again and History Forward the pasted points once more."""
    folder = tempfile.mkdtemp(prefix="window-test-points-")
    try:
        path = os.path.join(folder, "far.csv")
        with open(path, "w") as f:
            f.write(points_file_text(far_points()))
        lay = start_with_files(s, [path], "far.csv - " + MAIN_CAPTION)
        n = len(far_points())
        s.wait_shot(lambda im: len(canvas_points(im, lay)) == n, "the file's %d points" % n)
        s.key(s.main, "ctrl+c")
        s.key(s.main, "ctrl+n")
        s.wait_shot(lambda im: not canvas_points(im, lay), "Ctrl+N to empty the canvas")
        # The program takes keys in the order sent: Ctrl+V comes after Home.
        s.key(s.main, "Home")
        s.key(s.main, "ctrl+v")
        img = s.wait_shot(lambda im: len(canvas_points(im, lay)) == n,
                          "Ctrl+V to paste the %d points and show them all" % n)
        img = s.settled(lay.canvas)
        img.crop(lay.rect).save_png(os.path.join(s.out, "window-test-paste_view-pasted.png"))
        found = canvas_points(img, lay)
        cw, ch = lay.size()
        xs, ys = [b[0] for b in found], [b[1] for b in found]
        # The view is fitted to them: their box fills most of the canvas.
        span = max((max(xs) - min(xs)) / cw, (max(ys) - min(ys)) / ch)
        s.expect(span > 0.8, "after Ctrl+V the points span only %.2f of the canvas: the view is not fitted to them"
                 % span, img)
        press_button(s, lay, BACK)
        img = s.wait_shot(lambda im: not canvas_points(im, lay),
                          "one History Back to the view without the pasted points")
        img.crop(lay.rect).save_png(os.path.join(s.out, "window-test-paste_view-back.png"))
        press_button(s, lay, FORWARD)
        s.wait_shot(lambda im: len(canvas_points(im, lay)) == n, "History Forward to the pasted points again")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def check_dialog_folder(s):
    """The file dialogs start in the folder of the document: started as
    `pca_demo data/a.csv` in another folder, Ctrl+O with only the bare name
    b.csv (in data/, not in the working folder) opens data/b.csv, and Save
    Points As (Ctrl+Shift+S) with the bare name c.csv writes data/c.csv."""
    root = tempfile.mkdtemp(prefix="window-test-folders-")
    try:
        data = os.path.join(root, "data")
        os.mkdir(data)
        with open(os.path.join(data, "a.csv"), "w") as f:
            f.write(points_file_text(line_points()))
        b_points = [(10.0, 10.0), (30.0, 10.0), (10.0, 20.0), (30.0, 20.0)]    # their line, y = 15, passes none
        with open(os.path.join(data, "b.csv"), "w") as f:
            f.write(points_file_text(b_points))
        s.cwd = root
        lay = start_with_files(s, [os.path.join("data", "a.csv")], "a.csv - " + MAIN_CAPTION)
        s.wait_shot(lambda im: len(canvas_points(im, lay)) > 25, "the points of data/a.csv")
        s.key(s.main, "ctrl+o")
        file_dialog(s, "Open Points", "b.csv")
        n = len(b_points)
        img = s.wait_shot(lambda im: len(canvas_points(im, lay)) == n,
                          "the %d points of data/b.csv, opened by its bare name" % n)
        img.crop(lay.rect).save_png(os.path.join(s.out, "window-test-dialog_folder-opened.png"))
        title = s.xdo("getwindowname", s.main).strip()
        s.expect(title == "b.csv - " + MAIN_CAPTION, "the title is \"%s\"" % title, img)

        s.key(s.main, "ctrl+shift+s")
        file_dialog(s, "Save Points As", "c.csv")
        saved = os.path.join(data, "c.csv")
        expected = points_file_text(b_points).encode()
        s.poll(lambda: os.path.exists(saved) and open(saved, "rb").read() == expected,
               "Save Points As with the bare name c.csv to write data/c.csv")
        s.expect(not os.path.exists(os.path.join(root, "c.csv")), "c.csv was also written to the working folder")
    finally:
        shutil.rmtree(root, ignore_errors=True)
