"""Checks of the window's language: with LANGUAGE=de the program speaks
German even where LANG is C.UTF-8, and without it English.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time

from main_window import Layout, canvas_points
from screen_image import Image, find_white_area, is_red
from window_session import MAIN_CAPTION, TIMEOUT


def _start(s, language):
    """Starts the program with the given LANGUAGE (none: unset) beside
    LANG=C.UTF-8 and returns its layout, found as main_window.start finds it."""
    for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
        s.env.pop(name, None)
    s.env["LANG"] = "C.UTF-8"
    if language:
        s.env["LANGUAGE"] = language
    s.start_app()
    s.wait_shot(lambda i: find_white_area(i, s.main_rect) is not None, "the white canvas")
    time.sleep(0.5)          # let the first redraw and the toolbars' layout settle
    img = s.settled(s.main_rect, "the main window to settle")
    return Layout(s, s.main, img), img


def _enlarged(img, k):
    """img k times larger, each pixel a k by k square: small text reads better."""
    rows = []
    for y in range(img.height):
        row = img.data[3 * y * img.width:3 * (y + 1) * img.width]
        wide = b"".join(row[i:i + 3] * k for i in range(0, len(row), 3))
        rows.extend([wide] * k)
    return Image(img.width * k, img.height * k, b"".join(rows))


def _status_text(s, lay):
    """Generates points (Ctrl+G) and reads the fit's summary at the status
    bar's right end with tesseract, on one line."""
    if shutil.which("tesseract") is None:
        s.fail("tesseract not found: run scripts/install-deps")
    s.key(s.main, "ctrl+g")
    img = s.wait_shot(lambda i: len(canvas_points(i, lay)) > 100 and i.count(lay.canvas, is_red) > 50,
                      "generated points and their line")
    s.move(lay.rect[2] + 100, lay.rect[3] + 100)
    img = s.settled(lay.summary, "the status bar to settle")
    folder = tempfile.mkdtemp(prefix="window-test-read-")
    try:
        path = os.path.join(folder, "text.png")
        _enlarged(img.crop(lay.summary), 4).save_png(path)
        r = subprocess.run(["tesseract", path, "-", "--psm", "7"], capture_output=True, timeout=120)
        return r.stdout.decode(errors="replace").strip(), img
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def _quit_discarding(s, discard_key):
    """Ends the program with Ctrl+Q, answering its question about the points
    generated with discard_key (Discard's mnemonic in the language shown)."""
    s.key(s.main, "ctrl+q")
    question = s.find_window(MAIN_CAPTION, exclude=[s.main])
    s.wait_mapped(question)
    s.key(question, discard_key)
    try:
        code = s.app.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        s.fail("the program did not end within %.0f s after %s in its question" % (TIMEOUT, discard_key), s.shot())
    s.expect(code == 0, "the program ended with exit code %d" % code)


def _changed_box(before, after, rect):
    """The smallest box around the pixels that differ between two shots in rect."""
    x0, y0, x1, y1 = rect
    xs, ys = [], []
    for y in range(y0, y1, 2):
        a = before.data[3 * (y * before.width + x0):3 * (y * before.width + x1)]
        b = after.data[3 * (y * after.width + x0):3 * (y * after.width + x1)]
        if a == b:
            continue
        for i in range(0, len(a), 3):
            if a[i:i + 3] != b[i:i + 3]:
                xs.append(x0 + i // 3)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def _open_first_menu(s, lay, img, key, picture):
    """Opens a menu with key (Alt and its mnemonic), saves the screen as
    picture and returns the open menu's box."""
    area = (lay.rect[0], lay.menu_row[1] + 1, min(img.width, lay.rect[0] + 900), min(img.height, lay.rect[3] + 200))
    s.key(s.main, key)
    shot = s.wait_shot(lambda i: i.differing(img, (area[0], area[1], area[2], area[1] + 60)) > 500,
                       "%s to open a menu" % key)
    shot = s.settled(area, "the menu to settle")
    shot.save_png(picture)
    box = _changed_box(img, shot, area)
    s.expect(box is not None, "%s opened no menu" % key, shot)
    s.key(s.main, "Escape")
    s.wait_shot(lambda i: i.differing(img, (area[0], area[1], area[2], area[1] + 60)) == 0,
                "Escape to close the menu")
    return box, shot


def check_language(s):
    """LANGUAGE=de beside LANG=C.UTF-8: the menu bar's titles are wider than
    the English ones, as the German words are longer (Bearbeiten, Zeichnen,
    Ansicht), Alt+D opens the first menu (Datei; in English it opens Draw,
    the third), that menu is wider than the English File menu, and the
    status bar's numbers (read with tesseract) take the decimal comma. Leaves
    window-test-language-en.png and window-test-language-de.png, the File
    menu open, to be looked at."""
    s.start_x()
    lay_en, img_en = _start(s, None)
    s.expect(len(lay_en.menus) >= 5, "expected 5 menu titles or more in English, found %d" % len(lay_en.menus),
             img_en)
    en_box, _ = _open_first_menu(s, lay_en, img_en, "alt+f", os.path.join(s.out, "window-test-language-en.png"))
    text, shot = _status_text(s, lay_en)
    s.expect(re.search(r"\d\.\d", text) and "quality" in text,
             "the English status bar reads %r: no quality and no number with a decimal point" % text, shot)
    _quit_discarding(s, "alt+d")

    lay, img = _start(s, "de")
    s.expect(len(lay.menus) == len(lay_en.menus),
             "expected %d menu titles in German as in English, found %d" % (len(lay_en.menus), len(lay.menus)), img)
    widths_en = [b - a for a, b in lay_en.menus]
    widths = [b - a for a, b in lay.menus]
    # The second title is Edit, and Bearbeiten; the others together are
    # wider too (Zeichnen, Ansicht), whatever menus stand between them.
    s.expect(widths[1] > 1.25 * widths_en[1],
             "the second menu title is %d pixels wide, not wider than the English Edit (%d) as Bearbeiten is" %
             (widths[1], widths_en[1]), img)
    s.expect(sum(widths) > 1.15 * sum(widths_en),
             "the menu titles are %d pixels wide in all, not wider than the English ones (%d)" %
             (sum(widths), sum(widths_en)), img)
    box, shot = _open_first_menu(s, lay, img, "alt+d", os.path.join(s.out, "window-test-language-de.png"))
    first = lay.menus[0]
    s.expect(abs(box[0] - first[0]) <= 12,
             "Alt+D opened a menu at x %d, not the first one (Datei, at x %d)" % (box[0], first[0]), shot)
    s.expect(box[2] - box[0] > (en_box[2] - en_box[0]) + 15,
             "the German File menu is %d pixels wide, not wider than the English one (%d)" %
             (box[2] - box[0], en_box[2] - en_box[0]), shot)
    # The fit's numbers take the decimal comma, though LANG is C.UTF-8.
    text, shot = _status_text(s, lay)
    s.expect(re.search(r"\d,\d", text) and not re.search(r"\d\.\d", text) and "quality" not in text,
             "the German status bar reads %r: not German words with numbers with a decimal comma" % text, shot)
    # Verwerfen: the question speaks German too.
    _quit_discarding(s, "alt+v")
