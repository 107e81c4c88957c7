#!/usr/bin/env python3
"""A stand-in for the maker's update service, for the update tests.

usage: update_server.py FOLDER

Serves on 127.0.0.1 at a free port and prints "port N" once it listens. Every request is logged
as one JSON line {"path", "agent", "time"} to FOLDER/requests.jsonl. Answers:
- GET /api/releases/latest: FOLDER/answer.json, read at each request: {"status": n, "body": text}
  and optionally "location" (sent as the Location header, for redirects);
- GET /files/NAME: the file FOLDER/files/NAME with its length, paced by FOLDER/pace.json
  ({"chunk": bytes, "delay": seconds}) when it exists;
- anything else: 404.
It ends when its standard input closes, so it never outlives the test that started it.
"""
import json
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FOLDER = sys.argv[1]
LOG_LOCK = threading.Lock()


def read_json(name, default):
    try:
        with open(os.path.join(FOLDER, name), encoding="utf-8") as handle:
            return json.load(handle)
    except FileNotFoundError:
        return default


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def log_request_line(self):
        entry = {"path": self.path, "agent": self.headers.get("User-Agent", ""), "time": time.time()}
        with LOG_LOCK, open(os.path.join(FOLDER, "requests.jsonl"), "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

    def send_body(self, status, body, location=None):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        if location:
            self.send_header("Location", location)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.log_request_line()
        if self.path == "/api/releases/latest":
            answer = read_json("answer.json", {"status": 404, "body": ""})
            self.send_body(answer["status"], answer.get("body", "").encode("utf-8"), answer.get("location"))
            return
        if self.path.startswith("/files/"):
            path = os.path.join(FOLDER, "files", os.path.basename(self.path[len("/files/"):]))
            if os.path.isfile(path):
                self.send_file(path)
                return
        self.send_body(404, b"")

    def send_file(self, path):
        pace = read_json("pace.json", None)
        with open(path, "rb") as handle:
            data = handle.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        chunk = pace["chunk"] if pace else len(data) or 1
        try:
            for start in range(0, len(data), chunk):
                self.wfile.write(data[start:start + chunk])
                self.wfile.flush()
                if pace:
                    time.sleep(pace["delay"])
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(f"port {server.server_address[1]}", flush=True)
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
