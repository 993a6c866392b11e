#!/usr/bin/env python3
"""An MCP server on standard input/output with the behaviours real servers
rarely show, chosen by flags:

  --registro FILE     every message received, one JSON per line
  --banner            a line that is not JSON before anything else
  --recusar-versao    refuses initialize on any version but 2024-11-05
  --paginas N         tools/list in N pages of one tool (cursor "p<i>")
  --cursor-sem-fim    every tools/list page names another cursor
  --pedir-ao-cliente  after initialized: a "ping" and a "sampling/createMessage" request

Tools: "eco" (the text given), "grande" (a text of `bytes` characters
spread so the line is that long), "dormir" (never answers), "morrer" (says goodbye
on standard error and exits with code 3), "mudar" (changes the tool list and says so; `mesma` keeps it).
"""
import json
import sys

args = sys.argv[1:]


def opcao(nome, padrao=None):
    if nome in args:
        i = args.index(nome)
        if i + 1 < len(args) and not args[i + 1].startswith("--"):
            return args[i + 1]
        return True
    return padrao


registro = opcao("--registro")
paginas = int(opcao("--paginas", "1"))
ordem = ["eco", "grande", "dormir", "morrer", "mudar"]
descricoes = {"eco": "Devolve o texto.", "grande": "Uma resposta longa.", "dormir": "Nunca responde.",
              "morrer": "Encerra o servidor.", "mudar": "Muda a lista."}


def escrever(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def anotar(obj):
    if registro:
        with open(registro, "a") as f:
            f.write(json.dumps(obj) + "\n")


def ferramenta(nome):
    f = {"name": nome, "description": descricoes[nome]}
    if nome != "morrer":
        f["inputSchema"] = {"type": "object", "properties": {}}
    if nome == "morrer":
        f["annotations"] = {"destructiveHint": True}
    return f


def responder(pedido):
    metodo = pedido.get("method")
    ident = pedido.get("id")
    params = pedido.get("params") or {}
    if metodo == "initialize":
        versao = params.get("protocolVersion")
        if opcao("--recusar-versao") and versao != "2024-11-05":
            escrever({"jsonrpc": "2.0", "id": ident,
                      "error": {"code": -32602, "message": "Unsupported protocol version: " + str(versao)}})
            return
        escrever({"jsonrpc": "2.0", "id": ident,
                  "result": {"protocolVersion": versao, "capabilities": {"tools": {"listChanged": True}},
                             "serverInfo": {"name": "substituto", "version": "1"}}})
    elif metodo == "notifications/initialized":
        if opcao("--pedir-ao-cliente"):
            escrever({"jsonrpc": "2.0", "id": "p1", "method": "ping"})
            escrever({"jsonrpc": "2.0", "id": 77, "method": "sampling/createMessage", "params": {}})
    elif metodo == "tools/list":
        cursor = params.get("cursor")
        if opcao("--cursor-sem-fim"):
            n = int(cursor[1:]) if cursor else 0
            escrever({"jsonrpc": "2.0", "id": ident,
                      "result": {"tools": [ferramenta("eco")], "nextCursor": "p%d" % (n + 1)}})
            return
        if paginas > 1:
            n = int(cursor[1:]) if cursor else 0
            resultado = {"tools": [ferramenta(ordem[n % len(ordem)])]}
            if n + 1 < paginas:
                resultado["nextCursor"] = "p%d" % (n + 1)
            escrever({"jsonrpc": "2.0", "id": ident, "result": resultado})
            return
        escrever({"jsonrpc": "2.0", "id": ident, "result": {"tools": [ferramenta(n) for n in ordem]}})
    elif metodo == "tools/call":
        nome = params.get("name")
        argumentos = params.get("arguments") or {}
        if nome == "eco":
            escrever({"jsonrpc": "2.0", "id": ident,
                      "result": {"content": [{"type": "text", "text": argumentos.get("texto", "")}]}})
        elif nome == "grande":
            # The line is exactly `bytes` long: the frame around the text is subtracted.
            alvo = int(argumentos.get("bytes", 10))
            vazio = json.dumps({"jsonrpc": "2.0", "id": ident, "result": {"content": [{"type": "text", "text": ""}]}})
            sys.stdout.write(vazio.replace('"text": ""', '"text": "' + "a" * (alvo - len(vazio)) + '"') + "\n")
            sys.stdout.flush()
        elif nome == "dormir":
            pass
        elif nome == "morrer":
            sys.stderr.write("substituto: adeus\n")
            sys.stderr.flush()
            sys.exit(3)
        elif nome == "mudar":
            if not argumentos.get("mesma"):
                ordem.reverse()
            escrever({"jsonrpc": "2.0", "method": "notifications/tools/list_changed"})
            escrever({"jsonrpc": "2.0", "id": ident, "result": {"content": [{"type": "text", "text": "ok"}]}})
        else:
            escrever({"jsonrpc": "2.0", "id": ident, "error": {"code": -32602, "message": "Ferramenta desconhecida"}})
    elif ident is not None:
        escrever({"jsonrpc": "2.0", "id": ident, "error": {"code": -32601, "message": "Method not found"}})


if opcao("--banner"):
    sys.stdout.write("servidor substituto pronto\n")
    sys.stdout.flush()

for linha in sys.stdin:
    linha = linha.strip()
    if not linha:
        continue
    mensagem = json.loads(linha)
    anotar(mensagem)
    if "method" in mensagem:
        responder(mensagem)
