"""Servers on loopback addresses that fail the way plant networks fail, and
the hosts and resolver files that send names to them. Each server runs on a
daemon thread, so it ends with the process that started it.

Imported by the tests and tools beside it and in tests/program.
"""

import http.server
import os
import socket
import ssl
import subprocess
import threading


def hosts_text(names, address):
    """A hosts file in which `names` resolve to `address`, or, without an
    address, through the resolver of /etc/resolv.conf."""
    lines = ["127.0.0.1 localhost"] + ([f"{address} {' '.join(names)}"] if address else [])
    return "\n".join(lines) + "\n"


def resolver_text(address):
    return f"nameserver {address}\n"


def in_background(target):
    threading.Thread(target=target, daemon=True).start()


def silent_resolver(address):
    """Reads every query sent to port 53 of `address` and answers none."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((address, 53))
    in_background(lambda: [sock.recvfrom(512) for _ in iter(int, 1)])


def tarpit(address, port=443):
    """Accepts every connection, then reads nothing and writes nothing."""
    server = socket.create_server((address, port))
    held = []
    in_background(lambda: [held.append(server.accept()) for _ in iter(int, 1)])


def make_certificates(folder, names):
    """A CA of its own and a certificate for `names` signed by it, in
    `folder`: returns the CA's file, the certificate's and its key's."""
    ca_key, ca = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, cert = (os.path.join(folder, n) for n in ("host.key", "host.csr", "host.pem"))
    names_file = os.path.join(folder, "names.ext")
    with open(names_file, "w", encoding="utf-8") as file:
        file.write("subjectAltName=" + ",".join(f"DNS:{name}" for name in names) + "\n")

    def openssl(*arguments):
        subprocess.run(["openssl", *arguments], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=loopback test CA",
            "-keyout", ca_key, "-out", ca)
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", f"/CN={names[0]}", "-keyout", key, "-out", csr)
    openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-days", "2",
            "-extfile", names_file, "-out", cert)
    return ca, cert, key


def https_service(address, handler, cert, key):
    """Serves `handler` (an http.server request handler class) over TLS on
    port 443 of `address`."""
    server = http.server.ThreadingHTTPServer((address, 443), handler)
    server.daemon_threads = True
    # A client that ends while a request is under way breaks its connection.
    server.handle_error = lambda request, client_address: None
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    in_background(server.serve_forever)
