"""Checks of the exported figure: File > Export Picture... used with the
keyboard alone writes a PNG at 300 dpi, an SVG and a PDF with the axes on;
the PNG has the size and resolution chosen and its frame where a figure's
frame goes, the PDF's words have the text size chosen, never overlap and
name the axes after the file's columns; and `--export` on the command line,
without a display, draws the PNG the dialog wrote.
"""
import os
import re
import shutil
import struct
import subprocess
import tempfile
import time

import checks_files
from screen_image import Image, is_blue, is_dark, is_red
from window_session import CheckFailed, MAIN_CAPTION, POLL, TIMEOUT
from main_window import canvas_points, file_dialog, start


WIDTH, HEIGHT, DPI = 1800, 1200, 300
PDF_POINTS = 10


def temperature_points():
    """Sixty readings of a temperature that rises with time, a little off
    the line (a fixed pattern, the same on every run)."""
    return [(float(t), 12.0 + 0.25 * t + (0.75, -0.5, 0.25, -1.0, 0.5)[t % 5]) for t in range(60)]


def read_picture(path):
    tool = [checks_files.PICTURE_TOOL, path] if not path.endswith(".pdf") else \
        ["pdftoppm", "-r", "72", "-singlefile", path]
    if tool[0] is None:
        raise CheckFailed("--picture-tool is needed to read %s" % path)
    r = subprocess.run(tool, capture_output=True, timeout=60)
    if r.returncode != 0:
        raise CheckFailed("%s could not read %s: %s" % (tool[0], path, r.stderr.decode(errors="replace").strip()))
    return Image.from_ppm(r.stdout)


def png_dpi(path):
    """The resolution a PNG's pHYs chunk gives, in dots per inch (x, y)."""
    data = open(path, "rb").read()
    at = 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"pHYs":
            x, y, unit = struct.unpack(">IIB", data[at + 8:at + 17])
            if unit != 1:
                raise CheckFailed("%s: its resolution is not per metre" % path)
            return round(x * 0.0254, 1), round(y * 0.0254, 1)
        at += 12 + length
    raise CheckFailed("%s has no resolution (pHYs)" % path)


def pdf_boxes(path):
    """The words of a PDF's text with their boxes (x0, y0, x1, y1) in points."""
    html = subprocess.run(["pdftotext", "-bbox", path, "-"], capture_output=True, timeout=60,
                          check=True).stdout.decode()
    return [(m.group(5), tuple(float(m.group(i)) for i in range(1, 5)))
            for m in re.finditer(r'<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" '
                                 r'yMax="([-0-9.]+)">([^<]*)</word>', html)]


