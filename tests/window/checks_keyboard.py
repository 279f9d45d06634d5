"""Window check of the keyboard: every tool of both toolbars chosen by its
key and through the Tools menu (Alt+T and the entry's letter), the toolbar
buttons showing which tools are on; + and - zoom the canvas once each; Tab
reaches the canvas, which shows its focus frame while it has the focus.
"""
import os

from main_window import (COORDS, DEACTIVATE, DELETE_POINT, EXCLUDE_POINTS, FOCUS, FOCUS_FRAME, INCLUDE_POINTS,
                         INPUT_POINT, MOVE_POINT, NO_TOOL, PAN, ZOOM_RECT, add_points, canvas_points, start,
                         wait_points_at)
from window_session import TIMEOUT


# Each tool's button, key and letter in the Tools menu, in the menu's order.
TOOLS = [
    (NO_TOOL, "ctrl+0", "s"), (ZOOM_RECT, "ctrl+1", "r"), (FOCUS, "ctrl+2", "f"), (PAN, "ctrl+3", "p"),
    (COORDS, "ctrl+4", "c"),
    (DEACTIVATE, "alt+0", "d"), (INPUT_POINT, "alt+1", "i"), (MOVE_POINT, "alt+2", "m"),
    (DELETE_POINT, "alt+3", "e"), (EXCLUDE_POINTS, "alt+4", "x"), (INCLUDE_POINTS, "alt+5", "n"),
]

NAVIGATION = [NO_TOOL, ZOOM_RECT, FOCUS, PAN]

EDITING = [DEACTIVATE, INPUT_POINT, MOVE_POINT, DELETE_POINT, EXCLUDE_POINTS, INCLUDE_POINTS]

NAMES = {NO_TOOL: "Deactivate Standard Layer", ZOOM_RECT: "Focus on region", FOCUS: "Focus on point",
         PAN: "Pan tool", COORDS: "Mouse Coordinates", DEACTIVATE: "Deactivate Layer", INPUT_POINT: "Input Point",
         MOVE_POINT: "Move Point", DELETE_POINT: "Delete Point", EXCLUDE_POINTS: "Exclude Points",
         INCLUDE_POINTS: "Include Points"}

# On at the start.
ON_AT_START = {NO_TOOL, COORDS, INPUT_POINT}


def is_highlight(r, g, b):
    """The focus frame's colour, the style's highlight: a mid blue, neither
    the points' pure blue nor the line's red."""
    return b > 150 and 100 < g < 200 and r < 120 and b - r > 80


class Buttons:
    """Which toolbar buttons show as on, read from screenshots: each button
    against its own look at the start, when the tools in ON_AT_START were
    on and the others off."""

    def __init__(self, lay, img):
        self.lay = lay
        self.start = {i: img.crop(lay.button_rect(i)) for i, _, _ in TOOLS}

    def on(self, img, i):
        now = img.crop(self.lay.button_rect(i))
        changed = now.differing(self.start[i], (0, 0, now.width, now.height)) > 20
        return changed != (i in ON_AT_START)


def frame_pixels(img, lay):
    """The pixels of the focus frame's colour along the canvas's top and
    bottom edges."""
    x0, y0, x1, y1 = lay.canvas
    return (img.count((x0 + 10, y0, x1 - 10, y0 + FOCUS_FRAME), is_highlight) +
            img.count((x0 + 10, y1 - FOCUS_FRAME, x1 - 10, y1), is_highlight))


