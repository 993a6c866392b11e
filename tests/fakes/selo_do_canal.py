#!/usr/bin/env python3
"""The executor channel's seal and proofs, the queue-key envelopes and the
signed queue request, written apart from the C++ side with
python3-cryptography, so a test can check both ways that the wire form is
the one the other devices and the paired panel speak. The labels are read
from sync/rotulos_da_fila.hpp, the one place they are written.

  selo_do_canal.py selar SEGREDO JSON          -> {"nonce","ciphertext"}
  selo_do_canal.py abrir SEGREDO NONCE CIFRADO -> the opened JSON object
  selo_do_canal.py prova SEGREDO TEXTO         -> lower-case hex HMAC
  selo_do_canal.py digest TEXTO                -> lower-case hex SHA-256
  selo_do_canal.py par                         -> {"privada","publica"} (b64)
  selo_do_canal.py selar-chave ESCOPO PUBLICA SEGREDO -> the envelope map
  selo_do_canal.py abrir-chave ESCOPO ENVELOPE PRIVADA -> the secret
  selo_do_canal.py prova-do-pedido SEGREDO METODO FILA APARELHO INSTANTE CORPO
                                               -> the request's proof

ESCOPO is a JSON object with the envelope's metadata keys (no "protocol").
"""
import base64
import hashlib
import hmac
import json
import os
import re
import sys

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from cryptography.hazmat.primitives.serialization import Encoding, NoEncryption, PrivateFormat, PublicFormat


def ler_rotulos():
    raiz = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    with open(os.path.join(raiz, "sync", "rotulos_da_fila.hpp"), encoding="utf-8") as f:
        texto = f.read()
    return {m.group(1): m.group(2).encode() for m in re.finditer(r'(k\w+) = "([^"]*)"', texto)}


ROTULOS = ler_rotulos()
ROTULO_DO_CANAL = ROTULOS["kCanal"]
ROTULO_DA_PROVA = ROTULOS["kProva"]
ROTULO_DA_CHAVE = ROTULOS["kChaveDaFila"]
PREFIXO_DO_ITEM = ROTULOS["kItem"]
CAMPOS = ["account_id", "device_id", "conversation_id", "pairing_id", "expires_at_ms", "public_key_digest"]


def b64url(dados):
    return base64.urlsafe_b64encode(dados).rstrip(b"=").decode()


def de_b64url(texto):
    return base64.urlsafe_b64decode(texto + "=" * (-len(texto) % 4))


def chave_do_canal(segredo):
    return hashlib.sha256(ROTULO_DO_CANAL + segredo.encode()).digest()


def prova(segredo, texto):
    chave = hashlib.sha256(ROTULO_DA_PROVA + segredo.encode()).digest()
    return hmac.new(chave, texto.encode(), hashlib.sha256).hexdigest()


def autenticacao(escopo):
    lista = [ROTULO_DA_CHAVE.decode()] + [escopo[c] for c in CAMPOS]
    return json.dumps(lista, separators=(",", ":"), ensure_ascii=False).encode()


def chave_do_envelope(privada, publica, escopo):
    compartilhado = privada.exchange(publica)
    return HKDF(algorithm=hashes.SHA256(), length=32, salt=ROTULO_DA_CHAVE,
                info=autenticacao(escopo)).derive(compartilhado)


def cru(chave):
    if isinstance(chave, X25519PrivateKey):
        return chave.private_bytes(Encoding.Raw, PrivateFormat.Raw, NoEncryption())
    return chave.public_bytes(Encoding.Raw, PublicFormat.Raw)


def selar_chave(escopo, publica64, segredo):
    destino = X25519PublicKey.from_public_bytes(de_b64url(publica64))
    efemera = X25519PrivateKey.generate()
    chave = chave_do_envelope(efemera, destino, escopo)
    nonce = os.urandom(12)
    aberto = json.dumps({"domain": ROTULO_DA_CHAVE.decode(), "secret": segredo}).encode()
    selado = AESGCM(chave).encrypt(nonce, aberto, autenticacao(escopo))
    envelope = {"protocol": 1}
    envelope.update({c: escopo[c] for c in CAMPOS})
    envelope["envelope"] = b64url(cru(efemera.public_key()) + nonce + selado)
    return envelope


def abrir_chave(escopo, envelope, privada64):
    for c in CAMPOS:
        assert envelope[c] == escopo[c], c
    assert envelope["protocol"] == 1
    dados = de_b64url(envelope["envelope"])
    propria = X25519PrivateKey.from_private_bytes(de_b64url(privada64))
    chave = chave_do_envelope(propria, X25519PublicKey.from_public_bytes(dados[:32]), escopo)
    aberto = json.loads(AESGCM(chave).decrypt(dados[32:44], dados[44:], autenticacao(escopo)))
    assert aberto["domain"] == ROTULO_DA_CHAVE.decode()
    return aberto["secret"]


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
        print(prova(args[1], args[2]))
    elif acao == "digest":
        print(hashlib.sha256(args[1].encode("ascii")).hexdigest())
    elif acao == "par":
        privada = X25519PrivateKey.generate()
        print(json.dumps({"privada": b64url(cru(privada)), "publica": b64url(cru(privada.public_key()))}))
    elif acao == "selar-chave":
        print(json.dumps(selar_chave(json.loads(args[1]), args[2], args[3]), ensure_ascii=False))
    elif acao == "abrir-chave":
        print(abrir_chave(json.loads(args[1]), json.loads(args[2]), args[3]))
    elif acao == "prova-do-pedido":
        segredo, metodo, fila, aparelho, instante, corpo = args[1:7]
        resumo = hashlib.sha256(corpo.encode()).hexdigest()
        canonico = PREFIXO_DO_ITEM.decode() + "|".join([metodo, fila, aparelho, instante, resumo])
        print(prova(segredo, canonico))
    else:
        sys.exit("ação desconhecida: " + acao)


if __name__ == "__main__":
    main(sys.argv[1:])
