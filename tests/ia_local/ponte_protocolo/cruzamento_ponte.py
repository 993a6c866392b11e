#!/usr/bin/env python3
"""The device's half of the bridge's seals, written apart from the C++ code.

Reads one JSON job on stdin (ids, seeds, nonces and what the computer
sealed), opens the computer's seals, seals its own and prints the result.
Exit status 77 when the `cryptography` package is missing.
"""
import base64
import json
import os
import struct
import sys

try:
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
    from cryptography.hazmat.primitives.ciphers.aead import AESGCM
    from cryptography.hazmat.primitives.kdf.hkdf import HKDF
except ImportError:
    sys.exit(77)

PAREAMENTO = b"zp-par1"
RESPOSTA = b"zp-resp1"
APARELHO = b"zp-apar-1"
SAL_DO_APARELHO = b"zerezi-ponte-aparelho-v1"
AP_PARA_PC = b"zerezi-ponte-sessao-ap>pc"
PC_PARA_AP = b"zerezi-ponte-sessao-pc>ap"
SEPARADOR = b"|"


def b64(b):
    return base64.urlsafe_b64encode(b).rstrip(b"=").decode()


def de_b64(t):
    return base64.urlsafe_b64decode(t + "=" * (-len(t) % 4))


def hkdf(material, info, sal):
    return HKDF(algorithm=hashes.SHA256(), length=32, salt=sal, info=info).derive(material)


def publica(privada):
    return privada.public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw)


def compacto(obj):
    return json.dumps(obj, separators=(",", ":"), ensure_ascii=False).encode()


def nonce(direcao, contador):
    return struct.pack(">IQ", direcao, contador)


def main():
    job = json.load(sys.stdin)
    pc, ap = job["pc"].encode(), job["ap"].encode()
    privada_ap = X25519PrivateKey.from_private_bytes(de_b64(job["apPriv"]))
    privada_pc = X25519PrivateKey.from_private_bytes(de_b64(job["pcPriv"]))
    publica_pc = publica(privada_pc)
    compartilhado = privada_ap.exchange(X25519PublicKey.from_public_bytes(publica_pc))

    chave_pareamento = hkdf(compartilhado, PAREAMENTO + pc + SEPARADOR + ap, de_b64(job["segredo"]))
    segredo = hkdf(compartilhado, APARELHO + pc + SEPARADOR + ap, SAL_DO_APARELHO)
    sal = de_b64(job["nc"]) + de_b64(job["ns"])
    envio = AESGCM(hkdf(segredo, AP_PARA_PC, sal))
    recepcao = AESGCM(hkdf(segredo, PC_PARA_AP, sal))

    selado = de_b64(job["pareado"])
    pareado = AESGCM(chave_pareamento).decrypt(selado[:12], selado[12:], RESPOSTA + pc + SEPARADOR + ap)
    abertos = [json.loads(recepcao.decrypt(nonce(2, i + 1), de_b64(t), None))
               for i, t in enumerate(job["doPc"])]

    n = os.urandom(12)
    parear = n + AESGCM(chave_pareamento).encrypt(n, compacto(job["nomeDoAparelho"]), PAREAMENTO + pc + SEPARADOR + ap)
    do_aparelho = [b64(envio.encrypt(nonce(1, i + 1), compacto(o), None)) for i, o in enumerate(job["paraOPc"])]

    json.dump({
        "publicaAp": b64(publica(privada_ap)),
        "publicaPc": b64(publica_pc),
        "chavePareamento": b64(chave_pareamento),
        "segredo": b64(segredo),
        "pareado": json.loads(pareado),
        "abertos": abertos,
        "parear": b64(parear),
        "doAparelho": do_aparelho,
    }, sys.stdout, ensure_ascii=False)


main()
