#!/usr/bin/env python3
"""A stand-in for the maker's report service, for the report transport and queue tests.

usage: report_server.py FOLDER [--tls]

Serves on 127.0.0.1 at a free port and prints "port N" once it listens; with --tls it serves
HTTPS with a self-signed certificate made in FOLDER by the openssl tool. Every request is logged
as one JSON line {"method", "path", "headers", "body"} to FOLDER/requests.jsonl. The first path
segment picks the answer and is not logged ("/ok/api/report" logs "/api/report"):
- ok: 201 {"reference":"R-1"};   html500: 500 with an HTML page;   empty: 200 with no body;
- big: 200 with 3 MiB of JSON text;   silent: reads the request and never answers;
- sNNN: status NNN with FOLDER/answer-NNN.json as the body when it exists, else {}.
It ends when its standard input closes, so it never outlives the test that started it.
"""
import json
import os
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FOLDER = sys.argv[1]
TLS = "--tls" in sys.argv
LOG_LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, kind="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        parts = self.path.split("/", 2)
        mode = parts[1] if len(parts) > 1 else ""
        rest = "/" + parts[2] if len(parts) > 2 else "/"
        with LOG_LOCK, open(os.path.join(FOLDER, "requests.jsonl"), "a", encoding="utf-8") as log:
            log.write(json.dumps({"method": "POST", "path": rest, "mode": mode,
                                  "headers": {k.lower(): v for k, v in self.headers.items()},
                                  "body": body}) + "\n")
        if mode == "ok":
            self.answer(201, b'{"reference":"R-1"}')
        elif mode == "html500":
            self.answer(500, b"<html><body>Server error</body></html>", "text/html")
        elif mode == "empty":
            self.answer(200, b"")
        elif mode == "big":
            self.answer(200, b'["' + b"x" * (3 << 20) + b'"]')
        elif mode == "silent":
            time.sleep(30)
        elif mode.startswith("s") and mode[1:].isdigit():
            name = os.path.join(FOLDER, "answer-%s.json" % mode[1:])
            data = open(name, "rb").read() if os.path.exists(name) else b"{}"
            self.answer(int(mode[1:]), data)
        else:
            self.answer(404, b"{}")


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if TLS:
        cert = os.path.join(FOLDER, "cert.pem")
        key = os.path.join(FOLDER, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                        "-out", cert, "-days", "1", "-subj", "/CN=localhost"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("port %d" % server.server_address[1], flush=True)
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
