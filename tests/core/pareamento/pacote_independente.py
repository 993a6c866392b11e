"""The pairing packet written from its format alone, on python3-cryptography,
to check the app against. Reads one JSON request on stdin:
  {"op": "caixa", "codigo": ...}                       -> the box id
  {"op": "abrir", "codigo": ..., "pacote": ...}        -> the opened JSON text
  {"op": "selar", "codigo": ..., "claro": ..., "x": ..., "it": ...} -> a packet
The code is taken as given (already normalised)."""
import base64
import json
import os
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

ROTULO_DA_CAIXA = b"zerezi-pareamento-caixa"
PREFIXO_DO_AAD = "zerezi-pareamento|"
FORMATO = "pbkdf2-sha256/aes-gcm-256"


def b64(dados):
    return base64.urlsafe_b64encode(dados).rstrip(b"=").decode("ascii")


def de_b64(texto):
    return base64.urlsafe_b64decode(texto + "=" * (-len(texto) % 4))


def derivar(codigo, sal, iteracoes):
    return PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=sal, iterations=iteracoes).derive(
        codigo.encode("utf-8"))


def aad(cab):
    return (PREFIXO_DO_AAD + "|".join(str(cab[k]) for k in ("v", "k", "it", "s", "n", "x"))).encode("utf-8")


def main():
    pedido = json.load(sys.stdin)
    codigo = pedido["codigo"]
    if pedido["op"] == "caixa":
        print(b64(derivar(codigo, ROTULO_DA_CAIXA, 210000)[:12]))
    elif pedido["op"] == "abrir":
        cab = json.loads(de_b64(pedido["pacote"]).decode("utf-8"))
        if list(cab) != ["v", "k", "it", "s", "n", "x", "c"]:
            raise SystemExit("chaves fora de ordem: %r" % list(cab))
        if cab["v"] != 1 or cab["k"] != FORMATO or len(de_b64(cab["s"])) != 16 or len(de_b64(cab["n"])) != 12:
            raise SystemExit("cabeçalho inesperado: %r" % cab)
        chave = derivar(codigo, de_b64(cab["s"]), cab["it"])
        claro = AESGCM(chave).decrypt(de_b64(cab["n"]), de_b64(cab["c"]), aad(cab))
        sys.stdout.write(json.dumps({"x": cab["x"], "it": cab["it"], "claro": claro.decode("utf-8")}))
    elif pedido["op"] == "selar":
        sal, nonce = os.urandom(16), os.urandom(12)
        cab = {"v": 1, "k": FORMATO, "it": pedido.get("it", 210000), "s": b64(sal), "n": b64(nonce),
               "x": pedido["x"]}
        chave = derivar(codigo, sal, cab["it"])
        cab["c"] = b64(AESGCM(chave).encrypt(nonce, pedido["claro"].encode("utf-8"), aad(cab)))
        print(b64(json.dumps(cab, separators=(",", ":")).encode("utf-8")))


main()
