#!/usr/bin/python3
"""Finds the companion's settings window through AT-SPI and dumps it.

  e2e_settings.py dump OUT.txt LABEL...   waits until the application
                                          "ravelnook" shows a window holding
                                          every LABEL, writes its tree to
                                          OUT.txt (one node per line: role,
                                          name, states) and exits 0

Exits 1 with what it saw when the window does not show in time.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

TIMEOUT_S = 15.0
STATES = [Atspi.StateType.ACTIVE, Atspi.StateType.FOCUSED, Atspi.StateType.SENSITIVE,
          Atspi.StateType.SHOWING]


def companion():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and (app.get_name() or "") == "ravelnook":
            return app
    return None


def lines(node, depth=0, out=None):
    out = [] if out is None else out
    if node is None or depth > 40:
        return out
    try:
        states = node.get_state_set()
        flags = [s.value_nick for s in STATES if states.contains(s)]
        out.append(f"{'  ' * depth}{node.get_role_name()} {node.get_name()!r} [{' '.join(flags)}]")
        for i in range(node.get_child_count()):
            lines(node.get_child_at_index(i), depth + 1, out)
    except gi.repository.GLib.Error:
        pass  # the node went away while we looked
    return out


def main():
    command, out_file, labels = sys.argv[1], sys.argv[2], sys.argv[3:]
    if command != "dump":
        sys.exit(f"e2e_settings: unknown command {command}")
    deadline = time.monotonic() + TIMEOUT_S
    tree = []
    while time.monotonic() < deadline:
        tree = lines(companion())
        text = "\n".join(tree)
        if tree and all(f"'{label}'" in text for label in labels):
            with open(out_file, "w", encoding="utf-8") as out:
                out.write(text + "\n")
            return
        time.sleep(0.2)
    print("\n".join(tree), file=sys.stderr)
    sys.exit(f"e2e_settings: the settings window did not show {labels}")


main()
