#!/usr/bin/python3
"""The program as assistive technology reads it, through AT-SPI.

Starts a private D-Bus session (dbus-run-session) with its own AT-SPI bus
and registry, the program in its own Xvfb with Qt's accessibility bridge
switched on, and walks the accessible tree of each of its windows: the main
window, the fit panel, the generator's, the import and the export dialogs
and the help window. It fails if a push button, tool button, check box,
radio button, combo box, spin box, text field, menu item, progress bar or
table has no name, and checks the canvas: named "Canvas", with a description of the
points and their fitted line that follows the points (and is announced when
it changes).

    atspi_dump.py --program build/pca_demo --source . --out build
    atspi_dump.py --program build/pca_demo --source . --dump   (prints the trees)

Needs python3-gi and gir1.2-atspi-2.0, at-spi2-core and dbus (scripts/install-deps).
Every wait is a poll with a bound: nothing here sleeps for a verdict.
"""

import argparse
import math
import os
import re
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True

from window_session import MAIN_CAPTION, POLL, TIMEOUT, CheckFailed, Session, _die_with_parent

# Set in the environment of the run inside the private session bus.
PRIVATE_BUS = "VELK_ATSPI_PRIVATE_BUS"

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def in_private_bus():
    """Runs this script again inside a D-Bus session of its own, unless it
    is in one already; returns only inside it."""
    if os.environ.get(PRIVATE_BUS) == "1":
        return
    env = dict(os.environ, **{PRIVATE_BUS: "1"})
    args = ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
    try:
        os.execvpe("dbus-run-session", args, env)
    except OSError as e:
        print("FAIL atspi: cannot start dbus-run-session (%s): run scripts/install-deps" % e)
        sys.exit(1)


in_private_bus()

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as e:
    print("FAIL atspi: no AT-SPI for Python (%s): run scripts/install-deps" % e)
    sys.exit(1)


# The roles of the controls that must carry a name.
NAMED_ROLES = {
    Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.CHECK_BOX, Atspi.Role.RADIO_BUTTON,
    Atspi.Role.COMBO_BOX, Atspi.Role.SPIN_BUTTON, Atspi.Role.TEXT, Atspi.Role.ENTRY, Atspi.Role.PASSWORD_TEXT,
    Atspi.Role.MENU_ITEM, Atspi.Role.CHECK_MENU_ITEM, Atspi.Role.RADIO_MENU_ITEM, Atspi.Role.MENU,
    Atspi.Role.SLIDER, Atspi.Role.PROGRESS_BAR, Atspi.Role.TABLE,
}

# No tree of this program comes near it; a walk that passes it has met a cycle.
MOST_NODES = 20000


class Node:
    """What the walk reads of one accessible: its role, name, description,
    states, and where it stands (the names of its ancestors)."""

    def __init__(self, acc, path):
        self.acc = acc
        self.role = acc.get_role()
        self.role_name = acc.get_role_name()
        self.name = acc.get_name() or ""
        self.description = acc.get_description() or ""
        states = acc.get_state_set()
        self.showing = states.contains(Atspi.StateType.SHOWING)
        self.checked = states.contains(Atspi.StateType.CHECKED)
        self.path = path

    def where(self):
        return " > ".join(self.path + ["%s \"%s\"" % (self.role_name, self.name)])


def walk(acc, path=None, out=None):
    """Every accessible under acc, acc first, depth first."""
    path = path or []
    out = [] if out is None else out
    if len(out) > MOST_NODES:
        raise CheckFailed("more than %d accessibles under %s: a cycle?" % (MOST_NODES, " > ".join(path)))
    try:
        node = Node(acc, path)
    except GLib.Error:
        return out      # gone while it was read (a menu closing): nothing to judge
    out.append(node)
    try:
        count = acc.get_child_count()
    except GLib.Error:
        return out
    for i in range(count):
        try:
            child = acc.get_child_at_index(i)
        except GLib.Error:
            continue
        if child is not None:
            walk(child, path + ["%s \"%s\"" % (node.role_name, node.name)], out)
    return out


