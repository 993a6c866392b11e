#!/usr/bin/env python3
"""The executor channel's seal and proofs, written apart from the C++ side
with python3-cryptography, so a test can check both ways that the wire form
is the one the paired panel speaks.

  selo_do_canal.py selar SEGREDO JSON          -> {"nonce","ciphertext"}
  selo_do_canal.py abrir SEGREDO NONCE CIFRADO -> the opened JSON object
  selo_do_canal.py prova SEGREDO TEXTO         -> lower-case hex HMAC
  selo_do_canal.py digest TEXTO                -> lower-case hex SHA-256
"""
import base64
import hashlib
import hmac
import json
import os
import sys

from cryptography.hazmat.primitives.ciphers.aead import AESGCM

ROTULO_DO_CANAL = b"zerezi-canal-executor-v1"
ROTULO_DO_PAREAMENTO = b"zerezi-pareamento-v1"


def b64url(dados):
    return base64.urlsafe_b64encode(dados).rstrip(b"=").decode()


def de_b64url(texto):
    return base64.urlsafe_b64decode(texto + "=" * (-len(texto) % 4))


def chave_do_canal(segredo):
    return hashlib.sha256(ROTULO_DO_CANAL + segredo.encode()).digest()


def main(args):
    acao = args[0]
    if acao == "selar":
        nonce = os.urandom(12)
        cifrado = AESGCM(chave_do_canal(args[1])).encrypt(nonce, args[2].encode(), None)
        print(json.dumps({"nonce": b64url(nonce), "ciphertext": b64url(cifrado)}))
    elif acao == "abrir":
        texto = AESGCM(chave_do_canal(args[1])).decrypt(de_b64url(args[2]), de_b64url(args[3]), None)
        objeto = json.loads(texto.decode())
        assert isinstance(objeto, dict)
        print(json.dumps(objeto, ensure_ascii=False))
    elif acao == "prova":
        chave = hashlib.sha256(ROTULO_DO_PAREAMENTO + args[1].encode()).digest()
        print(hmac.new(chave, args[2].encode(), hashlib.sha256).hexdigest())
    elif acao == "digest":
        print(hashlib.sha256(args[1].encode()).hexdigest())
    else:
        sys.exit("ação desconhecida: " + acao)


if __name__ == "__main__":
    main(sys.argv[1:])
