#!/usr/bin/python3
"""Servers on loopback for the URL tests. Each prints "PORT n" once it answers, and runs until it is killed.

  http DIR LOG [CERT KEY]   files of DIR; /short/F announces more than it sends, /drop closes at once,
                            /slow/F trickles F without end, /redirect/URL sends there, /endless/N sends a PNG
                            signature and N MiB of zeros without a length, /trickle one byte every 0.3 s without end
                            (/trickle/MS every MS milliseconds), /silent nothing after its headers; headers go to LOG
  proxy LOG                 a forwarding proxy; headers go to LOG
  ftp DIR                   anonymous, or user "user" with password "secret"
  tls DIR CERT KEY          openssl s_server serving DIR
  certs DIR                 a test authority, server certificates it signed (one expired, one for clients only)
                            and a self-signed one
"""
import http.server
import os
import socket
import socketserver
import ssl
import subprocess
import sys
import time
import urllib.request


def announce(port):
    print(f"PORT {port}", flush=True)


def log_headers(log, handler, role):
    with open(log, "a") as out:
        for name in ("Authorization", "Proxy-Authorization"):
            value = handler.headers.get(name)
            if value:
                out.write(f"{role} {name}: {value}\n")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve_http(folder, log, cert=None, key=None):
    class Handler(http.server.SimpleHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=folder, **kwargs)

        def log_message(self, *args):
            pass

        def do_GET(self):
            log_headers(log, self, "origin")
            if self.path.startswith("/redirect/"):
                self.send_response(302)
                self.send_header("Location", self.path[len("/redirect/"):])
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif self.path == "/drop":
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
            elif self.path.startswith(("/endless/", "/trickle", "/silent")):
                self.protocol_version = "HTTP/1.0"
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.end_headers()
                self.close_connection = True
                try:
                    if self.path == "/silent":
                        time.sleep(3600)
                    if self.path.startswith("/trickle"):
                        pause = int(self.path.split("/")[2]) / 1000 if self.path.count("/") > 1 else 0.3
                        while True:
                            self.wfile.write(b"\0")
                            self.wfile.flush()
                            time.sleep(pause)
                    block = b"\0" * (1 << 20)
                    self.wfile.write(b"\x89PNG\r\n\x1a\n")
                    for _ in range(int(self.path.split("/")[2])):
                        self.wfile.write(block)
                except OSError:
                    pass
            elif self.path.startswith("/short/") or self.path.startswith("/slow/"):
                with open(os.path.join(folder, self.path.split("/", 2)[2]), "rb") as f:
                    body = f.read()
                slow = self.path.startswith("/slow/")
                self.send_response(200)
                self.send_header("Content-Type", "image/png")
                self.send_header("Content-Length", str(len(body) * (1000 if slow else 2)))
                self.end_headers()
                self.close_connection = True
                try:
                    self.wfile.write(body)
                    while slow:
                        self.wfile.write(b"\0" * 64)
                        self.wfile.flush()
                        time.sleep(0.05)
                except OSError:
                    pass
            else:
                super().do_GET()

    server = Server(("127.0.0.1", 0), Handler)
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    announce(server.server_address[1])
    server.serve_forever()


def serve_proxy(log):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            log_headers(log, self, "proxy")
            request = urllib.request.Request(self.path)
            for name, value in self.headers.items():
                if name.lower() not in ("proxy-authorization", "proxy-connection", "connection", "host"):
                    request.add_header(name, value)
            opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
            try:
                with opener.open(request) as response:
                    body = response.read()
                    status = response.status
            except urllib.error.HTTPError as error:
                body, status = b"", error.code
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    server = Server(("127.0.0.1", 0), Handler)
    announce(server.server_address[1])
    server.serve_forever()


def serve_ftp(folder):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging

    logging.disable(logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(folder)
    authorizer.add_user("user", "secret", folder)
    FTPHandler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), FTPHandler)
    announce(server.socket.getsockname()[1])
    server.serve_forever()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def serve_tls(folder, cert, key):
    port = free_port()
    child = subprocess.Popen(
        ["openssl", "s_server", "-quiet", "-WWW", "-accept", f"127.0.0.1:{port}", "-cert", cert, "-key", key],
        cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while True:
        if child.poll() is not None:
            sys.exit("openssl s_server ended")
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            break
        except OSError:
            time.sleep(0.02)
    announce(port)
    child.wait()


def make_certs(folder):
    os.makedirs(folder, exist_ok=True)
    def run(*arguments):
        subprocess.run(["openssl", *arguments], cwd=folder, check=True, capture_output=True)

    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
        "-subj", "/CN=Loopback Test Authority")
    run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
        "-subj", "/CN=localhost")
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    # Signed by the authority for the right name, but out of date, or for clients only.
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "expired.pem", "-days", "-1", "-extfile", "server.ext")
    with open(os.path.join(folder, "client.ext"), "w") as ext:
        ext.write("subjectAltName=DNS:localhost\nextendedKeyUsage=clientAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "client.pem", "-days", "2", "-extfile", "client.ext")
    run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "self.key", "-out", "self.pem", "-days", "2",
        "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1")
    print("DONE", flush=True)


if __name__ == "__main__":
    mode, arguments = sys.argv[1], sys.argv[2:]
    {"http": serve_http, "proxy": serve_proxy, "ftp": serve_ftp, "tls": serve_tls, "certs": make_certs}[mode](
        *arguments)
