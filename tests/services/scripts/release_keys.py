#!/usr/bin/env python3
"""Throw-away Ed25519 release keys for the update tests (python3-cryptography).

usage: release_keys.py keygen PRIVATE_KEY_FILE   -> prints the Base64 of the raw public key
       release_keys.py sign PRIVATE_KEY_FILE FILE -> prints {"sha256": hex, "signature": Base64}
The signature is made over the 32 bytes of the file's SHA-256 digest.
"""
import base64
import hashlib
import json
import os
import sys

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey


def keygen(path):
    key = Ed25519PrivateKey.generate()
    pem = key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                            serialization.NoEncryption())
    descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(descriptor, "wb") as handle:
        handle.write(pem)
    raw = key.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)
    print(base64.b64encode(raw).decode("ascii"))


def sign(key_path, path):
    with open(key_path, "rb") as handle:
        key = serialization.load_pem_private_key(handle.read(), password=None)
    digest = hashlib.sha256()
    with open(path, "rb") as handle:
        for piece in iter(lambda: handle.read(1 << 20), b""):
            digest.update(piece)
    signature = key.sign(digest.digest())
    print(json.dumps({"sha256": digest.hexdigest(), "signature": base64.b64encode(signature).decode("ascii")}))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "keygen":
        keygen(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "sign":
        sign(sys.argv[2], sys.argv[3])
    else:
        sys.exit("usage: release_keys.py keygen KEY | sign KEY FILE")
