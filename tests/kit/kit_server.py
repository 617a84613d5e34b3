"""A stand-in for the account service and its object store, on 127.0.0.1 over TLS.

Arguments: certificate file, key file, routes file, log file. Prints the port it listens on.
The routes file is read again for every request: a JSON object whose keys are "METHOD /path"
(the path without its query) and whose values say how to answer:
  {"status": 200, "headers": {"Name": "value"}, "body": "text" (or "body_base64": the bytes),
   "mode": "normal" | "half" (the status line and half the body, then the connection closes)
                   | "silent" (nothing, until the connection is closed)}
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
        if mode == "silent":
            time.sleep(float(route.get("seconds", 5)))
            self.close_connection = True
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
        self.wfile.write(payload)

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = handle_any


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
