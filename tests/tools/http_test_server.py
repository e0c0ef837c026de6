#!/usr/bin/env python3
"""Loopback HTTP(S) server for every test program (tests/tools/httptestserver.h drives it).

Start:  http_test_server.py [--root DIR] [--listeners N] [--https]
  Listens on 127.0.0.1 only, on ports chosen by the system. The first line on
  stdout is JSON: {"ports": [p1, ...], "https_port": p or null, "cert": path or null}.
  --listeners N   N plain HTTP listeners sharing routes, log and counters (a
                  client limits its connections per host and port).
  --https         one more listener with a self-signed certificate for
                  127.0.0.1, made with openssl now; "cert" is its PEM file.

Answers: a path (without its query) with a route gets that route's answer;
otherwise a file under --root is served with 200; otherwise 404. GET, HEAD and
POST are answered alike; a request's body is read and logged.

Control: one JSON object per line on stdin, one JSON answer per line on stdout.
  {"cmd": "route", "path": "/a.png", ...answer}   set the answer of a path
      status        HTTP status (200)
      body          text body, or body_file: a file's bytes (default: empty)
      headers       extra headers, e.g. {"Location": "http://..."}
      delay_ms      wait before the status line
      chunk, chunk_delay_ms   send the body in pieces of `chunk` bytes with a pause
      stall_after   bytes to send before going silent (the connection stays open)
      drop_after    bytes to send before closing the connection (the headers
                    announce the whole body)
      hang          true: never answer; wait until the client closes (at most 120 s)
      sequence      list of answers for the 1st, 2nd, ... request (the last repeats);
                    fields left out come from the route itself
  {"cmd": "clear_routes"}
  {"cmd": "log"}      -> {"log": [{"method", "path", "target", "port", "status",
                                    "start", "end", "headers", "body"}]}
                         target: the request line's path with its query;
                         headers: names in lower case; body: base64;
                         start/end: seconds on a monotonic clock
  {"cmd": "stats"}    -> {"active", "max_active", "connections", "max_connections",
                          "tls_failures"}; active = requests being answered
  {"cmd": "reset"}    clears the log and the maxima
  {"cmd": "quit"}
The server stops at "quit" or when stdin closes, so it never outlives its test.
"""

import argparse
import base64
import http.server
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import time


