#!/usr/bin/python3 -S
"""A stand-in extension that misbehaves on demand, for the host's rules.

Its behaviour is read, on every request, from the JSON file named by
RAVELNOOK_FAKE_CONTROL: {"mode": ..., "links": [...], "entries": N}.
Modes:
  "menu"            answers every request as a well-behaved extension would
                    (a one-entry menu, "file:///" monitored, a click opens
                    ravelnook://click?tag=T);
  "links"           a click sends one open line for each of "links", then
                    its reply; a menu request sends them before its menu;
  "flood"           a click sends open lines without end;
  "entries"         a menu of "entries" entries (half of them in a submenu);
  "padding"         a menu whose title is "entries" bytes long;
  "echo"            answers each request with the request line itself;
  "menu-for-click"  a click is answered with a menu;
  "nul"             the menu reply holds a NUL byte after its end.
"""
import json
import os
import sys


def control():
    try:
        with open(os.environ["RAVELNOOK_FAKE_CONTROL"]) as f:
            return json.load(f)
    except (KeyError, OSError, ValueError):
        return {}


def send(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def reply(message):
    send(json.dumps(message, ensure_ascii=False))


def entry(title, tag):
    return {"title": title, "tag": tag, "action": "clicked:"}


def menu(settings):
    mode = settings.get("mode")
    count = settings.get("entries", 1)
    if mode == "padding":
        return {"title": "x" * count, "items": [entry("Padded", 0)]}
    if mode != "entries":
        return {"title": "", "items": [entry("Open Here", 0)]}
    inner = count // 2
    submenu = {"title": "More", "items": [entry("Inner %d" % i, i) for i in range(inner - 1)]}
    items = [entry("Outer %d" % i, inner + i) for i in range(count - inner)]
    items.append({"title": "More", "submenu": submenu})
    return {"title": "", "items": items}


def open_line(url):
    return json.dumps({"op": "open", "url": url, "activates": False})


def main():
    for line in sys.stdin:
        request = json.loads(line)
        settings = control()
        mode = settings.get("mode", "menu")
        rid, op = request.get("id"), request.get("op")
        if mode == "echo":
            send(line.rstrip("\n"))
        elif op == "directories":
            reply({"id": rid, "directoryURLs": ["file:///"]})
        elif op == "menu":
            if mode == "links":
                for url in settings.get("links", []):
                    send(open_line(url))
            text = json.dumps({"id": rid, "menu": menu(settings)})
            send(text + "\0{}" if mode == "nul" else text)
        elif op == "click":
            if mode == "flood":
                flood = (open_line("ravelnook://click?flood") + "\n") * 1000
                while True:
                    sys.stdout.write(flood)
            if mode == "menu-for-click":
                reply({"id": rid, "menu": menu(settings)})
                continue
            links = settings.get("links") if mode == "links" else None
            for url in links or ["ravelnook://click?tag=%s" % request.get("tag")]:
                send(open_line(url))
            reply({"id": rid, "done": True})


try:
    main()
except BrokenPipeError:
    # The host hung up on it, as it should.
    os._exit(0)
