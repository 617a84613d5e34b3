#!/usr/bin/env python3
"""A stand-in for the application's end of the bridge socket, written apart from our code.

fake_bridge.py SOCKET TOKEN_FILE LOG MODE
    Writes the token "fake-token" and a line feed to TOKEN_FILE, listens on SOCKET, prints "READY"
    and serves until standard input closes. Every hello and request line received is appended to
    LOG. Hellos are answered {"ok": {"protocolVersion": 1, "appVersion": "v4"}}; requests as MODE
    says:
      close-first  the first request of the whole run is not answered: the connection is closed.
                   Every later "__list_tools" is answered with one descriptor, any other request
                   with {"echo": tool}.
      answer       every request is answered like the later ones above.
"""
import json
import os
import socket
import sys
import threading

socket_path, token_file, log_path, mode = sys.argv[1:5]
lock = threading.Lock()
requests_seen = 0

DESCRIPTOR = {"name": "wharfside_get_status", "description": "Status.", "inputSchema": {"type": "object"},
              "readOnlyHint": True, "destructiveHint": False, "idempotentHint": True}


def log(line):
    with lock, open(log_path, "a") as out:
        out.write(line + "\n")


def serve(connection):
    global requests_seen
    buffer = b""
    with connection:
        while True:
            chunk = connection.recv(4096)
            if not chunk:
                return
            buffer += chunk
            while b"\n" in buffer:
                line, buffer = buffer.split(b"\n", 1)
                text = line.decode()
                log(text)
                message = json.loads(text)
                if "hello" in message:
                    reply = {"ok": {"protocolVersion": 1, "appVersion": "v4"}}
                else:
                    with lock:
                        requests_seen += 1
                        first = requests_seen == 1
                    if mode == "close-first" and first:
                        connection.shutdown(socket.SHUT_RDWR)
                        return
                    if message["tool"] == "__list_tools":
                        reply = {"id": message["id"], "result": [DESCRIPTOR]}
                    else:
                        reply = {"id": message["id"], "result": {"echo": message["tool"]}}
                connection.sendall((json.dumps(reply) + "\n").encode())


with open(token_file, "w") as token:
    token.write("fake-token\n")
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(socket_path)
server.listen(8)


def accept():
    while True:
        connection, _ = server.accept()
        threading.Thread(target=serve, args=(connection,), daemon=True).start()


threading.Thread(target=accept, daemon=True).start()
print("READY", flush=True)
sys.stdin.read()
os.unlink(socket_path)
