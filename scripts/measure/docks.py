"""The docks of the shared performance profile, as the program stores them, and Plank's dock of the
same items."""

import base64
import json
import os
import time
import urllib.parse
import uuid


def new_id():
    return str(uuid.uuid4()).upper()


def dock(name, x, y, elements=(), behavior=None, position=None, **appearance):
    """A floating dock of 45-point icons without autohide or collapse button, its bottom-left
    corner at (x, y) from the bottom-left of the screen."""
    look = {
        "color": {"type": "hex", "value": "#00000000"},
        "iconSize": 45,
        "itemSpacingPreset": "default",
        "orientation": "horizontal",
    }
    look.update(appearance)
    return {
        "appearance": look,
        "behavior": behavior or {
            "autohide": {"delay": 1, "enabled": False, "revealDelay": 0.16},
            "collapse": {"hoverToExpand": False, "isCollapsed": False, "mode": "none"},
            "fullscreen": {"hideOnFullscreen": False},
            "hideOnWindowHover": False,
            "mode": {"type": "floating"},
        },
        "elements": list(elements),
        "id": new_id(),
        "metadata": {
            "createdAt": "2024-01-01T00:00:00Z",
            "modifiedAt": "2024-01-01T00:00:00Z",
            "name": name,
        },
        "position": position or {
            "attachedToScreen": False,
            "coordinates": {"x": x, "y": y},
            "fullWidthEnabled": False,
            "isPositionLocked": False,
            "respectDockSpace": False,
            "spaceFromEdges": False,
        },
    }


def item(name, path, kind, bundle=None):
    data = {
        "displayNameMode": "name",
        "id": new_id(),
        "metadata": {"addedAt": "2024-01-01T00:00:00Z", "usageCount": 0},
        "name": name,
        "path": path,
        "type": kind,
    }
    if bundle:
        data["bundleID"] = bundle
    return {"data": data, "type": "item"}


def widget(name, configuration=None):
    """A widget element of type com.wharfside.widget.<name>; what its configuration leaves out
    is the type's default."""
    config = {"id": new_id()}
    config.update(configuration or {})
    return {
        "data": {
            "configurationData": base64.b64encode(json.dumps(config).encode()).decode(),
            "id": new_id(),
            "widgetIdentifier": "com.wharfside.widget." + name,
        },
        "type": "widget",
    }


def three_items():
    return [
        item("XTerm", "/usr/share/applications/debian-xterm.desktop", "application"),
        item("Applications", "/usr/share/applications", "folder"),
        item("Cache", "/usr/share/applications/mimeinfo.cache", "file"),
    ]


def ten_items():
    """The ordinary dock of the performance profile: ten items of the three kinds."""
    apps = [("XTerm", "debian-xterm"), ("UXTerm", "debian-uxterm"), ("Vim", "vim"),
            ("Python", "python3.11"), ("ImageMagick", "display-im6.q16"), ("Certificates", "gcr-viewer")]
    return ([item(name, f"/usr/share/applications/{entry}.desktop", "application") for name, entry in apps]
            + [item("Applications", "/usr/share/applications", "folder"),
               item("Share", "/usr/share", "folder"),
               item("Cache", "/usr/share/applications/mimeinfo.cache", "file"),
               item("Hostname", "/etc/hostname", "file")])


WIDGET_TYPES = [
    "spacer", "divider", "clock", "ip", "stripe", "trash", "folderstack", "dockfolder", "finder",
    "livedock", "pixiepaw", "url", "shelf", "shelf.cloud", "worldcup", "timer", "cpu", "memory", "gpu",
    "battery", "clicker", "metronome", "bluetooth", "spaceawareness",
]


def every_widget_docks(home):
    third = len(WIDGET_TYPES) // 3
    return [dock(name, 100, y, [widget(w) for w in WIDGET_TYPES[i * third:(i + 1) * third]])
            for i, (name, y) in enumerate((("Alpha", 900), ("Beta", 700), ("Gamma", 500)))]


def plain_docks(home):
    return [dock("Alpha", 100, 900, three_items()), dock("Beta", 100, 700, three_items()),
            dock("Gamma", 100, 500, three_items())]


def hidden_dock(home):
    """A dock fixed to the bottom edge that hides itself (the pointer is away when it starts)."""
    d = dock("Hidden", 660, 0, ten_items())
    d["behavior"]["autohide"] = {"delay": 0.5, "enabled": True, "revealDelay": 0.16}
    d["behavior"]["mode"] = {"type": "fixed"}
    d["position"]["pinnedEdge"] = "bottom"
    d["position"]["attachedToScreen"] = True
    return [d]


