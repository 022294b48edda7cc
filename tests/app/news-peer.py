"""A loopback HTTPS news service for the X tests: answers every GET with one news item, dated a
minute ago with its badge due for a day, in the application's zone (the test sets TZ).

news-peer.py CERT KEY PORT_FILE REQUESTS_FILE
Writes the port it listens on to PORT_FILE and appends each request line to REQUESTS_FILE.
"""
import datetime
import http.server
import json
import os
import ssl
import sys

cert, key, port_file, requests_file = sys.argv[1:5]


def stamp(offset):
    moment = datetime.datetime.now() + datetime.timedelta(seconds=offset)
    return moment.strftime("%Y-%m-%d %H:%M:%S")


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(requests_file, "a") as log:
            log.write(self.path + "\n")
        body = json.dumps({
            "ts": {"NOW()": stamp(0)},
            "newsIDs": ["peer-1"],
            "news": [{
                "newsId": "peer-1",
                "title": "Hello from the peer",
                "message": "One item served over loopback.",
                "date": stamp(-60),
                "badgeDueDate": stamp(86400),
            }],
        }).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".part", "w") as out:
    out.write(str(server.server_address[1]))
os.replace(port_file + ".part", port_file)
server.serve_forever()
