#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A screen reader's view of the running program, through the desktop's accessibility bus.

accessibility.py options: every control of the open Options dialog has a name.
accessibility.py follow WORDS_FILE SECONDS: the main window's text follows a One Word run started
with a click: each announced text is a word of the text, in reading order, at most about ten a
second, and after the run is paused the window's text is the word on display.
"""
import json
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

CONTROLS = {"push button", "check box", "radio button", "text", "scroll bar", "combo box",
            "list", "slider", "spin button", "toggle button"}


def application():
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Lexiglide":
                return app
        time.sleep(0.1)
    sys.exit("no Lexiglide on the accessibility bus")


def find(node, test):
    if test(node):
        return node
    for child in node:
        if child is not None:
            found = find(child, test)
            if found is not None:
                return found
    return None


def descendants(node):
    for child in node:
        if child is not None:
            yield child
            yield from descendants(child)


def options():
    app = application()
    dialog = None
    for _ in range(100):
        dialog = find(app, lambda n: n.getRoleName() == "dialog" and n.name.startswith("Options"))
        if dialog is not None:
            break
        time.sleep(0.1)
    if dialog is None:
        sys.exit("no Options dialog on the accessibility bus")
    controls = [(n.getRoleName(), n.name) for n in descendants(dialog)
                if n.getRoleName() in CONTROLS]
    unnamed = [role for role, name in controls if not name.strip()]
    names = {name for _, name in controls}
    print("Options: %d controls, unnamed: %s" % (len(controls), unnamed))
    missing = {"One Word", "Page", "Display Time", "Use Text to Speech", "OK", "Cancel"} - names
    if unnamed or missing:
        sys.exit("unnamed controls %s, missing %s" % (unnamed, sorted(missing)))


def follow(words_file, seconds):
    words = open(words_file, encoding="utf-8").read().split()
    app = application()
    window = find(app, lambda n: n.getRoleName() in ("frame", "window") and
                  n.name.startswith("Lexiglide"))
    if window is None:
        sys.exit("no main window on the accessibility bus")
    announced = []

    def changed(event):
        if event.source == window and event.type.endswith("insert"):
            announced.append((time.monotonic(), str(event.any_data)))

    pyatspi.Registry.registerEventListener(changed, "object:text-changed")
    loop = GLib.MainLoop()
    start = time.monotonic()
    # A click goes on reading; Space pauses.
    subprocess.run(["xdotool", "click", "1"], check=True)
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()
    subprocess.run(["xdotool", "key", "space"], check=True)
    pause = GLib.MainLoop()
    GLib.timeout_add(500, pause.quit)
    pause.run()
    pyatspi.Registry.deregisterEventListener(changed, "object:text-changed")
    final = window.queryText().getText(0, -1)
    elapsed = time.monotonic() - start
    texts = [t for _, t in announced]
    print(json.dumps({"events": len(texts), "seconds": round(elapsed, 2), "first": texts[:3],
                      "final": final}))
    if len(texts) < 3:
        sys.exit("the window's text did not follow the run")
    # Reading order: each announced word comes later in the text than the one before.
    position = -1
    for text in texts:
        try:
            position = words.index(text, position + 1)
        except ValueError:
            sys.exit("%r was announced out of reading order" % text)
    # Ten a second at most; the first comes at once and one more may fall due at each end.
    if len(texts) > 10 * elapsed + 2:
        sys.exit("%d announcements in %.1f s" % (len(texts), elapsed))
    if final not in words[position:]:
        sys.exit("after the pause the window's text is %r, not the word on display" % final)


if __name__ == "__main__":
    if sys.argv[1] == "options":
        options()
    else:
        follow(sys.argv[2], float(sys.argv[3]))
