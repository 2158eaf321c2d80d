#!/usr/bin/python3 -S
"""A stand-in extension speaking the host connection's line protocol.

Its behaviour is read, on every request, from the JSON file named by
RAVELNOOK_FAKE_CONTROL: {"mode": ..., "suffix": ..., "directories": [...],
"link": ..., "delay": ..., "items": [...]} (suffix is added to titles; link
replaces the click's link; delay is how many seconds a menu reply waits;
items replaces the menu of selected items).
Modes: "menu" (answers), "hang" (reads but never answers), "die" (exits on
reading a request), "exit-after-menu" (answers, and exits after a menu reply), "error"
(answers every request with an error). Every start appends a line to the
file named by RAVELNOOK_FAKE_STARTS, and every request line received is
appended to the file named by RAVELNOOK_FAKE_REQUESTS.

A click opens ravelnook://click?kind=K&tag=T&target=…&path=…, where K is the
kind of the latest menu request, so a test sees which request a tag met;
target is left out when the click carries none.
"""
import json
import os
import sys
import time
import urllib.parse


def control():
    try:
        with open(os.environ["RAVELNOOK_FAKE_CONTROL"]) as f:
            return json.load(f)
    except (KeyError, OSError, ValueError):
        return {}


def send(message):
    sys.stdout.write(json.dumps(message, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def menu_for(request, settings):
    suffix = settings.get("suffix", "")

    def item(title, tag):
        return {"title": title + suffix, "tag": tag, "action": "clicked:"}

    if request.get("kind") == 1:
        return [item("New_from template", 0)]
    if "items" in settings:
        return settings["items"]
    return [
        item("Compress_it", 0),
        {"separator": True},
        {"title": "Images", "submenu": {"title": "Images", "items": [
            item("Rotate", 1), {"separator": True}, {"title": "Disabled" + suffix}]}},
        dict(item("Settings…", 2), image={"width": 15.0, "height": 13.0, "pixelsWide": 30,
                                          "pixelsHigh": 26, "template": False,
                                          "png": "iVBORw0KGgo="}),
        {"title": "appearance " + request.get("appearance", "none")},
    ]


def main():
    starts = os.environ.get("RAVELNOOK_FAKE_STARTS")
    if starts:
        with open(starts, "a") as f:
            f.write("start\n")
    last_kind = None
    log = os.environ.get("RAVELNOOK_FAKE_REQUESTS")
    for line in sys.stdin:
        if log:
            with open(log, "a") as f:
                f.write(line)
        request = json.loads(line)
        settings = control()
        mode = settings.get("mode", "menu")
        if mode == "die":
            sys.exit(3)
        if mode == "hang":
            continue
        rid = request.get("id")
        if mode == "error":
            send({"id": rid, "error": "refused"})
            continue
        op = request.get("op")
        if op == "directories":
            send({"id": rid, "directoryURLs": settings.get("directories", ["file:///"])})
        elif op == "menu":
            last_kind = request.get("kind")
            time.sleep(settings.get("delay", 0))
            send({"id": rid, "menu": {"title": "", "items": menu_for(request, settings)}})
        elif op == "click":
            query = [("kind", str(last_kind)), ("tag", str(request.get("tag")))]
            if "target" in request:
                query.append(("target", request["target"]))
            query += [("path", url) for url in request.get("selection", [])]
            link = settings.get("link") or "ravelnook://click?" + urllib.parse.urlencode(
                query, quote_via=urllib.parse.quote, safe="")
            send({"op": "open", "url": link, "activates": request.get("tag") == 2})
            send({"id": rid, "done": True})
        else:
            send({"id": rid, "error": "unknown op"})
        if mode == "exit-after-menu" and op == "menu":
            sys.exit(0)


main()
