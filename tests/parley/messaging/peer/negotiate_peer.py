#!/usr/bin/env python3
"""A Parley consumer written against Python's ssl module, as another program would be: it presents the
pairing's client identity, sends one "parley.negotiate" request in a raw frame and prints the reply.

Usage: negotiate_peer.py PORT CERT KEY < requirement.json
The requirement (the request's payload) comes on standard input. Prints "handshake" once connected,
then the reply's "kind", "action", "error" and, on the last line, its payload as compact JSON.
"""
import json
import os
import struct
import sys
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "peer"))
from parley_tls import connect  # noqa: E402


def read_exactly(tls, count):
    data = b""
    while len(data) < count:
        chunk = tls.recv(count - len(data))
        if not chunk:
            raise EOFError("closed after %d of %d bytes" % (len(data), count))
        data += chunk
    return data


def main():
    port, cert, key = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    requirement = json.loads(sys.stdin.read())
    with connect(port, cert, key) as tls:
        print("handshake", flush=True)
        request_id = str(uuid.uuid4()).upper()
        body = json.dumps({"protocolVersion": 1, "kind": "request", "id": request_id,
                           "action": "parley.negotiate", "payload": requirement},
                          separators=(",", ":")).encode()
        tls.sendall(struct.pack(">I", len(body)) + body)
        (length,) = struct.unpack(">I", read_exactly(tls, 4))
        reply = json.loads(read_exactly(tls, length))
        print("id", "same" if reply["id"] == request_id else reply["id"])
        print("kind", reply["kind"])
        print("action", reply["action"])
        print("error", reply.get("error"))
        print(json.dumps(reply["payload"], separators=(",", ":"), sort_keys=True), flush=True)


if __name__ == "__main__":
    main()
