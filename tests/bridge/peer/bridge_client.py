#!/usr/bin/env python3
"""A client of the bridge socket written apart from our code.

bridge_client.py exchange SOCKET COUNT
    Sends standard input as it is (or what of it the server took before closing the stream), then
    prints each line received until COUNT lines arrived or the stream ended, and last "EOF" when the
    server closed the stream or "OPEN" when it did not.
bridge_client.py limit SOCKET TOKEN EXTRA
    Greets with TOKEN, sends 1,048,576 + EXTRA bytes without a line feed and prints "OPEN" or "EOF".
bridge_client.py pending SOCKET TOKEN COUNT
    Greets with TOKEN, sends COUNT requests and prints "OPEN" or "EOF".
bridge_client.py collect SOCKET TOKEN TOOL SEND READ
    Greets with TOKEN, sends SEND requests for TOOL (ids "0", "1", ...) and prints the first READ
    lines that come back.
"""
import json
import select
import socket
import sys


def connect(path):
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    client.settimeout(20)
    client.connect(path)
    return client


def state(client, wait=1.0):
    """EOF when the server closed the stream, OPEN when nothing arrives for `wait` seconds."""
    while True:
        ready, _, _ = select.select([client], [], [], wait)
        if not ready:
            return "OPEN"
        try:
            data = client.recv(65536)
        except ConnectionResetError:
            return "EOF"
        if not data:
            return "EOF"


def read_lines(client, count):
    buffer = b""
    lines = []
    while len(lines) < count:
        try:
            data = client.recv(65536)
        except ConnectionResetError:
            data = b""
        if not data:
            return lines, True
        buffer += data
        while b"\n" in buffer and len(lines) < count:
            line, buffer = buffer.split(b"\n", 1)
            lines.append(line.decode("utf-8"))
    return lines, False


def greet(client, token):
    hello = {"hello": {"protocolVersion": 1, "shimVersion": "test", "token": token}}
    client.sendall(json.dumps(hello).encode() + b"\n")
    lines, _ = read_lines(client, 1)
    if not lines or "ok" not in json.loads(lines[0]):
        sys.exit("handshake refused: %r" % lines)


def main():
    mode, path = sys.argv[1], sys.argv[2]
    client = connect(path)
    if mode == "exchange":
        try:
            client.sendall(sys.stdin.buffer.read())
        except (BrokenPipeError, ConnectionResetError):
            # A server that refuses the connection may close it before reading what was sent.
            pass
        lines, ended = read_lines(client, int(sys.argv[3]))
        for line in lines:
            print(line)
        print("EOF" if ended else state(client))
    elif mode == "limit":
        greet(client, sys.argv[3])
        try:
            client.sendall(b"a" * (1048576 + int(sys.argv[4])))
        except (BrokenPipeError, ConnectionResetError):
            print("EOF")
            return
        print(state(client))
    elif mode == "pending":
        greet(client, sys.argv[3])
        for index in range(int(sys.argv[4])):
            request = {"id": "r%d" % index, "tool": "wharfside_get_status", "args": {}}
            client.sendall(json.dumps(request).encode() + b"\n")
        print(state(client))
    elif mode == "collect":
        greet(client, sys.argv[3])
        for index in range(int(sys.argv[5])):
            request = {"id": str(index), "tool": sys.argv[4], "args": {}}
            client.sendall(json.dumps(request).encode() + b"\n")
        lines, _ = read_lines(client, int(sys.argv[6]))
        for line in lines:
            print(line)


main()
