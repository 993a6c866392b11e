#!/usr/bin/env python3
"""A stand-in MCP server on standard input/output that lists many tools in
pages, for the benchmark of listing and offering them.

Run: servidor_paginado.py [tools] [per page]
"""
import json
import sys

TOTAL = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
POR_PAGINA = int(sys.argv[2]) if len(sys.argv) > 2 else 100


def ferramenta(i):
    # About the size of a real tool: a sentence of description and a small schema.
    return {
        "name": f"ferramenta_{i:04d}",
        "description": f"Consulta o registro {i} do sistema de exemplo e devolve os campos pedidos em texto.",
        "inputSchema": {
            "type": "object",
            "properties": {
                "id": {"type": "string", "description": "Identificador do registro."},
                "campos": {"type": "array", "items": {"type": "string"}, "description": "Campos a devolver."},
            },
            "required": ["id"],
        },
        "annotations": {"readOnlyHint": True},
    }


def responder(pedido):
    metodo = pedido.get("method")
    params = pedido.get("params") or {}
    if metodo == "initialize":
        return {
            "protocolVersion": params.get("protocolVersion", "2025-06-18"),
            "capabilities": {"tools": {"listChanged": False}},
            "serverInfo": {"name": "paginado", "version": "1"},
        }
    if metodo == "tools/list":
        inicio = int(params.get("cursor") or 0)
        fim = min(inicio + POR_PAGINA, TOTAL)
        r = {"tools": [ferramenta(i) for i in range(inicio, fim)]}
        if fim < TOTAL:
            r["nextCursor"] = str(fim)
        return r
    if metodo == "tools/call":
        texto = json.dumps(params.get("arguments") or {}, ensure_ascii=False)
        return {"content": [{"type": "text", "text": texto}]}
    if metodo == "ping":
        return {}
    return None


def main():
    while True:
        linha = sys.stdin.readline()
        if not linha:
            return
        try:
            pedido = json.loads(linha)
        except ValueError:
            continue
        if not isinstance(pedido, dict) or pedido.get("id") is None:
            continue
        resultado = responder(pedido)
        if resultado is None:
            resposta = {"jsonrpc": "2.0", "id": pedido["id"],
                        "error": {"code": -32601, "message": f"Method not found: {pedido.get('method')}"}}
        else:
            resposta = {"jsonrpc": "2.0", "id": pedido["id"], "result": resultado}
        sys.stdout.write(json.dumps(resposta, ensure_ascii=False) + "\n")
        sys.stdout.flush()


main()
