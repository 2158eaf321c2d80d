#!/usr/bin/python3
"""Reads and drives the file manager's open context menu through AT-SPI.

  e2e_menu.py wait LABEL...   waits until every LABEL is an item of an open
                              menu, then prints those items as JSON
  e2e_menu.py activate LABEL  activates the open menu's item named LABEL
  e2e_menu.py focused LABEL   waits until an open menu's item named LABEL has
                              the focus (a submenu's header, once it slid in)
  e2e_menu.py shown TEXT      waits until something in the window (a file, the
                              status bar) has a name containing TEXT
  e2e_menu.py gone TEXT       waits until nothing has such a name

Exits 1 with what it saw when the menu does not show in time.
"""
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MENU_ROLES = {Atspi.Role.MENU_ITEM, Atspi.Role.CHECK_MENU_ITEM, Atspi.Role.RADIO_MENU_ITEM}
TIMEOUT_S = 10.0


def file_manager():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and "autilus" in (app.get_name() or ""):
            return app
    return None


def menu_items(node, found, depth=0):
    if node is None or depth > 60:
        return
    try:
        states = node.get_state_set()
        # GTK 4.8 reports no "showing"; a closed popover is not "visible".
        if not states.contains(Atspi.StateType.VISIBLE) and depth > 2:
            return
        if node.get_role() in MENU_ROLES:
            found.append((node, {
                "name": node.get_name(),
                "sensitive": states.contains(Atspi.StateType.SENSITIVE),
                "focused": states.contains(Atspi.StateType.FOCUSED),
            }))
        for i in range(node.get_child_count()):
            menu_items(node.get_child_at_index(i), found, depth + 1)
    except gi.repository.GLib.Error:
        return  # the node went away while we looked


def open_menu_items():
    found = []
    menu_items(file_manager(), found)
    return found


def names_containing(node, text, depth=0):
    if node is None or depth > 60:
        return False
    try:
        states = node.get_state_set()
        if not states.contains(Atspi.StateType.VISIBLE) and depth > 2:
            return False
        if text in (node.get_name() or ""):
            return True
        return any(names_containing(node.get_child_at_index(i), text, depth + 1)
                   for i in range(node.get_child_count()))
    except gi.repository.GLib.Error:
        return False


def wait_until(condition, what):
    deadline = time.monotonic() + TIMEOUT_S
    while not condition():
        if time.monotonic() > deadline:
            sys.exit(f"e2e_menu: {what}")
        time.sleep(0.05)


def wait_for(labels):
    deadline = time.monotonic() + TIMEOUT_S
    while True:
        items = open_menu_items()
        names = {info["name"] for _, info in items}
        if all(label in names for label in labels):
            return items
        if time.monotonic() > deadline:
            print(json.dumps([info for _, info in items], ensure_ascii=False), file=sys.stderr)
            sys.exit(f"e2e_menu: {', '.join(l for l in labels if l not in names)} not shown")
        time.sleep(0.1)


def main():
    command, labels = sys.argv[1], sys.argv[2:]
    if command == "shown":
        wait_until(lambda: names_containing(file_manager(), labels[0]), f"{labels[0]} not shown")
        return
    if command == "focused":
        wait_until(lambda: any(info["name"] == labels[0] and info["focused"]
                               for _, info in open_menu_items()), f"{labels[0]} not focused")
        return
    if command == "gone":
        wait_until(lambda: not names_containing(file_manager(), labels[0]), f"{labels[0]} still shown")
        return
    items = wait_for(labels)
    if command == "wait":
        print(json.dumps([info for _, info in items], ensure_ascii=False))
    elif command == "activate":
        node = next(node for node, info in items if info["name"] == labels[0])
        if Atspi.Action.get_n_actions(node) == 0:
            sys.exit(f"e2e_menu: {labels[0]} has no action")
        Atspi.Action.do_action(node, 0)
    else:
        sys.exit(f"e2e_menu: unknown command {command}")


main()