class State:
    def __init__(self, root):
        self.root = os.path.realpath(root) if root else None
        self.lock = threading.Lock()
        self.routes = {}
        self.hits = {}
        self.log = []
        self.active = 0
        self.max_active = 0
        self.connections = 0
        self.max_connections = 0
        self.tls_failures = 0

    def answer_for(self, path):
        with self.lock:
            route = self.routes.get(path)
            if route is None:
                return None
            n = self.hits.get(path, 0)
            self.hits[path] = n + 1
            seq = route.get("sequence")
            if seq:
                answer = dict(route)
                answer.update(seq[min(n, len(seq) - 1)])
                return answer
            return route

    def file_for(self, path):
        if not self.root:
            return None
        full = os.path.realpath(os.path.join(self.root, path.lstrip("/")))
        if not full.startswith(self.root + os.sep) or not os.path.isfile(full):
            return None
        return full


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        ctx = getattr(self.server, "ssl_context", None)
        if ctx is not None:
            try:
                self.request = ctx.wrap_socket(self.request, server_side=True)
            except (ssl.SSLError, OSError):
                with self.server.state.lock:
                    self.server.state.tls_failures += 1
                raise
        super().setup()
        st = self.server.state
        with st.lock:
            st.connections += 1
            st.max_connections = max(st.max_connections, st.connections)

    def finish(self):
        try:
            super().finish()
        finally:
            st = self.server.state
            with st.lock:
                st.connections -= 1

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        self.answer(send_body=True)

    def do_POST(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def answer(self, send_body):
        st = self.server.state
        path = self.path.split("?", 1)[0]
        length = int(self.headers.get("Content-Length") or 0)
        request_body = self.rfile.read(length) if length > 0 else b""
        entry = {"method": self.command, "path": path, "target": self.path,
                 "port": self.server.server_address[1], "status": None,
                 "start": time.monotonic(), "end": None,
                 "headers": {k.lower(): v for k, v in self.headers.items()},
                 "body": base64.b64encode(request_body).decode("ascii")}
        with st.lock:
            st.log.append(entry)
            st.active += 1
            st.max_active = max(st.max_active, st.active)
        try:
            self.respond(path, entry, send_body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True
        finally:
            with st.lock:
                st.active -= 1
                entry["end"] = time.monotonic()

    def respond(self, path, entry, send_body):
        st = self.server.state
        route = st.answer_for(path)
        body = b""
        headers = {}
        if route is None:
            full = st.file_for(path)
            if full:
                status = 200
                with open(full, "rb") as f:
                    body = f.read()
            else:
                status = 404
                body = b"not found\n"
            route = {}
        else:
            status = int(route.get("status", 200))
            if "body_file" in route:
                with open(route["body_file"], "rb") as f:
                    body = f.read()
            else:
                body = route.get("body", "").encode("utf-8")
            headers = route.get("headers", {})
        if route.get("hang"):
            self.wait_for_client_close()
            return
        entry["status"] = status
        delay = route.get("delay_ms", 0)
        if delay:
            time.sleep(delay / 1000.0)
        self.send_response(status)
        for k, v in headers.items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if not send_body:
            return
        drop = route.get("drop_after")
        if drop is not None:
            self.wfile.write(body[:int(drop)])
            self.wfile.flush()
            self.close_connection = True
            return
        stall = route.get("stall_after")
        if stall is not None:
            self.wfile.write(body[:int(stall)])
            self.wfile.flush()
            time.sleep(60)
            self.close_connection = True
            return
        chunk = int(route.get("chunk", 0)) or len(body) or 1
        pause = route.get("chunk_delay_ms", 0) / 1000.0
        for i in range(0, len(body), chunk):
            if i and pause:
                time.sleep(pause)
            self.wfile.write(body[i:i + chunk])
            self.wfile.flush()


    def wait_for_client_close(self):
        self.close_connection = True
        self.connection.settimeout(120)
        try:
            while self.connection.recv(1024):
                pass
        except OSError:
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    ssl_context = None

    def handle_error(self, request, client_address):
        pass  # dropped connections and failed handshakes are part of the tests


def make_certificate(folder):
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def reply(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root")
    parser.add_argument("--listeners", type=int, default=1)
    parser.add_argument("--https", action="store_true")
    args = parser.parse_args()

    state = State(args.root)
    servers = []
    for _ in range(max(1, args.listeners)):
        s = Server(("127.0.0.1", 0), Handler)
        s.state = state
        servers.append(s)
    tmp = None
    cert = None
    https_port = None
    if args.https:
        tmp = tempfile.mkdtemp(prefix="http_test_server_")
        cert, key = make_certificate(tmp)
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(cert, key)
        s = Server(("127.0.0.1", 0), Handler)
        s.state = state
        s.ssl_context = ctx
        servers.append(s)
        https_port = s.server_address[1]
    for s in servers:
        threading.Thread(target=s.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()

    plain = [s.server_address[1] for s in servers if s.ssl_context is None]
    reply({"ports": plain, "https_port": https_port, "cert": cert})

    try:
        for line in sys.stdin:
            line = line.strip()
            if not line:
                continue
            try:
                cmd = json.loads(line)
                name = cmd.get("cmd")
                if name == "route":
                    route = {k: v for k, v in cmd.items() if k not in ("cmd", "path")}
                    with state.lock:
                        state.routes[cmd["path"]] = route
                        state.hits.pop(cmd["path"], None)
                    reply({"ok": True})
                elif name == "clear_routes":
                    with state.lock:
                        state.routes.clear()
                        state.hits.clear()
                    reply({"ok": True})
                elif name == "log":
                    with state.lock:
                        reply({"ok": True, "log": [dict(e) for e in state.log]})
                elif name == "stats":
                    with state.lock:
                        reply({"ok": True, "active": state.active, "max_active": state.max_active,
                               "connections": state.connections, "max_connections": state.max_connections,
                               "tls_failures": state.tls_failures})
                elif name == "reset":
                    with state.lock:
                        state.log.clear()
                        state.max_active = state.active
                        state.max_connections = state.connections
                        state.tls_failures = 0
                    reply({"ok": True})
                elif name == "quit":
                    reply({"ok": True})
                    break
                else:
                    reply({"ok": False, "error": "unknown command %r" % name})
            except (ValueError, KeyError, TypeError) as e:
                reply({"ok": False, "error": str(e)})
    finally:
        for s in servers:
            s.shutdown()
            s.server_close()
        if tmp:
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
