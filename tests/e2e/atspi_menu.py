#!/usr/bin/python3
"""Reads and drives a file manager's open context menu through AT-SPI.

  atspi_menu.py --app NAME wait LABEL...   waits until every LABEL is an item
                                           of an open menu, then prints the
                                           open menus' items as JSON
  atspi_menu.py --app NAME activate LABEL  activates the open menu's item LABEL
  atspi_menu.py --app NAME focused LABEL   waits until the item LABEL has the
                                           focus (a submenu's header, once it
                                           slid in)
  atspi_menu.py --app NAME where LABEL     prints the screen box "X Y W H" of
                                           the item LABEL (to point at it)
  atspi_menu.py --app NAME opened LABEL    waits until the submenu item LABEL
                                           shows its submenu
  atspi_menu.py --app NAME shown TEXT      waits until something in the
                                           application has a name containing
                                           TEXT
  atspi_menu.py --app NAME gone TEXT       waits until nothing has

NAME is matched against the application names on the accessibility bus
("nautilus", "nemo", "caja", "Thunar"), ignoring case. GTK 3 menus are
windows of their own, so only those are searched for menu items; GTK 4
popovers live inside the main window. Items are listed with their name, role
("menu item", "menu" for one that opens a submenu, "separator"), whether
they are sensitive and focused, and the name of the submenu item that holds
them ("in"). Exits 1 with what it saw when the menu does not show in time.
"""
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

ITEM_ROLES = {
    Atspi.Role.MENU_ITEM: "menu item",
    Atspi.Role.CHECK_MENU_ITEM: "menu item",
    Atspi.Role.RADIO_MENU_ITEM: "menu item",
    Atspi.Role.MENU: "menu",
    Atspi.Role.SEPARATOR: "separator",
}
TIMEOUT_S = 10.0


def application(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and name.lower() in (app.get_name() or "").lower():
            return app
    return None


def collect(node, found, parent, depth, parent_role=None):
    if node is None or depth > 60:
        return
    try:
        states = node.get_state_set()
        if not states.contains(Atspi.StateType.VISIBLE) and depth > 2:
            return
        own_role = node.get_role()
        role = ITEM_ROLES.get(own_role)
        # A GTK 3 popup window holds the menu itself, which is no item.
        if role == "menu" and parent_role == Atspi.Role.WINDOW:
            role = None
        if role is not None:
            found.append((node, {
                "name": node.get_name(),
                "role": role,
                "sensitive": states.contains(Atspi.StateType.SENSITIVE),
                "focused": states.contains(Atspi.StateType.FOCUSED),
                "showing": states.contains(Atspi.StateType.SHOWING),
                "in": parent,
            }))
            if role == "menu":
                parent = node.get_name()
        for i in range(node.get_child_count()):
            collect(node.get_child_at_index(i), found, parent, depth + 1, own_role)
    except GLib.Error:
        return  # the node went away while we looked


def open_menu_items(app_name):
    app = application(app_name)
    found = []
    if app is None:
        return found
    try:
        children = [app.get_child_at_index(i) for i in range(app.get_child_count())]
    except GLib.Error:
        return found
    popups = [c for c in children if c is not None and c.get_role() == Atspi.Role.WINDOW]
    # GTK 3: every open menu is a window of its own; GTK 4: look everywhere.
    for top in popups or children:
        collect(top, found, None, 1, Atspi.Role.APPLICATION)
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
    except GLib.Error:
        return False


def wait_until(condition, what):
    deadline = time.monotonic() + TIMEOUT_S
    while not condition():
        if time.monotonic() > deadline:
            sys.exit(f"atspi_menu: {what}")
        time.sleep(0.15)


def wait_for(app_name, labels):
    deadline = time.monotonic() + TIMEOUT_S
    while True:
        items = open_menu_items(app_name)
        names = {info["name"] for _, info in items}
        if all(label in names for label in labels):
            return items
        if time.monotonic() > deadline:
            print(json.dumps([info for _, info in items], ensure_ascii=False), file=sys.stderr)
            sys.exit(f"atspi_menu: {', '.join(l for l in labels if l not in names)} not shown")
        time.sleep(0.15)


def main():
    args = sys.argv[1:]
    if len(args) < 3 or args[0] != "--app":
        sys.exit(__doc__)
    app_name, command, labels = args[1], args[2], args[3:]
    if command == "shown":
        wait_until(lambda: names_containing(application(app_name), labels[0]),
                   f"{labels[0]} not shown")
        return
    if command == "gone":
        wait_until(lambda: not names_containing(application(app_name), labels[0]),
                   f"{labels[0]} still shown")
        return
    if command == "focused":
        wait_until(lambda: any(info["name"] == labels[0] and info["focused"]
                               for _, info in open_menu_items(app_name)),
                   f"{labels[0]} not focused")
        return
    if command == "opened":
        def opened():
            items = open_menu_items(app_name)
            return any(info["in"] == labels[0] and info["showing"] for _, info in items)
        wait_until(opened, f"the submenu of {labels[0]} did not open")
        return
    items = wait_for(app_name, labels)
    if command == "wait":
        print(json.dumps([info for _, info in items], ensure_ascii=False))
        return
    node = next(node for node, info in items if info["name"] == labels[0])
    if command == "activate":
        if Atspi.Action.get_n_actions(node) == 0:
            sys.exit(f"atspi_menu: {labels[0]} has no action")
        Atspi.Action.do_action(node, 0)
    elif command == "where":
        box = node.get_extents(Atspi.CoordType.SCREEN)
        print(box.x, box.y, box.width, box.height)
    else:
        sys.exit(f"atspi_menu: unknown command {command}")


main()
