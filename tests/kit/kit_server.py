"""A stand-in for the account service and its object store, on 127.0.0.1 over TLS.

Arguments: certificate file, key file, routes file, log file. Prints the port it listens on. With
"-" for the certificate and the key it speaks plain HTTP (loopback servers the program may use).
The routes file is read again for every request: a JSON object whose keys are "METHOD /path"
(the path without its query) and whose values say how to answer:
  {"status": 200, "headers": {"Name": "value"}, "body": "text" (or "body_base64": the bytes),
   "mode": "normal" | "half" (the status line and half the body, then the connection closes)
                   | "silent" (nothing for "seconds", then the connection closes)
                   | "delay" (nothing for "seconds", then the whole answer)
                   | "drip" (the head, then the body one byte every "seconds")
                   | "stream" ("size" bytes of "x" as fast as the client reads them, with a
                              Content-Length unless "chunked" is true)}
A request without a route is answered 404 with an empty body. Every request is appended to the
log file as one JSON line: method, target (path and query), headers, the body's length, its
SHA-256 and (up to 64 KiB) the body itself.
"""
import base64
import hashlib
import http.server
import json
import ssl
import sys
import time

CERT, KEY, ROUTES, LOG = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        entry = {
            "method": self.command,
            "target": self.path,
            "headers": [[name, value] for name, value in self.headers.items()],
            "length": len(body),
            "sha256": hashlib.sha256(body).hexdigest(),
            "body": body[:65536].decode("utf-8", "replace"),
        }
        with open(LOG, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")
        with open(ROUTES, encoding="utf-8") as routes_file:
            routes = json.load(routes_file)
        route = routes.get(self.command + " " + self.path.split("?", 1)[0],
                           {"status": 404, "body": ""})
        mode = route.get("mode", "normal")
        seconds = float(route.get("seconds", 5))
        if mode == "silent":
            time.sleep(seconds)
            self.close_connection = True
            return
        if mode == "delay":
            time.sleep(seconds)
        if mode == "stream":
            self.stream(route)
            return
        if "body_base64" in route:
            payload = base64.b64decode(route["body_base64"])
        else:
            payload = route.get("body", "").encode("utf-8")
        self.send_response_only(route.get("status", 200))
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if mode == "half":
            self.wfile.write(payload[: len(payload) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if mode == "drip":
            self.wfile.flush()
            for i in range(len(payload)):
                self.wfile.write(payload[i:i + 1])
                self.wfile.flush()
                time.sleep(seconds)
            return
        self.wfile.write(payload)

    def stream(self, route):
        size = int(route.get("size", 0))
        chunked = bool(route.get("chunked", False))
        self.send_response_only(route.get("status", 200))
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        block = b"x" * (1024 * 1024)
        left = size
        try:
            while left > 0:
                piece = block[: min(left, len(block))]
                if chunked:
                    self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
                else:
                    self.wfile.write(piece)
                left -= len(piece)
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = handle_any


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if CERT != "-":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(CERT, KEY)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
