#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A small HTTP server on 127.0.0.1 for the download tests.

Prints the port it listens on as its first line, then "sent-first" whenever the slow page has
sent its first part and "trickling" whenever the trickling page has begun. Ends when its standard
input closes. "/count" answers how many requests came before it. "/bulk/KB/TAG.html" is a page
of KB KiB that begins with TAG; "/bulkset/N/KB/PAD.html" a frame set of N such pages, padded to
PAD KiB itself.
"""

import http.server
import sys
import threading
import time

FIRST_PART = b"<html><body>" + b"first part " * 300
SECOND_PART = b"second part</body></html>"

PAGES = {
    "/docs/index.html": ("text/html", b'<html><title>Index</title><a href="page2.html">Next</a>'
                         b'<a href="/top.html">Top</a></html>\n'),
    "/docs/target.html": ("text/html", b"<html>Target page</html>\n"),
    "/page.html": ("text/html", b"<html>The page</html>\n"),
    "/long.html": ("text/html", b"x" * 10000),
    "/utf8-declared.html": ("text/html; charset=UTF-8",
                            "<html>Caf\u00e9 \u2014 \u65e5\u672c</html>\n".encode("utf-8")),
    "/utf8-plain.html": ("text/html",
                         "<html>Caf\u00e9 \u2014 \u65e5\u672c</html>\n".encode("utf-8")),
    "/cp1252-plain.html": ("text/html", b"<html>\x93quoted\x94 caf\xe9</html>\n"),
    "/meta-latin1.html": ("text/html", b'<html><head><meta charset="iso-8859-1"></head>'
                          b"caf\xc3\xa9</html>\n"),
    "/meta-http-equiv.html": ("text/html",
                              b'<html><head><meta http-equiv="Content-Type" '
                              b'content="text/html; charset=windows-1252"></head>'
                              b"\x93q\x94 caf\xc3\xa9</html>\n"),
    "/header-over-meta.html": ("text/html; charset=utf-8",
                               b'<html><meta charset="iso-8859-1">caf\xc3\xa9</html>\n'),
    "/frames.html": ("text/html",
                     b"<html><title>Frame set</title><frameset>"
                     b'<frame src="frames/left.html"><frame src="right.html">'
                     b"</frameset>Set text</html>\n"),
    "/frames/left.html": ("text/html",
                          b'<html><title>Left</title>Left text <a href="l.html">L</a></html>\n'),
    "/frames/right.html": ("text/html",
                           b'<html><title>Right</title>Right text <a href="r.html">R</a>'
                           b"</html>\n"),
    "/words.html": ("text/html", b"<html><title>Word Page</title>alpha beta gamma delta epsilon "
                    b"zeta eta theta</html>\n"),
    "/loop.html": ("text/html", b'<html><frameset><frame src="loop.html"></frameset></html>\n'),
    "/self.html": ("text/html", b"<html><frameset>" + b'<frame src="self.html">' * 30 +
                   b"</frameset>Self</html>\n"),
}


REQUESTS = 0
REQUESTS_LOCK = threading.Lock()


def bulk_page(kb, tag):
    """A page of about kb KiB, which says its tag first."""
    return b"<html>" + tag.encode() + b" " + b"x" * (kb * 1024) + b"</html>\n"


def bulk_set(count, kb, pad_kb):
    """A frame set of count bulk pages of kb KiB each, itself padded by pad_kb KiB."""
    frames = b"".join(b'<frame src="/bulk/%d/frame%d.html">' % (kb, i) for i in range(count))
    return (b"<html><frameset>" + frames + b"</frameset><!-- " + b"p" * (pad_kb * 1024) +
            b" --></html>\n")


def fan_page(name):
    """Ten frames of new pages, each such a frame set again, down to 1,110 pages in all."""
    frames = b""
    if len(name) < 3:
        frames = b"".join(b'<frame src="%s%d.html">' % (name.encode(), i) for i in range(10))
    return b"<html><frameset>" + frames + b"</frameset>Fan " + name.encode() + b"</html>\n"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, content_type, body):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        global REQUESTS
        path = self.path
        if path == "/count":
            with REQUESTS_LOCK:
                self.send_body("text/plain", str(REQUESTS).encode())
            return
        with REQUESTS_LOCK:
            REQUESTS += 1
        if path.startswith("/fan/") and path.endswith(".html"):
            self.send_body("text/html", fan_page(path[len("/fan/"):-len(".html")]))
        elif path.startswith("/bulk/") and path.endswith(".html"):
            _, _, kb, tag = path[:-len(".html")].split("/")
            self.send_body("text/html", bulk_page(int(kb), tag))
        elif path.startswith("/bulkset/") and path.endswith(".html"):
            count, kb, pad_kb = path[len("/bulkset/"):-len(".html")].split("/")
            self.send_body("text/html", bulk_set(int(count), int(kb), int(pad_kb)))
        elif path in PAGES:
            self.send_body(*PAGES[path])
        elif path == "/agent":
            self.send_body("text/plain", self.headers.get("User-Agent", "").encode("latin-1"))
        elif path == "/redirect":
            self.send_response(302)
            self.send_header("Location", "/docs/target.html")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path == "/huge":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(600 * 1024 * 1024))
            self.end_headers()
            self.wfile.write(b"<html>")
            self.close_connection = True
        elif path == "/silent":
            time.sleep(30)  # accepts the connection and says nothing
            self.close_connection = True
        elif path == "/slow":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(FIRST_PART) + len(SECOND_PART)))
            self.end_headers()
            self.wfile.write(FIRST_PART)
            self.wfile.flush()
            print("sent-first", flush=True)
            time.sleep(30)
            try:
                self.wfile.write(SECOND_PART)
            except OSError:
                pass
        elif path == "/trickle":
            # A byte every 50 ms for up to a minute: a download that never seems to end.
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"<html><body>trickled ")
            self.wfile.flush()
            print("trickling", flush=True)
            try:
                for _ in range(1200):
                    time.sleep(0.05)
                    self.wfile.write(b"x")
                    self.wfile.flush()
            except OSError:
                pass
            self.close_connection = True
        else:
            body = b"<html>Not found</html>"
            self.send_response(404)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
