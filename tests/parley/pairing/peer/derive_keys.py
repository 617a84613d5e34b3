#!/usr/bin/env python3
"""Derives the loopback TLS role keys of a pairing credential with python3-cryptography, apart from
the program's own OpenSSL code: HKDF-SHA256 over the secret, salted with the id's upper-case text,
info the label and the role word; the output is the P-256 scalar. Prints "<role> <hex of the 65-byte
uncompressed public key>" for each role.

Usage: derive_keys.py <UUID> <secret hex> <label>
"""
import sys

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.kdf.hkdf import HKDF


def main():
    identifier, secret_hex, label = sys.argv[1:4]
    secret = bytes.fromhex(secret_hex)
    for role in ("client", "server"):
        scalar = HKDF(algorithm=hashes.SHA256(), length=32, salt=identifier.upper().encode(),
                      info=(label + role).encode()).derive(secret)
        key = ec.derive_private_key(int.from_bytes(scalar, "big"), ec.SECP256R1())
        public = key.public_key().public_bytes(serialization.Encoding.X962,
                                               serialization.PublicFormat.UncompressedPoint)
        print(role, public.hex())


if __name__ == "__main__":
    main()
