#!/usr/bin/env python3
"""Runs a pairing key agreement with python3-cryptography, apart from the program's own OpenSSL code:
X25519 of the private key with the peer's public key, a transcript of the fields (each preceded by
its length as 4 big-endian bytes), its SHA-256 as the HKDF salt, 32 bytes of HKDF-SHA256 under the
credential label and 6 under the verification label. Prints "secret <hex>" and "code <XXXX-XXXX-XXXX>".

Usage: key_exchange.py <private hex> <peer public hex> <credential label> <verification label> <field hex>...
"""
import hashlib
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.kdf.hkdf import HKDF


def hkdf(secret, salt, info, length):
    return HKDF(algorithm=hashes.SHA256(), length=length, salt=salt, info=info).derive(secret)


def main():
    private_hex, public_hex, credential_label, verification_label = sys.argv[1:5]
    fields = [bytes.fromhex(field) for field in sys.argv[5:]]
    private = X25519PrivateKey.from_private_bytes(bytes.fromhex(private_hex))
    shared = private.exchange(X25519PublicKey.from_public_bytes(bytes.fromhex(public_hex)))
    transcript = b"".join(len(field).to_bytes(4, "big") + field for field in fields)
    salt = hashlib.sha256(transcript).digest()
    secret = hkdf(shared, salt, credential_label.encode("ascii"), 32)
    digits = hkdf(shared, salt, verification_label.encode("ascii"), 6).hex().upper()
    print("secret", secret.hex())
    print("code", "-".join(digits[i:i + 4] for i in range(0, 12, 4)))


if __name__ == "__main__":
    main()
