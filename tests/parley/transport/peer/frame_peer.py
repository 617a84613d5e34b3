#!/usr/bin/env python3
"""A Parley consumer written against Python's ssl module, to drive our listener's connections.

Usage: frame_peer.py PORT CERT KEY MODE
  pieces  - one frame in 1-byte writes, then two frames in one write, then a header announcing
            10 bytes followed by 3 bytes and a close
  zero    - a header announcing 0 bytes
  silent  - completes the handshake and reads nothing until standard input closes
Frames carry events whose action is "peer.N". The peer does not check our certificate: the test is of
our side. Prints "handshake" once the handshake is done.
"""
import json
import os
import struct
import sys
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "peer"))
from parley_tls import connect  # noqa: E402


def frame(index):
    body = json.dumps({"protocolVersion": 1, "kind": "event", "id": str(uuid.uuid4()).upper(),
                       "action": "peer.%d" % index, "payload": None}, separators=(",", ":")).encode()
    return struct.pack(">I", len(body)) + body


def main():
    port, cert, key, mode = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    with connect(port, cert, key) as tls:
        print("handshake", flush=True)
        if mode == "pieces":
            for byte in frame(1):
                tls.sendall(bytes([byte]))
            tls.sendall(frame(2) + frame(3))
            tls.sendall(struct.pack(">I", 10) + b"abc")
        elif mode == "zero":
            tls.sendall(struct.pack(">I", 0))
            sys.stdin.read()
        elif mode == "silent":
            sys.stdin.read()


if __name__ == "__main__":
    main()
