#!/usr/bin/env python3
"""Derives the one-time set-up secret of a connect handshake from its two messages with
python3-cryptography, apart from the program's own code: X25519 of the consumer's private key with
the key of integration-ready (and, as a check, of the provider's private key with the key of
integration-connect), then the ten-field transcript (the connection label, the provider's key, the
consumer's key, the session, the request, the provider, the consumer, the "scopes" text as sent, the
replaced pairing and the origin, each preceded by its length as 4 big-endian bytes), its SHA-256 as
the HKDF salt and 32 bytes of HKDF-SHA256 under the TLS-credential label. Prints "secret <hex>" and
"transcript <length>".

Usage: connection_secret.py <consumer private hex> <provider private hex> <connect URL> <ready URL> <provider id>
"""
import base64
import hashlib
import sys
from urllib.parse import unquote, urlsplit

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

CONNECTION_LABEL = b"parley-integration-connection-key-v1"
CREDENTIAL_LABEL = b"parley-tls-secret-v1"


def items(url):
    # A "+" is a plus sign in these messages, so no form decoding.
    query = urlsplit(url).query
    return {unquote(name): unquote(value) for name, value in (item.split("=", 1) for item in query.split("&"))}


def field(data):
    return len(data).to_bytes(4, "big") + data


def main():
    consumer_private, provider_private, connect_url, ready_url, provider = sys.argv[1:6]
    connect, ready = items(connect_url), items(ready_url)
    consumer_key = X25519PrivateKey.from_private_bytes(bytes.fromhex(consumer_private))
    provider_key = X25519PrivateKey.from_private_bytes(bytes.fromhex(provider_private))
    consumer_public = base64.b64decode(connect["key"], validate=True)
    provider_public = base64.b64decode(ready["key"], validate=True)
    shared = consumer_key.exchange(X25519PublicKey.from_public_bytes(provider_public))
    if provider_key.exchange(X25519PublicKey.from_public_bytes(consumer_public)) != shared:
        sys.exit("the two ends agree on no secret")

    transcript = b"".join(field(part) for part in (
        CONNECTION_LABEL,
        provider_public,
        consumer_public,
        ready["session"].upper().encode(),
        connect["request"].upper().encode(),
        provider.encode(),
        connect["consumer"].encode(),
        connect["scopes"].encode(),
        connect["replacing"].upper().encode(),
        connect["origin"].upper().encode(),
    ))
    secret = HKDF(algorithm=hashes.SHA256(), length=32, salt=hashlib.sha256(transcript).digest(),
                  info=CREDENTIAL_LABEL).derive(shared)
    print("secret", secret.hex())
    print("transcript", len(transcript))


if __name__ == "__main__":
    main()
