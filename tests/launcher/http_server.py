#!/usr/bin/env python3
"""Loopback HTTP server for the launcher's network tests.

Usage: http_server.py RECORD_FILE [FILES_DIR [CERT_FILE KEY_FILE]]
Listens on 127.0.0.1, port chosen by the system, prints "PORT <n>" on stdout,
and appends one JSON line per request to RECORD_FILE (method, path, headers,
base64 body) before it answers. "/files/<name>" serves FILES_DIR/<name>;
"/cut/<name>" announces the whole file but sends half of it and hangs up.
With a certificate and key it speaks HTTPS only.
"""
import base64
import json
import os
import ssl
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

RECORD = sys.argv[1]
FILES = sys.argv[2] if len(sys.argv) > 2 else None

REMOTE_PAGE = b"""<html><body><script>
var r = {};
r.externalType = typeof window.external;
try { r.externalHasBridge = !!(window.external && window.external.fs_write); } catch (e) { r.externalHasBridge = false; }
r.domxmlType = typeof window.DOMXML;
try { r.parentExternal = typeof parent.external; } catch (e) { r.parentExternal = "blocked"; }
parent.postMessage(JSON.stringify(r), "*");
</script></body></html>"""

ROUTES = {
    "/ok": (200, "text/plain", b"ok"),
    "/missing": (404, "text/plain", b"not here"),
    "/cyrillic": (200, "text/plain; charset=utf-8", "Привет, мир: ёЁ".encode("utf-8")),
    "/empty": (200, "text/plain", b""),
    "/feedback": (200, "text/plain", b"thanks"),
    "/remote.html": (200, "text/html", REMOTE_PAGE),
    "/nav.html": (200, "text/html", b"<html><body>navigated</body></html>"),
}


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def record(self, body):
        entry = {
            "method": self.command,
            "path": self.path,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "body": base64.b64encode(body).decode("ascii"),
        }
        with open(RECORD, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        self.record(body)
        if self.path == "/silent":
            # Never answer; wait until the client gives up and closes.
            self.connection.settimeout(120)
            try:
                while self.connection.recv(1024):
                    pass
            except OSError:
                pass
            self.close_connection = True
            return
        if self.serve_file():
            return
        status, ctype, payload = ROUTES.get(self.path, (404, "text/plain", b"no route"))
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(payload)

    def serve_file(self):
        for prefix in ("/files/", "/cut/"):
            if FILES and self.path.startswith(prefix):
                break
        else:
            return False
        name = self.path[len(prefix):]
        path = os.path.join(FILES, name)
        if "/" in name or not os.path.isfile(path):
            return False
        with open(path, "rb") as f:
            payload = f.read()
        self.send_response(200)
        ctype = "text/html" if name.endswith(".html") else "application/zip"
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if prefix == "/cut/":
            payload = payload[: len(payload) // 2]
            self.close_connection = True
        self.wfile.write(payload)
        return True

    do_GET = do_POST = do_HEAD = handle_any


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) > 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