def widget_dock(name, element):
    return [dock(name, 200, 700, three_items() + [element])]


def kickoff_soon(home):
    """A world cup schedule in the cache whose next match kicks off in 50 minutes: a countdown that
    changes every second. The schedule server is a closed port on loopback, so nothing leaves."""
    when = time.gmtime(time.time() + 3000)
    record = {"round": "Matchday 1", "num": 1, "date": time.strftime("%Y-%m-%d", when),
              "time": time.strftime("%H:%M", when) + " UTC", "team1": "Spain", "team2": "Japan"}
    payload = json.dumps({"matches": [record]}).encode()
    os.makedirs(f"{home}/data/Wharfside", exist_ok=True)
    with open(f"{home}/data/Wharfside/worldcup_schedule.json", "w") as f:
        json.dump({"lastFetched": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()),
                   "payload": base64.b64encode(payload).decode(), "version": 1}, f)
    return {"worldCupScheduleServer": "https://127.0.0.1:9"}


FOLDER_FILES = 20000


def folder_dock(home):
    folder = f"{home}/Big"
    os.makedirs(folder)
    for i in range(FOLDER_FILES):
        open(f"{folder}/file {i:05d}.txt", "w").close()
    entry = item("Big", folder, "folder")
    entry["data"]["folderBrowser"] = {"columns": 4, "descending": False, "foldersFirst": True, "iconSize": 48,
                                      "layout": "grid", "openMode": "browse", "showHiddenFiles": False,
                                      "showNames": True, "sort": "name"}
    return [dock("Folder", 200, 400, [entry])]


def bottom_dock(name, elements, full_width=False, **appearance):
    """A dock fixed to the middle of the bottom edge, across the whole width when asked."""
    d = dock(name, 0, 0, elements, **appearance)
    d["behavior"]["mode"] = {"type": "fixed"}
    d["position"].update({"pinnedEdge": "bottom", "attachedToScreen": True, "fullWidthEnabled": full_width})
    return d


def magnifying(scale=2.0):
    """The appearance of a dock whose icons grow to `scale` under the pointer, chosen by its user."""
    return {"magnification": {"enabled": True, "falloffRadius": 96, "maxScale": scale, "userConfigured": True}}


def plain_ten_docks(home):
    return [dock("Alpha", 100, 900, ten_items()), dock("Beta", 100, 700, ten_items()),
            dock("Gamma", 100, 500, ten_items())]


def two_monitor_docks(home):
    """A ten-item dock on each of two monitors side by side, the second one's attached to it."""
    second = dock("Right", 300, 500, ten_items())
    second["position"]["preferredScreenId"] = "MEASURE-2"
    return [dock("Left", 300, 500, ten_items()), second]


def watched_folder(home):
    """A dock of a folder item and a folder stack of one folder, which gets a file now and then while
    the count runs."""
    folder = f"{home}/Drop"
    os.makedirs(folder)
    for i in range(20):
        open(f"{folder}/old {i:02d}.txt", "w").close()
    return [dock("Drop", 200, 700, three_items() + [
        item("Drop", folder, "folder"),
        widget("folderstack", {"sourceFolderPaths": [folder]})])]


PLANK_ITEMS = [e["data"]["path"] for e in ten_items()]


def plank_launchers(home, paths=PLANK_ITEMS):
    """Plank's one dock holding the same items, in the same order."""
    folder = f"{home}/config/plank/dock1/launchers"
    os.makedirs(folder)
    for i, path in enumerate(paths):
        name = f"{i:02d}-{os.path.basename(path).rsplit('.', 1)[0] or 'item'}.dockitem"
        with open(os.path.join(folder, name), "w") as f:
            f.write("[PlankDockItemPreferences]\nLauncher=file://" + urllib.parse.quote(path) + "\n")


def plank_settings(home, zoom=None):
    """Plank's settings for its one dock, in the keyfile its settings backend reads
    (GSETTINGS_BACKEND=keyfile) instead of the desktop's settings store: its icons grow to `zoom` %
    under the pointer when given."""
    folder = f"{home}/config/glib-2.0/settings"
    os.makedirs(folder, exist_ok=True)
    lines = ["[net/launchpad/plank/docks/dock1]"]
    if zoom:
        lines += ["zoom-enabled=true", f"zoom-percent={int(zoom)}"]
    with open(os.path.join(folder, "keyfile"), "w") as f:
        f.write("\n".join(lines) + "\n")