class Reader:
    """The program's accessibles, read fresh every time (no cache)."""

    def __init__(self, s):
        self.s = s
        self.app = None

    def application(self):
        """The program's application object in the registry, polled for:
        the bridge registers a little after the window shows."""
        def find():
            self.s.check_alive()
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                a = desktop.get_child_at_index(i)
                try:
                    if a is not None and a.get_process_id() == self.s.app.pid:
                        a.set_cache_mask(Atspi.Cache.NONE)
                        return a
                except GLib.Error:
                    continue
            return None
        self.app = self.s.poll(find, "the program to appear in the AT-SPI registry")
        return self.app

    def window(self, name, roles=(Atspi.Role.FRAME, Atspi.Role.DIALOG, Atspi.Role.WINDOW)):
        """The program's top-level accessible named name (a regular
        expression), polled for."""
        pattern = re.compile(name)

        def find():
            self.s.check_alive()
            try:
                for i in range(self.app.get_child_count()):
                    w = self.app.get_child_at_index(i)
                    if w is not None and w.get_role() in roles and pattern.fullmatch(w.get_name() or ""):
                        return w
            except GLib.Error:
                return None
            return None
        return self.s.poll(find, "a window named /%s/ in the accessible tree" % name)

    def gone(self, name):
        pattern = re.compile(name)

        def none_left():
            try:
                for i in range(self.app.get_child_count()):
                    w = self.app.get_child_at_index(i)
                    if w is not None and pattern.fullmatch(w.get_name() or "") and \
                            w.get_state_set().contains(Atspi.StateType.SHOWING):
                        return False
            except GLib.Error:
                return False
            return True
        self.s.poll(none_left, "the window /%s/ to leave the accessible tree" % name)


def unnamed(nodes):
    """The controls among nodes that have no name."""
    return [n for n in nodes if n.role in NAMED_ROLES and not n.name.strip()]


def expect_named(s, nodes, what):
    missing = unnamed(nodes)
    s.expect(not missing, "%s: %d control(s) without an accessible name:\n    %s" %
             (what, len(missing), "\n    ".join(n.where() for n in missing)))
    controls = [n for n in nodes if n.role in NAMED_ROLES]
    s.expect(controls, "%s: no control at all in the accessible tree" % what)
    return controls


def dump(nodes, out=sys.stdout):
    for n in nodes:
        out.write("%s%s \"%s\"%s%s\n" % ("  " * len(n.path), n.role_name, n.name,
                                         " [%s]" % n.description if n.description else "",
                                         " (checked)" if n.checked else ""))


def fitted_angle(points):
    """The orthogonal fit's angle in degrees, in (-90, 90], worked out here
    from the points alone."""
    n = len(points)
    mx = sum(p[0] for p in points) / n
    my = sum(p[1] for p in points) / n
    sxx = sum((p[0] - mx) ** 2 for p in points)
    syy = sum((p[1] - my) ** 2 for p in points)
    sxy = sum((p[0] - mx) * (p[1] - my) for p in points)
    a = math.degrees(0.5 * math.atan2(2 * sxy, sxx - syy))
    return a - 180 if a > 90 else a


class Description_events:
    """The accessible-description changes the program announces, as a
    screen reader hears them."""

    def __init__(self):
        self.seen = []
        self.listener = Atspi.EventListener.new(lambda e: self.seen.append(e))
        self.listener.register("object:property-change:accessible-description")

    def pump(self):
        ctx = GLib.MainContext.default()
        while ctx.pending():
            ctx.iteration(False)
        return self.seen

    def stop(self):
        self.listener.deregister("object:property-change:accessible-description")


def canvas_of(s, reader, main):
    nodes = walk(main)
    canvases = [n for n in nodes if n.name == "Canvas"]
    s.expect(len(canvases) == 1, "expected one accessible named \"Canvas\" in the main window, found %d" %
             len(canvases))
    c = canvases[0]
    s.expect(c.role == Atspi.Role.CANVAS, "the canvas's role is \"%s\", not canvas" % c.role_name)
    return c.acc


def wait_description(s, canvas, pattern, what):
    rx = re.compile(pattern)
    return s.poll(lambda: rx.fullmatch(canvas.get_description() or "") and canvas.get_description(),
                  "%s: the canvas's description to read /%s/ (it reads \"%s\")" %
                  (what, pattern, canvas.get_description()))


def check_atspi(s, show=False):
    s.start_x()
    launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=s.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
    try:
        run_checks(s, show)
    finally:
        launcher.terminate()
        try:
            launcher.wait(5)
        except subprocess.TimeoutExpired:
            launcher.kill()
            launcher.wait()


