#!/usr/bin/python3
"""Window tests: the real program in a real X server, used as a person uses it.

Each check starts its own Xvfb (no window manager) and its own program, drives
them only with the keyboard and the mouse through xdotool, and judges what is
on the screen from screenshots (ImageMagick's import) by colours and
positions. A failing check saves the screenshot it judged as
<out>/window-test-<check>.png and names it in its message.

    window_test.py --program build/pca_demo --source . --out build CHECK...
    window_test.py --program build/pca_demo --source . --screenshot FILE
    window_test.py --list
    window_test.py --program build/pca_demo --source . --bench-click 1000

The checks stand in modules by subject beside this file (checks_points,
checks_navigation, checks_help, checks_settings, checks_fit, checks_files, checks_command_line,
checks_exclude, checks_keyboard, checks_models, checks_export, checks_language),
the click benchmark in bench_click; what they share in window_session (the X
server, the program and the input), screen_image (screenshots and their
colours), main_window (where the window's parts are, and steps many checks
take) and x_probe (Xlib, for the benchmark). This file runs them.

Python 3 standard library only.
"""

import argparse
import os
import sys
import time

# The modules beside this file, read without leaving compiled copies in the
# source tree.
sys.dont_write_bytecode = True

import checks_files
from checks_command_line import check_command_line_files
from checks_exclude import check_exclude_lasso, check_exclude_new_column
from checks_export import check_export_figure
from bench_click import bench_click
from checks_files import check_dialog_folder, check_export, check_open_save, check_paste_view, check_title_mark
from checks_fit import check_fit_panel, check_overlays
from checks_help import check_help, check_help_refuse
from checks_keyboard import check_keyboard
from checks_language import check_language
from checks_models import check_models
from checks_navigation import (check_focus, check_history, check_navigation, check_pan, check_status_bar,
                               check_status_bar_whole, check_zoom_buttons, check_zoom_rect)
from checks_points import (check_clicks, check_edit_points, check_generate, check_layer_window, check_quit,
                           check_scale_2, check_startup)
from checks_settings import check_icons, check_settings_broken, check_settings_geometry, check_settings_restarts
from main_window import canvas_points, start
from screen_image import is_red
from window_session import CheckFailed, Session


CHECKS = {
    "startup": check_startup,
    "generate": check_generate,
    "clicks": check_clicks,
    "scale_2": check_scale_2,
    "edit_points": check_edit_points,
    "layer_window": check_layer_window,
    "quit": check_quit,
    "zoom_buttons": check_zoom_buttons,
    "navigation": check_navigation,
    "zoom_rect": check_zoom_rect,
    "pan": check_pan,
    "focus": check_focus,
    "history": check_history,
    "status_bar": check_status_bar,
    "status_bar_whole": check_status_bar_whole,
    "help": check_help,
    "help_refuse": check_help_refuse,
    "icons": check_icons,
    "settings_geometry": check_settings_geometry,
    "settings_broken": check_settings_broken,
    "settings_restarts": check_settings_restarts,
    "fit_panel": check_fit_panel,
    "overlays": check_overlays,
    "open_save": check_open_save,
    "export": check_export,
    "title_mark": check_title_mark,
    "paste_view": check_paste_view,
    "dialog_folder": check_dialog_folder,
    "command_line_files": check_command_line_files,
    "exclude_lasso": check_exclude_lasso,
    "exclude_new_column": check_exclude_new_column,
    "keyboard": check_keyboard,
    "models": check_models,
    "export_figure": check_export_figure,
    "language": check_language,
}


def take_screenshot(s, path):
    """Starts the program, generates points and saves the main window; then
    opens the fit panel and saves the window again, as PATH-fit-panel.png."""
    lay, img = start(s)
    s.key(s.main, "ctrl+g")
    s.wait_shot(lambda im: len(canvas_points(im, lay)) > 100 and im.count(lay.canvas, is_red) > 50,
                "generated points and their line")
    s.move(lay.rect[2] + 100, lay.rect[3] + 100)
    img = s.settled(lay.rect)
    img.crop(lay.rect).save_png(path)
    s.key(s.main, "F2")
    s.poll(lambda: s.window_info(s.main)[0][2] > lay.rect[2] + 50, "the fit panel to open")
    s.move(lay.rect[2] + 500, lay.rect[3] + 100)
    rect = s.window_info(s.main)[0]
    s.settled(rect).crop(rect).save_png(os.path.splitext(path)[0] + "-fit-panel.png")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--program", help="the program to run")
    p.add_argument("--source", default=".", help="the repository root: the working directory of the program")
    p.add_argument("--out", default="build", help="where failing checks leave their screenshots")
    p.add_argument("--screenshot", metavar="FILE", help="only save a screenshot of the main window")
    p.add_argument("--cwd", help="the program's working directory (default: --source)")
    p.add_argument("--tag", help="added to the names of the files a check leaves, when one check runs twice")
    p.add_argument("--list", action="store_true", help="list the checks")
    p.add_argument("--picture-tool", metavar="PROGRAM",
                   help="writes a PNG or SVG file as PPM (tests/window/picture_to_ppm), for the export check")
    p.add_argument("--bench-click", type=int, metavar="POINTS",
                   help="benchmark mode, no check: time from clicks to their points on the screen with POINTS "
                        "points in the store")
    p.add_argument("checks", nargs="*")
    a = p.parse_args()
    if a.list:
        print("\n".join(CHECKS))
        return 0
    if not a.program:
        p.error("--program is required")
    program = os.path.abspath(a.program)
    checks_files.PICTURE_TOOL = a.picture_tool and os.path.abspath(a.picture_tool)
    source = os.path.abspath(a.source)
    out = os.path.abspath(a.out)
    os.makedirs(out, exist_ok=True)
    if a.bench_click:
        s = Session(program, source, out, "bench_click", a.cwd and os.path.abspath(a.cwd))
        try:
            bench_click(s, a.bench_click)
            s.passed = True
        except CheckFailed as e:
            print("FAIL bench_click: %s" % e)
        finally:
            s.stop()
        return 0 if s.passed else 1
    jobs = [("screenshot", None)] if a.screenshot else [(c, CHECKS.get(c)) for c in (a.checks or list(CHECKS))]
    unknown = [c for c, f in jobs if c != "screenshot" and f is None]
    if unknown:
        p.error("unknown checks %s; known: %s" % (unknown, ", ".join(CHECKS)))
    passed = failed = 0
    for name, fn in jobs:
        s = Session(program, source, out, name + ("-" + a.tag if a.tag else ""), a.cwd and os.path.abspath(a.cwd))
        t0 = time.time()
        try:
            if fn is None:
                take_screenshot(s, os.path.abspath(a.screenshot))
                print("screenshot: wrote %s and %s" % (a.screenshot,
                                                       os.path.splitext(a.screenshot)[0] + "-fit-panel.png"))
                s.passed = True
            else:
                fn(s)
                print("PASS %s (%.1f s)" % (name, time.time() - t0))
                s.passed = True
            passed += 1
        except CheckFailed as e:
            print("FAIL %s (%.1f s): %s" % (name, time.time() - t0, e))
            print("     program output: %s" % s.app_log_path)
            failed += 1
        finally:
            s.stop()
    if len(jobs) > 1:
        print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