def check_keyboard(s):
    lay, img = start(s)
    buttons = Buttons(lay, img)
    rest = (lay.rect[2] - 5, lay.status[1] + 3)    # the pointer, away from the toolbars

    # + and -: three points clicked with the point input, then each key
    # zooms by two about the centre once.
    offs = [(-60, -40), (50, 20), (20, 70)]
    add_points(s, lay, offs)
    s.move(*rest)
    cx, cy = lay.centre()
    s.key(s.main, "plus")
    wait_points_at(s, lay, [(cx + 2 * dx, cy + 2 * dy) for dx, dy in offs], 4, "+ zoomed in by two")
    s.key(s.main, "minus")
    wait_points_at(s, lay, [(cx + dx, cy + dy) for dx, dy in offs], 3, "- zoomed out by two")
    s.key(s.main, "minus")
    wait_points_at(s, lay, [(cx + dx / 2, cy + dy / 2) for dx, dy in offs], 3, "- zoomed out by two again")
    s.key(s.main, "plus")
    wait_points_at(s, lay, [(cx + dx, cy + dy) for dx, dy in offs], 3, "+ zoomed in again")

    # Every tool, by its key, then through the menu: the buttons follow.
    state = {"navigation": NO_TOOL, "editing": INPUT_POINT, "coords": True}

    def choose(i, how):
        if i in NAVIGATION:
            # The active navigation tool chosen again goes off.
            state["navigation"] = NO_TOOL if state["navigation"] == i else i
        elif i in EDITING:
            state["editing"] = i
        else:
            state["coords"] = not state["coords"]
        want = {j: (j == state["navigation"] if j in NAVIGATION else
                    j == state["editing"] if j in EDITING else state["coords"]) for j, _, _ in TOOLS}

        def shown(im):
            return all(buttons.on(im, j) == on for j, on in want.items())
        got = s.wait_shot(shown, "%s chosen %s: the buttons on should be %s" %
                          (NAMES[i], how, [NAMES[j] for j, on in want.items() if on]))
        wrong = [NAMES[j] for j, on in want.items() if buttons.on(got, j) != on]
        s.expect(not wrong, "%s chosen %s: buttons in the wrong state: %s" % (NAMES[i], how, wrong), got)

    for i, key, _ in TOOLS:
        s.key(s.main, key)
        choose(i, "by " + key)
    # Chosen again by its key, the active navigation tool goes off.
    s.key(s.main, "ctrl+3")
    choose(PAN, "by ctrl+3")
    s.key(s.main, "ctrl+3")
    choose(PAN, "again by ctrl+3")

    # Under the Tools title, over the canvas's top: the open menu's entries
    # show there (some 2500 pixels of text and marks).
    title = lay.menus[4]
    under = (title[0], lay.canvas[1] + 5, title[0] + 180, lay.canvas[1] + 110)
    for i, _, letter in TOOLS:
        before = s.shot()
        s.key(s.main, "alt+t")
        s.wait_shot(lambda im: im.differing(before, under) > 1000, "Alt+T to open the Tools menu")
        s.xdo("key", letter)
        s.wait_shot(lambda im: im.differing(before, under) == 0, "the Tools menu to close after \"%s\"" % letter)
        choose(i, "in the Tools menu with Alt+T, %s" % letter)

    # Tab: the fit panel's fields take the focus, and the canvas gets it
    # back, with its frame on the screen.
    s.key(s.main, "alt+0")
    choose(DEACTIVATE, "by alt+0")
    s.key(s.main, "F2")
    s.poll(lambda: s.window_info(s.main)[0][2] > lay.rect[2] + 50, "the fit panel to open")
    full = (lay.canvas[2] - lay.canvas[0] - 20) * 2 * FOCUS_FRAME
    img = s.wait_shot(lambda im: frame_pixels(im, lay) > full * 0.9, "the canvas's focus frame while it has the focus")
    if os.environ.get("WINDOW_TEST_KEEP"):
        img.crop(s.window_info(s.main)[0]).save_png(os.path.join(s.out, "window-test-keyboard-frame.png"))
    s.key(s.main, "Tab")
    s.wait_shot(lambda im: frame_pixels(im, lay) == 0, "Tab to take the focus (and the frame) from the canvas")
    for presses in range(1, 30):
        s.key(s.main, "Tab")
        img = s.settled(lay.canvas, "the focus to settle after Tab")
        if frame_pixels(img, lay) > full * 0.9:
            break
    else:
        s.fail("30 presses of Tab did not bring the focus back to the canvas", img)
    # The frame is the canvas's only change: the points are where they were.
    found = canvas_points(img, lay)
    s.expect(len(found) == len(offs), "with the focus frame, %d points show instead of %d" %
             (len(found), len(offs)), img)
    s.key(s.main, "F2")
    s.poll(lambda: s.window_info(s.main)[0][2] <= lay.rect[2] + 5, "the fit panel to close", TIMEOUT)
