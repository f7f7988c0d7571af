#!/usr/bin/env python3
"""A stand-in for the translation service, its speech endpoint and the update server.

It listens on 127.0.0.1 only, records every request and answers what the test scripted
for each path. Tests drive it over the same port:

  POST /__fake/script   {"path": "/translate_a/single",
                         "responses": [{"status": 200, "content_type": "application/json",
                                        "body": "...", "body_b64": "...",
                                        "delay_ms": 0, "drop": false}, ...]}
                        Responses are used in order; the last one keeps answering.
                        An optional "query": {"client": "at"} makes the script answer only
                        requests whose query holds those keys with those values; scripts
                        with a query are looked at before the plain one of the path.
                        A response may carry "headers": {"Location": "/sorry/index"}.
  GET  /__fake/requests the recorded requests as a JSON list
                        (?format=tsv: a line each, method, path, then base64 of the query,
                        the header lines and the body, tab-separated)
  POST /__fake/reset    forget scripts and recorded requests

Start: fake_service.py --port-file FILE [--cert CERT --key KEY]
The chosen port is written to FILE once the server accepts connections.
"""

import argparse
import base64
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

MAX_BODY = 64 * 1024 * 1024
CONTROL = "/__fake/"


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.scripts = {}  # (path, query match as sorted tuple) -> list of responses
        self.requests = []

    def reset(self):
        with self.lock:
            self.scripts.clear()
            self.requests.clear()

    def next_response(self, path, query):
        keys = parse_qs(query, keep_blank_values=True)
        with self.lock:
            candidates = [(k, q) for k, q in self.scripts.items() if k[0] == path]
            # The most specific match wins; a plain script (no keys) matches every query.
            candidates.sort(key=lambda item: -len(item[0][1]))
            for (_, match), queue in candidates:
                if all(keys.get(name) == [value] for name, value in match):
                    return queue.pop(0) if len(queue) > 1 else queue[0]
            return None


STATE = State()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "FakeService/1"

    def log_message(self, fmt, *args):  # keep test output readable
        pass

    def _read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length < 0 or length > MAX_BODY:
            raise ValueError("body too large")
        return self.rfile.read(length) if length else b""

    def _send(self, status, content_type, body, extra=None):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _control(self, path, body):
        if path == CONTROL + "script" and self.command == "POST":
            script = json.loads(body.decode("utf-8"))
            responses = script.get("responses") or []
            if not responses:
                raise ValueError("script needs at least one response")
            match = tuple(sorted((str(k), str(v)) for k, v in (script.get("query") or {}).items()))
            with STATE.lock:
                STATE.scripts[(script["path"], match)] = list(responses)
            return self._send(200, "application/json", b"{}")
        if path == CONTROL + "requests" and self.command == "GET":
            with STATE.lock:
                recorded = list(STATE.requests)
            if "format=tsv" in self.path:
                # One request a line, every field base64: easy to read without a JSON parser.
                def b64(text):
                    return base64.b64encode(text.encode("utf-8")).decode("ascii")
                lines = []
                for r in recorded:
                    headers = "".join(f"{k}: {v}\n" for k, v in r["headers"])
                    lines.append("\t".join([r["method"], r["path"], b64(r["query"]), b64(headers),
                                            r["body_b64"]]))
                return self._send(200, "text/plain", "\n".join(lines).encode("ascii"))
            return self._send(200, "application/json", json.dumps(recorded).encode("utf-8"))
        if path == CONTROL + "reset" and self.command == "POST":
            STATE.reset()
            return self._send(200, "application/json", b"{}")
        return self._send(404, "text/plain", b"unknown control path")

    def _handle(self):
        try:
            body = self._read_body()
        except ValueError:
            return self._send(413, "text/plain", b"too large")
        parts = urlsplit(self.path)
        if parts.path.startswith(CONTROL):
            try:
                return self._control(parts.path, body)
            except (ValueError, KeyError, json.JSONDecodeError) as e:
                return self._send(400, "text/plain", str(e).encode("utf-8"))

        with STATE.lock:
            STATE.requests.append({
                "method": self.command,
                "path": parts.path,
                "query": parts.query,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body_b64": base64.b64encode(body).decode("ascii"),
                "time": time.time(),
            })

        r = STATE.next_response(parts.path, parts.query)
        if r is None:
            return self._send(404, "text/plain", b"not scripted")
        delay = r.get("delay_ms", 0) / 1000.0
        if delay > 0:
            time.sleep(delay)
        if r.get("drop"):
            # Close without a byte of answer: the client sees a dropped connection.
            self.close_connection = True
            try:
                self.connection.shutdown(2)
            except OSError:
                pass
            return None
        if "body_b64" in r:
            data = base64.b64decode(r["body_b64"])
        else:
            data = r.get("body", "").encode("utf-8")
        return self._send(int(r.get("status", 200)), r.get("content_type", ""), data,
                          r.get("headers"))

    do_GET = _handle
    do_POST = _handle
    do_HEAD = _handle


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    args = ap.parse_args()

    Handler.disable_nagle_algorithm = True
    server = Server(("127.0.0.1", args.port), Handler)
    if args.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        # The handshake runs in the request's own thread, so a silent client can't stall accept().
        server.socket = ctx.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)

    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(tmp, args.port_file)
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
