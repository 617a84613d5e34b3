#!/usr/bin/env python3
"""A Parley peer written apart from our code, on standard input and output.

"write": writes frames as another implementation might: spaces after separators, its own key
order, lower-case ids, an explicit null error, pretty printing.
"read": reads frames until the end of input and prints, per frame, one JSON line describing it.
"""
import json
import struct
import sys

ID = "5f0c8a9e-1b2d-4c3e-8f70-a1b2c3d4e5f6"


def frames():
    yield json.dumps({"payload": {"path": "/tmp/x", "name": "caf\u00e9", "n": [1, -2, None, True]},
                      "id": ID, "action": "docks.read", "kind": "request", "protocolVersion": 1})
    yield json.dumps({"kind": "response", "protocolVersion": 1, "action": "docks.read", "id": ID.upper(),
                      "payload": None, "error": None}, indent=2)
    yield json.dumps({"error": "busy", "payload": {}, "kind": "response", "action": "docks.read", "id": ID,
                      "protocolVersion": 1}, ensure_ascii=False)
    yield json.dumps({"protocolVersion": 1, "kind": "event", "id": ID, "action": "docks.changed",
                      "payload": [], "sentBy": "python"}, separators=(" , ", " : "))


def write():
    out = sys.stdout.buffer
    for text in frames():
        body = text.encode("utf-8")
        out.write(struct.pack(">I", len(body)) + body)
    out.flush()


def read_exactly(stream, count):
    data = stream.read(count)
    if len(data) != count:
        raise SystemExit("short read: %d of %d bytes" % (len(data), count))
    return data


def read():
    stream = sys.stdin.buffer
    while True:
        header = stream.read(4)
        if not header:
            break
        if len(header) != 4:
            raise SystemExit("short header: %d bytes" % len(header))
        (length,) = struct.unpack(">I", header)
        body = read_exactly(stream, length)
        message = json.loads(body.decode("utf-8"))
        compact = json.dumps(message, separators=(",", ":"), ensure_ascii=False, sort_keys=True)
        print(json.dumps({"length": length, "keys": sorted(message.keys()), "id": message["id"],
                          "compact": compact == body.decode("utf-8"), "message": message}))


if __name__ == "__main__":
    {"write": write, "read": read}[sys.argv[1]]()
