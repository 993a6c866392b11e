#!/usr/bin/env python3
"""A stand-in MCP server over standard input/output with the four event
tools. Every tool call is appended as one JSON line to the log file given
as the first argument, so a test reads back what the server was sent.

Options after the log file: --sem-cancelar (no notificacoes_cancelar tool),
--falhar-assinar (that tool answers an error), --assinar-id-vazio (it answers
an empty id)."""
import json
import sys

LOG = sys.argv[1]
OPCOES = set(sys.argv[2:])

TIPOS = [
    {"id": "pedido.novo", "nome": "Pedido novo", "descricao": "Um pedido entrou", "severidade_padrao": "info"},
    {"id": "estoque.baixo", "nome": "Estoque baixo", "severidade_padrao": "critico"},
]


def ferramentas():
    nomes = ["notificacoes_assinar", "notificacoes_cancelar", "eventos_listar", "eventos_tipos"]
    if "--sem-cancelar" in OPCOES:
        nomes.remove("notificacoes_cancelar")
    return [{"name": n, "description": n, "inputSchema": {"type": "object"}} for n in nomes]


def texto(valor, erro=False):
    return {"content": [{"type": "text", "text": valor}], "isError": erro}


def chamar(nome, argumentos):
    with open(LOG, "a", encoding="utf-8") as log:
        log.write(json.dumps({"ferramenta": nome, "argumentos": argumentos}) + "\n")
    if nome == "eventos_tipos":
        return texto(json.dumps(TIPOS))
    if nome == "eventos_listar":
        return texto("[]")
    if nome == "notificacoes_assinar":
        if "--falhar-assinar" in OPCOES:
            return texto("recusado", True)
        if "--assinar-id-vazio" in OPCOES:
            return texto(json.dumps({"id": ""}))
        return texto(json.dumps({"id": "remoto-" + argumentos.get("url", "").rsplit("/", 1)[-1]}))
    if nome == "notificacoes_cancelar":
        return texto(json.dumps({"ok": True}))
    return texto("ferramenta desconhecida", True)


for linha in sys.stdin:
    pedido = json.loads(linha)
    if "id" not in pedido:
        continue
    metodo = pedido.get("method")
    params = pedido.get("params") or {}
    if metodo == "initialize":
        resultado = {"protocolVersion": "2025-06-18", "capabilities": {"tools": {}},
                     "serverInfo": {"name": "eventos-falso", "version": "1"}}
    elif metodo == "tools/list":
        resultado = {"tools": ferramentas()}
    elif metodo == "tools/call":
        resultado = chamar(params.get("name"), params.get("arguments") or {})
    else:
        print(json.dumps({"jsonrpc": "2.0", "id": pedido["id"], "error": {"code": -32601, "message": metodo}}),
              flush=True)
        continue
    print(json.dumps({"jsonrpc": "2.0", "id": pedido["id"], "result": resultado}), flush=True)
