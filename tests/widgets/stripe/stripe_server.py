"""A stand-in for the payment service's checkout-session list, on 127.0.0.1 over TLS.

Arguments: certificate file, key file, configuration file, log file. Prints the port it listens
on. The configuration is read again for every request, a JSON object:
  {"sessions": [...] (as the service lists them, newest first),
   "answers": [null | {"status": 401, "body": "text", "hold": seconds}, ...] (per request, in the
               order they come; null or past the end: the list below),
   "hold": seconds before every list answer}
A configuration that differs from the one before counts its answers from the first request again.
GET /v1/checkout/sessions answers the sessions created within created[gte] and created[lte]
(both included), after the one named by starting_after, at most "limit" of them, with has_more.
Every request is appended to the log file as one JSON line: method, target and headers.
"""
import http.server
import json
import ssl
import sys
import threading
import time
import urllib.parse

CERT, KEY, CONFIG, LOG = sys.argv[1:5]
COUNT = [0]
SEEN = [None]
LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body):
        payload = body.encode("utf-8")
        self.send_response_only(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    def do_GET(self):
        with open(CONFIG, encoding="utf-8") as config_file:
            text = config_file.read()
        config = json.loads(text)
        with LOCK:
            if text != SEEN[0]:
                SEEN[0] = text
                COUNT[0] = 0
            index = COUNT[0]
            COUNT[0] += 1
            with open(LOG, "a", encoding="utf-8") as log:
                log.write(json.dumps({"method": self.command, "target": self.path,
                                      "headers": [[n, v] for n, v in self.headers.items()],
                                      "length": 0, "sha256": "", "body": ""}) + "\n")
        answers = config.get("answers", [])
        answer = answers[index] if index < len(answers) else None
        if answer is not None:
            time.sleep(float(answer.get("hold", 0)))
            self.reply(int(answer.get("status", 200)), answer.get("body", ""))
            return
        time.sleep(float(config.get("hold", 0)))
        url = urllib.parse.urlsplit(self.path)
        if url.path != "/v1/checkout/sessions":
            self.reply(404, "")
            return
        query = urllib.parse.parse_qs(url.query)
        gte = int(query.get("created[gte]", ["0"])[0])
        lte = int(query.get("created[lte]", [str(2 ** 62)])[0])
        limit = int(query.get("limit", ["10"])[0])
        listed = [s for s in config.get("sessions", []) if gte <= s["created"] <= lte]
        after = query.get("starting_after", [None])[0]
        if after is not None:
            ids = [s["id"] for s in listed]
            listed = listed[ids.index(after) + 1:] if after in ids else []
        page = listed[:limit]
        self.reply(200, json.dumps({"object": "list", "data": page, "has_more": len(listed) > limit,
                                    "url": "/v1/checkout/sessions"}))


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
