"""Checks of the help window: its page, links and Backward, and the typed
paths and pages it refuses with a message.
"""
import os
import shutil
import tempfile
import time

from screen_image import blobs, column_groups, find_white_area, is_dark, is_ink, is_white, runs
from window_session import MAIN_CAPTION
from main_window import canvas_points, start


def check_help(s):
    """F1 opens "Demo HowTo" with text; a link changes the page, Backward
    returns; its Ctrl+Q closes only it."""
    lay, img = start(s)
    s.key(s.main, "F1")
    help_win = s.find_window("Demo HowTo")
    rect = s.move_window(help_win, 600, 0)
    s.expect((rect[2] - rect[0], rect[3] - rect[1]) == (400, 400),
             "the help window is %dx%d, not 400x400" % (rect[2] - rect[0], rect[3] - rect[1]))
    # The browser: the large white area of the help window.
    page = s.wait_shot(lambda im: find_white_area(im, rect) is not None, "the help window's page")
    time.sleep(0.5)
    page = s.settled(find_white_area(page, rect), "the help page to settle")
    area = find_white_area(page, rect)
    text = page.count(area, is_dark)
    s.expect(text > 200, "the help page shows little or no text (%d dark pixels)" % text, page)
    # Links are blue-ish, underlined text: click the first one.
    links = blobs(page.pixels(area, lambda r, g, b: b > 150 and b - r > 60 and b - g > 30), reach=4)
    links = [l for l in links if l[2] > 20]
    s.expect(links, "no link on the help page", page)
    lx, ly = min(links, key=lambda l: (round(l[1]), l[0]))[:2]
    # Pages are compared by their top part: the status bar that shows a
    # link's target takes room at the bottom.
    top = (area[0], area[1], area[2], min(area[3], area[1] + 200))
    s.click(lx, ly)
    s.move(rect[2] + 40, rect[3] + 40)
    s.wait_shot(lambda im: im.differing(page, top) > 500, "a new page after clicking the link")
    s.settled(top, "the new page to settle")
    s.key(help_win, "ctrl+Left")
    s.wait_shot(lambda im: im.differing(page, top) == 0, "Backward (Ctrl+Left) to show the first page again")
    # Ctrl+Q closes the help window only.
    s.key(help_win, "ctrl+q")
    s.poll(lambda: not s.windows("Demo HowTo"), "Ctrl+Q to close the help window")
    time.sleep(0.5)
    s.check_alive()
    s.expect(s.windows(MAIN_CAPTION) == [s.main], "Ctrl+Q in the help window closed the main window")
    s.key(s.main, "ctrl+g")
    s.wait_shot(lambda im: len(canvas_points(im, lay)) > 100, "the main window to go on working")


