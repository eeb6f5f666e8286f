#!/usr/bin/python3
# Reads Kelvora's windows as a screen reader does, through the AT-SPI bus: starts the bus,
# starts the program on it, opens New Record from the menu, reads its tree and the focus as
# Tab moves it, then the question Exit asks. Prints what it read as JSON.
# Run inside an X server and a D-Bus session of its own:
#   xvfb-run -a dbus-run-session -- atspi_windows.py PROGRAM DATA_FOLDER
import json
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib


def wait_for(find, seconds=40):
    end = time.time() + seconds
    while time.time() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    return None


def application(name):
    def find():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        return None
    return wait_for(find)


def descendants(acc):
    for child in acc:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def window_named(app, name):
    return wait_for(lambda: next((w for w in app if w is not None and w.name == name), None))


def click(acc):
    # A modal window opened by the action holds the program's reply until it closes: the
    # call is not waited for.
    Atspi.set_timeout(300, 5000)
    try:
        acc.queryAction().doAction(0)
    except GLib.GError:
        pass
    finally:
        Atspi.set_timeout(-1, -1)


def focused(window):
    for acc in descendants(window):
        if acc.getState().contains(pyatspi.STATE_FOCUSED):
            return acc
    return None


def press_tab(window, before):
    """Presses Tab and returns the control that has the focus then: the one after `before`
    once the program has moved it (on a busy machine that takes a while)."""
    pyatspi.Registry.generateKeyboardEvent(23, None, pyatspi.KEY_PRESSRELEASE)  # Tab
    moved = wait_for(lambda: next((acc for acc in [focused(window)] if acc is not None and acc.name != before), None),
                     5)
    return moved if moved is not None else focused(window)


def controls(window):
    out = []
    for acc in descendants(window):
        state = acc.getState()
        if state.contains(pyatspi.STATE_FOCUSABLE) and state.contains(pyatspi.STATE_SHOWING):
            out.append({"role": acc.getRoleName(), "name": acc.name})
    return out


def main():
    program, folder = sys.argv[1], sys.argv[2]
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    time.sleep(1)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    kelvora = subprocess.Popen([program, "--data-folder", folder], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    result = {}
    try:
        app = application("Kelvora")
        if app is None:
            result["error"] = "Kelvora is not on the accessibility bus"
            return result
        main_window = wait_for(lambda: next((w for w in app if w is not None and w.getRoleName() == "frame"), None))
        items = {acc.name: acc for acc in descendants(main_window) if acc.getRoleName() == "menu item"}
        click(items["New Record"])
        window = window_named(app, "New Record")
        if window is None:
            result["error"] = "New Record did not open"
            return result
        result["newRecordRole"] = window.getRoleName()
        result["newRecordControls"] = controls(window)
        order = []
        start = focused(window)
        if start is not None:
            order.append(start.name)
            for _ in range(20):
                now = press_tab(window, order[-1])
                if now is None or now.name == order[0]:
                    break
                order.append(now.name)
        result["newRecordTabOrder"] = order
        pyatspi.Registry.generateKeyboardEvent(64, None, pyatspi.KEY_PRESS)  # Alt
        pyatspi.Registry.generateKeyboardEvent(54, None, pyatspi.KEY_PRESSRELEASE)  # c: Close
        pyatspi.Registry.generateKeyboardEvent(64, None, pyatspi.KEY_RELEASE)
        wait_for(lambda: None if window_named(app, "New Record") is None else None, 2)
        click(items["Exit"])
        box = wait_for(lambda: next((w for w in app if w is not None and w.getRoleName() in ("alert", "dialog")
                                     and w.name == "Kelvora"), None))
        if box is not None:
            result["messageRole"] = box.getRoleName()
            result["messageTexts"] = [acc.name for acc in descendants(box)]
        return result
    finally:
        kelvora.kill()
        bus.kill()


if __name__ == "__main__":
    print(json.dumps(main()))