def run_checks(s, show):
    s.env["QT_ACCESSIBILITY"] = "1"
    s.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    # A file of known points, whose line's angle is worked out here; its
    # columns have names that are not x and y, so that opening it from the
    # command line asks for them in the import dialog, over the main window.
    folder = tempfile.mkdtemp(prefix="atspi-points-")
    points = [(0, 0.1), (1, 0.4), (2, 1.1), (3, 1.4), (4, 2.2)]
    data = os.path.join(folder, "readings.csv")
    with open(data, "w") as f:
        f.write("time,temperature\n" + "".join("%g,%g\n" % p for p in points))
    s.start_app([data])
    reader = Reader(s)
    reader.application()
    events = Description_events()
    try:
        importd = reader.window("Import Points - readings[.]csv")
        nodes = walk(importd)
        if show:
            dump(nodes)
        expect_named(s, nodes, "the import dialog")

        main = reader.window(".*" + re.escape(MAIN_CAPTION))
        nodes = walk(main)
        if show:
            dump(nodes)
        controls = expect_named(s, nodes, "the main window")
        items = [n for n in controls if n.role in (Atspi.Role.MENU_ITEM, Atspi.Role.CHECK_MENU_ITEM,
                                                   Atspi.Role.RADIO_MENU_ITEM)]
        names = {n.name for n in items}
        for want in ("Zoom In", "Zoom Out", "View All", "Pan Tool", "Input Point", "Move Point"):
            s.expect(want in names, "no menu entry \"%s\" in the accessible tree; entries: %s" %
                     (want, sorted(names)))
        # A toolbar's checkable buttons are check boxes to assistive technology.
        buttons = {n.name for n in controls if n.role in (Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON,
                                                          Atspi.Role.CHECK_BOX)}
        for want in ("Focus on region", "Pan tool", "Input Point", "Deactivate Layer"):
            s.expect(want in buttons, "no toolbar button \"%s\" in the accessible tree; buttons: %s" %
                     (want, sorted(buttons)))
        canvas = canvas_of(s, reader, main)
        wait_description(s, canvas, re.escape("Canvas: no points"), "before the file's points are read")

        # The file's points, described and announced.
        before = len(events.pump())
        s.key(s.find_window("Import Points - readings.csv"), "Return")
        reader.gone("Import Points - readings[.]csv")
        angle = "%.1f" % fitted_angle(points)
        wait_description(s, canvas, re.escape("Canvas: 5 points, fitted line at %s°" % angle),
                         "after opening 5 points")
        s.poll(lambda: any((e.source.get_name() if e.source else "") == "Canvas" for e in events.pump()[before:]),
               "the change of the canvas's description announced to assistive technology")

        # The fit panel's fields, once it is open.
        s.key(s.main, "F2")
        s.poll(lambda: any(n.name == "Fit" and n.showing for n in walk(main)), "the fit panel to show")
        nodes = walk(main)
        if show:
            dump(nodes)
        expect_named(s, nodes, "the main window with the fit panel open")

        # The generator's dialog.
        s.key(s.main, "ctrl+shift+g")
        dialog = reader.window("Generate points")
        nodes = walk(dialog)
        if show:
            dump(nodes)
        expect_named(s, nodes, "the generator's dialog")
        s.key(s.find_window("Generate points"), "Escape")
        reader.gone("Generate points")

        # The export dialog, from the File menu by its keys.
        s.key(s.main, "alt+f")
        s.key(s.main, "e")
        dialog = reader.window("Export Picture")
        nodes = walk(dialog)
        if show:
            dump(nodes)
        expect_named(s, nodes, "the export dialog")
        s.key(s.find_window("Export Picture"), "Escape")
        reader.gone("Export Picture")

        # The help window.
        s.key(s.main, "F1")
        helpw = reader.window("Demo HowTo")
        nodes = walk(helpw)
        if show:
            dump(nodes)
        expect_named(s, nodes, "the help window")
        s.key(s.find_window("Demo HowTo"), "ctrl+q")
        reader.gone("Demo HowTo")

        # 200 more points.
        s.key(s.main, "ctrl+g")
        wait_description(s, canvas, r"Canvas: 205 points, fitted line at -?\d+\.\d°(, no preferred direction)?",
                         "after generating 200 points")
    finally:
        events.stop()


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--program", required=True, help="the program to run")
    p.add_argument("--source", default=".", help="the repository root: the working directory of the program")
    p.add_argument("--out", default="build", help="where a failure leaves its screenshot and the program's output")
    p.add_argument("--dump", action="store_true", help="print the accessible trees it walks")
    a = p.parse_args()
    out = os.path.abspath(a.out)
    os.makedirs(out, exist_ok=True)
    s = Session(os.path.abspath(a.program), os.path.abspath(a.source), out, "atspi")
    t0 = time.time()
    try:
        check_atspi(s, a.dump)
        print("PASS atspi (%.1f s)" % (time.time() - t0))
        s.passed = True
    except CheckFailed as e:
        print("FAIL atspi (%.1f s): %s" % (time.time() - t0, e))
        print("     program output: %s" % s.app_log_path)
    finally:
        s.stop()
    return 0 if s.passed else 1


if __name__ == "__main__":
    sys.exit(main())
