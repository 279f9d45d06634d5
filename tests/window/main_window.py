"""The program's main window as the checks see it: where its menus, toolbar
buttons, canvas and status bar are; the program started and its canvas
found; and the steps many checks take (points added by clicks and found
again, a toolbar button pressed, a file dialog answered).
"""
import math
import time

from screen_image import blobs, column_groups, find_white_area, is_blue, is_dark, is_ink, is_red, runs
from window_session import POLL, TIMEOUT


# How wide the canvas's focus frame is, in pixels along its edges.
FOCUS_FRAME = 2


class Layout:
    """Where things are in a main window, found on a screenshot of the window
    right after start: the canvas (the white area), the status bar under it,
    the menu titles and the toolbar buttons above it."""

    def __init__(self, s, wid, img):
        self.rect = s.window_info(wid)[0]
        wx0, wy0, wx1, wy1 = self.rect
        self.canvas = find_white_area(img, self.rect)
        if self.canvas is None:
            s.fail("no white canvas in the window", img)
        cx0, cy0, cx1, cy1 = self.canvas
        # The status bar: the pointer's coordinates on the left, the fit's
        # summary at the right end.
        self.status = (wx0, cy1, wx0 + (wx1 - wx0) * 3 // 5, wy1)
        self.summary = (self.status[2], cy1, wx1, wy1)
        # Rows above the canvas that hold text or icons: the menu bar's row of
        # titles first, the toolbars' row of icons last.
        band = (wx0, wy0, wx1, cy0)
        ink_rows = [False] * (cy0 - wy0)
        for (_, y) in img.pixels(band, is_ink):
            ink_rows[y - wy0] = True
        row_runs = [(a + wy0, b + wy0) for a, b in runs(ink_rows)]
        if len(row_runs) < 2:
            s.fail("expected a menu bar and a toolbar row above the canvas, found %d rows of text or icons" %
                   len(row_runs), img)
        self.menu_row, self.tool_row = row_runs[0], row_runs[-1]
        self.menus = column_groups(img, (wx0, self.menu_row[0], wx1, self.menu_row[1]), is_dark, gap=8, min_width=4)
        self.buttons = column_groups(img, (wx0, self.tool_row[0], wx1, self.tool_row[1]), is_ink, gap=3, min_width=8)

    def inside(self, rect=None):
        """The canvas (or rect, a canvas) without the focus frame the canvas
        draws along its edges while it has the keyboard focus."""
        x0, y0, x1, y1 = rect or self.canvas
        return x0 + FOCUS_FRAME, y0 + FOCUS_FRAME, x1 - FOCUS_FRAME, y1 - FOCUS_FRAME

    def centre(self):
        x0, y0, x1, y1 = self.canvas
        return (x0 + x1) // 2, (y0 + y1) // 2

    def size(self):
        x0, y0, x1, y1 = self.canvas
        return x1 - x0, y1 - y0

    def world_to_screen(self, view, wx, wy):
        """Screen position of a world point for a requested view (x0, x1, y0,
        y1): one common scale fits the view in the canvas, centred."""
        vx0, vx1, vy0, vy1 = view
        w, h = self.size()
        sc = min(w / (vx1 - vx0), h / (vy1 - vy0))
        cx, cy = (vx0 + vx1) / 2, (vy0 + vy1) / 2
        return (self.canvas[0] + math.trunc((wx - (cx - w / sc / 2)) * sc),
                self.canvas[1] - math.trunc((wy - (cy + h / sc / 2)) * sc))

    def screen_to_world(self, view, px, py):
        vx0, vx1, vy0, vy1 = view
        w, h = self.size()
        sc = min(w / (vx1 - vx0), h / (vy1 - vy0))
        cx, cy = (vx0 + vx1) / 2, (vy0 + vy1) / 2
        return (cx - w / sc / 2 + (px - self.canvas[0]) / sc, cy + h / sc / 2 - (py - self.canvas[1]) / sc)

    def scale(self, view):
        vx0, vx1, vy0, vy1 = view
        w, h = self.size()
        return min(w / (vx1 - vx0), h / (vy1 - vy0))

    def button(self, s, index, img=None):
        if len(self.buttons) <= index:
            s.fail("expected at least %d toolbar buttons, found %d" % (index + 1, len(self.buttons)), img)
        a, b = self.buttons[index]
        return (a + b) // 2, (self.tool_row[0] + self.tool_row[1]) // 2

    def button_rect(self, index):
        a, b = self.buttons[index]
        return a - 2, self.tool_row[0] - 2, b + 2, self.tool_row[1] + 2


# Toolbar buttons from left to right: the standard toolbar, then the tools toolbar.
BACK, FORWARD, ZOOM_IN, ZOOM_OUT, NO_TOOL, ZOOM_RECT, FOCUS, PAN, COORDS, VIEW_ALL, DEACTIVATE, INPUT_POINT, \
    MOVE_POINT, DELETE_POINT, EXCLUDE_POINTS, INCLUDE_POINTS = range(16)


BUTTON_COUNT = 16


def window_size_fault(name, w, h):
    """500 by 500, widened only as far as the one row of toolbars needs."""
    if h == 500 and 500 <= w <= 700:
        return None
    return "the %s is %dx%d, not 500 high and 500 to 700 wide" % (name, w, h)


FIRST_VIEW = (-1.0, 1.0, -1.0, 1.0)


RESET_VIEW = (-1.1, 1.1, -1.1, 1.1)


def start(s, scale=None, args=()):
    """Starts X and the program, with these arguments; with a scale, the
    program draws at that scale factor on a screen large enough for its
    window."""
    if scale:
        s.start_x(screen="2600x1600x24")
        s.env["QT_SCALE_FACTOR"] = str(scale)
    else:
        s.start_x()
    s.start_app(args)
    img = s.wait_shot(lambda i: find_white_area(i, s.main_rect) is not None, "the white canvas")
    time.sleep(0.5)          # let the first redraw and the toolbars' layout settle
    img = s.settled(s.main_rect, "the main window to settle")
    lay = Layout(s, s.main, img)
    return lay, img


def canvas_points(img, lay, rect=None):
    # The smooth red line lies over the points: its softened edges leave up
    # to three pixels of neither blue nor red across a point it passes.
    return blobs(img.pixels(rect or lay.canvas, is_blue), reach=4)


def near(blob_list, x, y, tol):
    return [b for b in blob_list if abs(b[0] - x) <= tol and abs(b[1] - y) <= tol]


def add_points(s, lay, offsets):
    """Clicks points at offsets from the canvas centre and waits for them."""
    cx, cy = lay.centre()
    for (dx, dy) in offsets:
        s.click(cx + dx, cy + dy)
    want = [(cx + dx, cy + dy) for dx, dy in offsets]
    return s.wait_shot(lambda i: all(near(canvas_points(i, lay), x, y, 3) for x, y in want),
                       "blue points at the clicked places %s" % want)


def expect_points_at(s, lay, img, expected, tol, what):
    found = canvas_points(img, lay)
    missing = [(round(x), round(y)) for x, y in expected if not near(found, x, y, tol)]
    s.expect(not missing, "%s: no blue point near %s; points seen at %s" %
             (what, missing, [(round(b[0]), round(b[1])) for b in found]), img)


def wait_points_at(s, lay, expected, tol, what):
    return s.wait_shot(lambda i: all(near(canvas_points(i, lay), x, y, tol) for x, y in expected)
                       and len(canvas_points(i, lay)) == len(expected),
                       "%s: blue points at %s" % (what, [(round(x), round(y)) for x, y in expected]))


def press_button(s, lay, index):
    x, y = lay.button(s, index)
    s.click(x, y)
    time.sleep(0.1)
    # Off the toolbar, so that no tool tip covers the canvas.
    s.move(lay.rect[2] - 5, lay.status[1] + 3)
    time.sleep(0.2)


def red_near(img, x, y, r=3):
    return img.count((int(x) - r, int(y) - r, int(x) + r + 1, int(y) + r + 1), is_red) > 0


def three_points(s, lay):
    offs = [(-60, -40), (50, 20), (20, 70)]
    add_points(s, lay, offs)
    cx, cy = lay.centre()
    return s.settled(lay.canvas), offs, cx, cy


def file_dialog(s, caption, path):
    """Types path into the file dialog captioned caption and accepts it."""
    wid = s.find_window(caption)
    rect = s.wait_mapped(wid)
    s.settled(rect, "the \"%s\" dialog to settle" % caption)
    s.focus(wid)
    s.xdo("type", "--delay", "5", path)
    # The name field's completion list, when it is up, takes the first
    # Return for itself; the next one accepts the dialog. On a loaded machine
    # the typed name can also be lost while the dialog is still taking the
    # focus: every second try types it again over whatever the field holds.
    deadline = time.time() + TIMEOUT
    tries = 0
    while wid in s.windows(caption):
        if time.time() > deadline:
            s.fail("the \"%s\" dialog did not close on Return" % caption, s.shot())
        if tries and tries % 2 == 0:
            s.focus(wid)
            s.xdo("key", "ctrl+a")
            s.xdo("type", "--delay", "5", path)
        s.xdo("key", "Return")
        tries += 1
        wait = time.time() + 3
        while time.time() < wait and wid in s.windows(caption):
            time.sleep(POLL)
