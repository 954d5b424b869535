#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the #include lines of src/ and cli/ against the layer order of docs/ARCHITECTURE.md.

A file may include headers of its own folder and of folders of a lower rank. Folders of the same
rank may not include each other. Files that include each other in a circle are reported too.
Prints every offending line as FILE:LINE: text, and exits with 1 when there is one."""

import os
import re
import sys

# Bottom to top. A folder not listed here is an error, so a new folder has to be placed.
RANKS = {
    "base": 0,
    "platform": 1,
    "platform/headless": 2,
    "settings": 3,
    "speech": 3,
    "statistics": 3,
    "engine": 4,
    "web": 5,
    "sources": 6,
    "tools": 7,
    "search": 8,
    "bookmarks": 8,
    "commands": 9,
    "ui": 10,
    "platform/qt": 11,  # creates the program's windows, so it sits on them
    "app": 12,
    "cli": 12,
}
# The one file above every folder: the whole state, made of each folder's state header.
STATE = "AppState.h"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(path):
    """The layer folder of a path relative to src/ (or 'cli')."""
    parts = path.split("/")
    if parts[0] == "cli":
        return "cli"
    if len(parts) >= 3 and "/".join(parts[:2]) in RANKS:
        return "/".join(parts[:2])
    return parts[0] if len(parts) > 1 else ""


def state_header(path):
    return os.path.basename(path).endswith("State.h")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    os.chdir(root)
    files = {}
    for top in ("src", "cli"):
        for dirpath, _, names in os.walk(top):
            for name in names:
                if name.endswith((".cpp", ".h")):
                    files[os.path.join(dirpath, name)] = None
    bad = []
    graph = {}
    for path in sorted(files):
        rel = path[4:] if path.startswith("src/") else path
        own = folder_of(rel)
        if rel != STATE and own not in RANKS:
            bad.append(f"{path}:1: folder '{own}' has no place in the layer order")
            continue
        graph[rel] = []
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                if not os.path.exists(os.path.join("src", target)):
                    # A header of the folder itself, included by its plain name.
                    local = os.path.join(os.path.dirname(rel), target)
                    if os.path.exists(os.path.join("src", local)) or os.path.exists(local):
                        graph[rel].append(os.path.normpath(local))
                    continue
                graph[rel].append(target)
                where = f"{path}:{number}: {line.strip()}"
                if target == STATE:
                    # The whole state is for the procedures of the layers that work on it, and
                    # never for a state header or the platform beneath it.
                    if state_header(rel) or RANKS[own] < RANKS["settings"]:
                        bad.append(f"{where}  (the whole state, included from below it)")
                    continue
                theirs = folder_of(target)
                if rel == STATE:
                    if not state_header(target) and theirs not in ("platform",):
                        bad.append(f"{where}  (the whole state includes only state headers)")
                    continue
                if theirs == own or theirs not in RANKS:
                    continue
                if RANKS[theirs] > RANKS[own]:
                    bad.append(f"{where}  ({own} is below {theirs})")
                elif RANKS[theirs] == RANKS[own]:
                    bad.append(f"{where}  ({own} and {theirs} are side by side)")
    bad.extend(circles(graph))
    for line in bad:
        print(line)
    if bad:
        print(f"{len(bad)} include(s) against the layer order (docs/ARCHITECTURE.md, section 1)",
              file=sys.stderr)
        return 1
    return 0


def circles(graph):
    """Files that include each other, directly or through others."""
    found = []
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in graph.get(node, []):
            if nxt not in graph:
                continue
            if state.get(nxt) == 1:
                ring = stack[stack.index(nxt):] + [nxt]
                found.append("circle of includes: " + " -> ".join(ring))
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = 2

    for node in sorted(graph):
        if node not in state:
            visit(node)
    return found


if __name__ == "__main__":
    sys.exit(main())