def vm_rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def make_refused_inputs(folder):
    """What the help window must refuse to show, made in folder: (label, path)."""
    os.mkfifo(os.path.join(folder, "fifo.html"))
    os.mkdir(os.path.join(folder, "folder.html"))
    with open(os.path.join(folder, "binary.html"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR" + bytes(range(256)) * 64)
    # Tables nested 30 deep: the layout would take hours.
    with open(os.path.join(folder, "nested.html"), "w") as f:
        f.write("<table><tr><td>" * 30 + "core" + "</td></tr></table>" * 30)
    with open(os.path.join(folder, "table.html"), "w") as f:
        f.write("<table>" + ("<tr>" + "<td>1</td>" * 300 + "</tr>") * 300 + "</table>")
    with open(os.path.join(folder, "word.html"), "w") as f:
        f.write("<p>" + "w" * (1 << 20) + "</p>")
    return [("/dev/zero", "/dev/zero"), ("/dev/urandom", "/dev/urandom"),
            ("a FIFO", os.path.join(folder, "fifo.html")), ("a folder", os.path.join(folder, "folder.html")),
            ("a binary file", os.path.join(folder, "binary.html")),
            ("tables nested 30 deep", os.path.join(folder, "nested.html")),
            ("a table of 300 by 300", os.path.join(folder, "table.html")),
            ("a word of a million letters", os.path.join(folder, "word.html")),
            ("a missing file", os.path.join(folder, "missing.html"))]


def find_path_box(img, rect, area):
    """The middle and the left edge of the help window's path box: the long
    white field in the toolbar above the page."""
    x0, _, x1, _ = rect
    for y in range(area[1] - 3, rect[1], -1):
        row = [is_white(*img.pixel(x, y)) for x in range(x0, x1)]
        long_runs = [(a, b) for a, b in runs(row) if b - a > 150]
        if long_runs:
            a, b = long_runs[0]
            # The field's middle row: go up while the run goes on.
            top = y
            while top > rect[1] and is_white(*img.pixel(x0 + (a + b) // 2, top - 1)):
                top -= 1
            return x0 + (a + b) // 2, (top + y) // 2, x0 + a
    return None


def is_message(img, area):
    """A one-line message at the top of an otherwise empty page."""
    x0, y0, x1, y1 = area
    head = img.count((x0, y0, x1, min(y1, y0 + 40)), is_dark)
    rest = img.count((x0, min(y1, y0 + 40), x1, y1), is_dark)
    return head > 40 and rest == 0


def check_help_refuse(s):
    """Typed into the help window's path box, /dev/zero, /dev/urandom, a FIFO,
    a folder, a binary file, deeply nested tables, a vast table, a vast word
    and a missing file each show a one-line message in the page at once; the
    program's memory stays flat and it goes on working. A page that embeds
    them as images shows, and each of its links to them shows the message."""
    lay, img = start(s)
    s.key(s.main, "F1")
    help_win = s.find_window("Demo HowTo")
    rect = s.move_window(help_win, 600, 0)
    page = s.wait_shot(lambda im: find_white_area(im, rect) is not None, "the help window's page")
    time.sleep(0.5)
    page = s.settled(find_white_area(page, rect), "the help page to settle")
    area = find_white_area(page, rect)
    box = find_path_box(page, rect, area)
    s.expect(box, "no path box above the help page", page)
    # The Backward button: the first icon left of the path box.
    icons = column_groups(page, (rect[0], box[1] - 8, box[2] - 12, box[1] + 8), is_ink, gap=3, min_width=8)
    s.expect(len(icons) >= 3, "expected Backward, Forward and Home left of the path box", page)
    backward = ((icons[0][0] + icons[0][1]) // 2, box[1])
    # The status bar, which shows a link's target, is left out of the page.
    area = (area[0], area[1], area[2], area[3] - 30)
    folder = tempfile.mkdtemp(prefix="help-refuse-")
    try:
        inputs = make_refused_inputs(folder)
        # AddressSanitizer keeps freed memory in quarantine, up to 256 MB;
        # either bound is far below the gigabyte a second of the faults
        # guarded against.
        growth_kb = (400 if "ASAN_OPTIONS" in os.environ else 50) * 1024
        rss_before = vm_rss_kb(s.app.pid)
        shown = page

        def open_typed(path, what, pred):
            s.click(box[0], box[1])
            s.xdo("key", "ctrl+a")
            s.xdo("type", "--delay", "5", path)
            s.xdo("key", "Return")
            s.move(rect[2] + 40, rect[3] + 40)
            # Ten seconds is ages for a one-line page; the faults this
            # guards against freeze the program for good or for minutes.
            return s.wait_shot(lambda im: pred(im) and im.differing(shown, area) > 0, what, timeout=10)

        for label, path in inputs:
            shown = open_typed(path, "a message for %s (%s) in the page" % (label, path),
                               lambda im: is_message(im, area))
        rss_after = vm_rss_kb(s.app.pid)
        s.expect(rss_after - rss_before < growth_kb,
                 "memory grew from %d kB to %d kB" % (rss_before, rss_after), shown)
        # Backward shows the message before the last one.
        last = shown
        s.click(*backward)
        s.wait_shot(lambda im: is_message(im, area) and im.differing(last, area) > 0,
                    "Backward to show the message before the last", timeout=10)

        # A page that embeds every one of them as an image, and links to each.
        lines = ["<p>Images: " + " ".join('<img src="%s">' % p for _, p in inputs) + "</p>"]
        lines += ['<p><a href="%s">%s</a></p>' % (p, label) for label, p in inputs]
        links_page = os.path.join(folder, "links.html")
        with open(links_page, "w") as f:
            f.write("<html><body>%s</body></html>" % "".join(lines))
        shown = open_typed(links_page, "the page of links and images",
                           lambda im: im.count(area, lambda r, g, b: not is_white(r, g, b)) > 300)
        linked = s.settled(area, "the page of links to settle")
        links = blobs(linked.pixels(area, lambda r, g, b: b > 150 and b - r > 60 and b - g > 30), reach=4)
        links = sorted([l for l in links if l[2] > 20], key=lambda l: l[1])
        rows = []
        for l in links:
            if not rows or l[1] - rows[-1][1] > 8:
                rows.append(l)
        s.expect(len(rows) == len(inputs), "expected %d lines of links, found %d" % (len(inputs), len(rows)), linked)
        for lx, ly in [(r[0], r[1]) for r in rows]:
            s.click(lx, ly)
            s.move(rect[2] + 40, rect[3] + 40)
            s.wait_shot(lambda im: is_message(im, area), "a message after the link at %d,%d" % (lx, ly), timeout=10)
            s.click(*backward)
            s.move(rect[2] + 40, rect[3] + 40)
            # The link followed keeps a dotted focus frame.
            s.wait_shot(lambda im: im.differing(linked, area) < 300, "Backward to the page of links", timeout=10)
        s.expect(vm_rss_kb(s.app.pid) - rss_before < growth_kb, "memory grew while following the links")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    # The main window goes on working.
    s.key(s.main, "ctrl+g")
    s.wait_shot(lambda im: len(canvas_points(im, lay)) > 100, "the main window to go on working")
