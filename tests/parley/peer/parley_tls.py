"""The TLS side every Parley test peer written in Python shares: a TLS 1.3 client on 127.0.0.1 that
presents the given identity and does not check ours (the tests are of our side)."""
import socket
import ssl


def connect(port, cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    context.minimum_version = ssl.TLSVersion.TLSv1_3
    context.load_cert_chain(cert, key)
    context.set_alpn_protocols(["parley-spike/1"])
    return context.wrap_socket(socket.create_connection(("127.0.0.1", port)))