def frame_of(img):
    """The frame: the rows and columns that are dark over most of the
    picture's width or height, as (left, top, right, bottom), or None."""
    w, h = img.width, img.height
    dark_rows = [y for y in range(h) if sum(1 for x in range(0, w, 2) if is_dark(*img.pixel(x, y))) > w // 4]
    dark_cols = [x for x in range(w) if sum(1 for y in range(0, h, 2) if is_dark(*img.pixel(x, y))) > h // 4]
    if not dark_rows or not dark_cols:
        return None
    return min(dark_cols), min(dark_rows), max(dark_cols), max(dark_rows)


def export_with_keys(s, path, fields=()):
    """File > Export Picture... by its keys; each (mnemonic, text) of fields
    typed over its field, then the file's name, and Return."""
    s.key(s.main, "alt+f")
    s.xdo("key", "--delay", "50", "e")      # &Export Picture...
    wid = s.find_window("Export Picture")
    rect = s.wait_mapped(wid)
    s.settled(rect, "the Export Picture dialog to settle")
    s.focus(wid)
    for key, text in fields:
        s.xdo("key", key)
        s.xdo("key", "ctrl+a")
        s.xdo("type", "--delay", "5", text)
    s.xdo("key", "alt+n")
    s.xdo("key", "ctrl+a")
    s.xdo("type", "--delay", "5", path)
    img = s.settled(rect, "the preview to follow the choices")
    img.crop(rect).save_png(os.path.join(s.out, "window-test-export-dialog-%s.png" % path.rsplit(".", 1)[1]))
    s.xdo("key", "Return")
    deadline = time.time() + TIMEOUT
    while wid in s.windows("Export Picture"):
        if time.time() > deadline:
            s.fail("the Export Picture dialog did not close on Return (writing %s)" % path)
        time.sleep(POLL)
    s.poll(lambda: os.path.exists(path) and os.path.getsize(path) > 0, "%s to be written" % path)


def check_export_figure(s):
    folder = tempfile.mkdtemp(prefix="window-test-figure-")
    keep = os.environ.get("WINDOW_TEST_KEEP")
    try:
        data = os.path.join(folder, "temperatures.csv")
        with open(data, "w") as f:
            f.write("time,temperature\n" + "".join("%s,%s\n" % p for p in temperature_points()))
        lay, img = start(s)
        s.key(s.main, "ctrl+o")
        file_dialog(s, "Open Points", data)
        # The import dialog offers time as x and temperature as y.
        importing = s.find_window("Import Points - temperatures.csv")
        s.settled(s.wait_mapped(importing), "the import dialog to settle")
        s.key(importing, "Return")
        s.wait_shot(lambda im: len(canvas_points(im, lay)) > 40 and im.count(lay.canvas, is_red) > 50,
                    "the file's points and their line")

        # PNG at 300 dpi, 1800 by 1200 pixels.
        png = os.path.join(folder, "figure.png")
        export_with_keys(s, png, [("alt+w", str(WIDTH)), ("alt+h", str(HEIGHT)), ("alt+r", str(DPI))])
        picture = read_picture(png)
        s.expect((picture.width, picture.height) == (WIDTH, HEIGHT),
                 "the PNG is %dx%d, not %dx%d" % (picture.width, picture.height, WIDTH, HEIGHT))
        dpi = png_dpi(png)
        s.expect(dpi == (DPI, DPI), "the PNG's resolution is %s dpi, not %d" % (dpi, DPI))
        if keep:
            shutil.copy(png, os.path.join(s.out, "window-test-export-figure.png"))
        frame = frame_of(picture)
        s.expect(frame is not None, "the PNG has no frame")
        left, top, right, bottom = frame
        # Room for the tick labels and the axis titles left of and below
        # the frame, a narrow margin above and right of it.
        s.expect(0.05 * WIDTH < left < 0.25 * WIDTH and 0.005 * WIDTH < WIDTH - right < 0.15 * WIDTH and
                 0.005 * HEIGHT < top < 0.15 * HEIGHT and 0.05 * HEIGHT < HEIGHT - bottom < 0.25 * HEIGHT,
                 "the frame is at %s in the %dx%d PNG" % (frame, WIDTH, HEIGHT))
        for x0, y0, x1, y1 in ((left, top, right, top + 1), (left, bottom, right, bottom + 1),
                               (left, top, left + 1, bottom), (right, top, right + 1, bottom)):
            dark = picture.count((x0, y0, x1, y1), is_dark)
            s.expect(dark > 0.95 * max(x1 - x0, y1 - y0),
                     "the frame's side %s is dark at only %d pixels" % ((x0, y0, x1, y1), dark))
        blue = picture.pixels((0, 0, WIDTH, HEIGHT), is_blue)
        s.expect(len(blue) > 300 and all(left <= x <= right and top <= y <= bottom for x, y in blue),
                 "the points (%d blue pixels) lie within the frame" % len(blue))

        # SVG, its name's ending choosing the format.
        svg = os.path.join(folder, "figure.svg")
        export_with_keys(s, svg)
        drawing = read_picture(svg)
        s.expect(drawing.count((0, 0, drawing.width, drawing.height), is_blue) > 100 and frame_of(drawing),
                 "the SVG (%dx%d) shows no points in a frame" % (drawing.width, drawing.height))

        # PDF with the axes on and text of 10 points.
        pdf = os.path.join(folder, "figure.pdf")
        export_with_keys(s, pdf, [("alt+z", str(PDF_POINTS))])
        if keep:
            shutil.copy(pdf, os.path.join(s.out, "window-test-export-figure.pdf"))
        words = pdf_boxes(pdf)
        texts = [t for t, box in words]
        s.expect("time" in texts and "temperature" in texts, "the PDF's words are %s" % " ".join(texts))
        s.expect(sum(1 for t in texts if re.fullmatch(r"[-\u2212]?[0-9.]+", t)) >= 6,
                 "the PDF has few tick labels: %s" % " ".join(texts))
        # A word's box is as high as its font's ascent and descent at the
        # text size: 1 to 1.25 times the size for the sans fonts there are
        # (DejaVu Sans: 1.17). Every word has the one size; the y axis's
        # title stands upright, its box as wide as the others are high.
        highs = [(text, min(x1 - x0, y1 - y0) if text == "temperature" else y1 - y0)
                 for text, (x0, y0, x1, y1) in words]
        for text, high in highs:
            s.expect(PDF_POINTS <= high <= 1.25 * PDF_POINTS,
                     "the word %s is %.2f pt high, the text size is %d pt" % (text, high, PDF_POINTS))
        spread = max(h for t, h in highs) - min(h for t, h in highs)
        s.expect(spread < 0.02 * PDF_POINTS, "the words' heights differ by %.2f pt: %s" % (spread, highs))
        for i, (a, ba) in enumerate(words):
            for b, bb in words[i + 1:]:
                s.expect(ba[2] <= bb[0] or bb[2] <= ba[0] or ba[3] <= bb[1] or bb[3] <= ba[1],
                         "the words %s %s and %s %s overlap" % (a, ba, b, bb))

        # The command line, without a display, draws the dialog's PNG.
        out = os.path.join(folder, "command.png")
        env = dict(s.env)
        env.pop("DISPLAY", None)
        r = subprocess.run([s.program, data, "--export", out, "--dpi", str(DPI), "--width", str(WIDTH),
                            "--height", str(HEIGHT)], env=env, cwd=folder, capture_output=True, timeout=120)
        s.expect(r.returncode == 0, "--export ended with %d: %s" % (r.returncode, r.stderr.decode(errors="replace")))
        command = read_picture(out)
        s.expect((command.width, command.height) == (WIDTH, HEIGHT) and png_dpi(out) == (DPI, DPI),
                 "--export wrote %dx%d at %s dpi" % (command.width, command.height, png_dpi(out)))
        differing = command.differing(picture, (0, 0, WIDTH, HEIGHT))
        if keep:
            shutil.copy(out, os.path.join(s.out, "window-test-export-command.png"))
        s.expect(differing == 0, "--export's PNG differs from the dialog's at %d pixels" % differing)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
