#!/usr/bin/env python3
"""The makers' promotion service as tests need it, on 127.0.0.1: a good list, broken answers,
slow and huge ones, and pictures good and bad. Prints its port, then serves until killed."""
import http.server
import json
import os
import sys
import time
import zlib
import struct

FOLDER = sys.argv[1] if len(sys.argv) > 1 else "."


def png(width, height, rgb):
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, code, body, kind="application/json"):
        self.send_response(code)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def games(self, logo_path="/logo.png"):
        base = "http://127.0.0.1:%d" % self.server.server_port
        return {"data": [
            {"name": "Orbit Garden", "description": "Grow a whole world, one seed at a time.",
             "link_download": "https://play.google.com/store/apps/details?id=com.example.orbit",
             "image": base + logo_path, "image_cover": base + "/cover.png", "star": 4.8},
            {"name": "Tamboro", "description": "This game", "link_download": "https://example.com/t",
             "image": base + "/logo.png", "image_cover": base + "/cover.png", "star": 5},
            {"name": "Paper Harbor", "description": "Fold boats, sail the bath.",
             "link_download": "market://details?id=com.example.paper",
             "image": base + "/small.png", "image_cover": base + "/cover.png", "star": "4.2"},
        ]}

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/list.json":
            self.send(200, json.dumps(self.games()).encode())
        elif path == "/notimage.json":
            self.send(200, json.dumps(self.games("/notimage.png")).encode())
        elif path == "/js.json":
            g = self.games()
            g["data"][0]["link_download"] = "javascript:alert(1)"
            self.send(200, json.dumps(g).encode())
        elif path == "/list_later.json":
            time.sleep(0.4)
            self.send(200, json.dumps(self.games()).encode())
        elif path == "/bad.json":
            self.send(200, b'{"data": [ {"name": "Half')
        elif path == "/500":
            self.send(500, b'{"error": "down"}')
        elif path == "/slow.json":
            time.sleep(3)
            self.send(200, json.dumps(self.games()).encode())
        elif path == "/huge.json":
            self.send(200, b"[" + b"0," * (10 * 1024 * 1024) + b"0]")
        elif path == "/logo.png":
            self.send(200, png(256, 256, (40, 200, 160)), "image/png")
        elif path == "/small.png":
            self.send(200, png(48, 48, (230, 120, 60)), "image/png")
        elif path == "/cover.png":
            self.send(200, png(320, 156, (120, 80, 220)), "image/png")
        elif path == "/notimage.png":
            self.send(200, b"<html>this is not a picture</html>", "image/png")
        elif path == "/generate_204":
            self.send_response(204)
            self.end_headers()
        else:
            self.send(404, b"{}")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_port, flush=True)
server.serve_forever()
