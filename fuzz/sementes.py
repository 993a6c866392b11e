#!/usr/bin/env python3
"""Writes the small seed corpus of each fuzz target into fuzz/corpus/<target>/.

Run again after changing a seed here; the finds `make fuzz` merges in are
kept beside these, under their content hashes."""
import io
import json
import os
import struct
import zipfile
import zlib

RAIZ = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def semente(alvo, nome, dados):
    pasta = os.path.join(RAIZ, alvo)
    os.makedirs(pasta, exist_ok=True)
    if isinstance(dados, str):
        dados = dados.encode()
    with open(os.path.join(pasta, nome), "wb") as f:
        f.write(dados)


def sse(eventos, com_nome=False):
    linhas = []
    for e in eventos:
        if com_nome:
            linhas.append("event: " + e.get("type", "message"))
        linhas.append("data: " + (e if isinstance(e, str) else json.dumps(e)))
        linhas.append("")
    return "\r\n".join(linhas) + "\r\n"


def provedores():
    openai = sse([
        {"choices": [{"index": 0, "delta": {"role": "assistant", "content": "Olá"}}]},
        {"choices": [{"index": 0, "delta": {"reasoning_content": "pensando"}}]},
        {"choices": [{"index": 0, "delta": {"tool_calls": [
            {"index": 0, "id": "c1", "type": "function",
             "function": {"name": "ler_arquivo", "arguments": "{\"cam"}}]}}]},
        {"choices": [{"index": 0, "delta": {"tool_calls": [
            {"index": 0, "function": {"arguments": "inho\": \"a.txt\"}"}}]}}]},
        {"choices": [{"index": 0, "delta": {}, "finish_reason": "tool_calls"}],
         "usage": {"prompt_tokens": 10, "completion_tokens": 5}},
        "[DONE]",
    ])
    anthropic = sse([
        {"type": "message_start", "message": {"usage": {"input_tokens": 3}}},
        {"type": "content_block_start", "index": 0, "content_block": {"type": "thinking", "thinking": ""}},
        {"type": "content_block_delta", "index": 0, "delta": {"type": "thinking_delta", "thinking": "hm"}},
        {"type": "content_block_delta", "index": 0, "delta": {"type": "signature_delta", "signature": "c2ln"}},
        {"type": "content_block_start", "index": 1, "content_block": {"type": "text", "text": ""}},
        {"type": "content_block_delta", "index": 1, "delta": {"type": "text_delta", "text": "Oi"}},
        {"type": "content_block_start", "index": 2,
         "content_block": {"type": "tool_use", "id": "t1", "name": "buscar", "input": {}}},
        {"type": "content_block_delta", "index": 2, "delta": {"type": "input_json_delta", "partial_json": "{\"q\":"}},
        {"type": "content_block_delta", "index": 2, "delta": {"type": "input_json_delta", "partial_json": "\"x\"}"}},
        {"type": "content_block_stop", "index": 2},
        {"type": "message_delta", "delta": {"stop_reason": "tool_use"}, "usage": {"output_tokens": 9}},
        {"type": "message_stop"},
    ], com_nome=True)
    gemini = sse([
        {"candidates": [{"content": {"parts": [{"text": "pensei", "thought": True}], "role": "model"}}]},
        {"candidates": [{"content": {"parts": [{"text": "Olá"}], "role": "model"}}]},
        {"candidates": [{"content": {"parts": [{"functionCall": {"name": "buscar", "args": {"q": "x"}}}]},
                         "finishReason": "STOP"}],
         "usageMetadata": {"promptTokenCount": 4, "candidatesTokenCount": 2}},
    ])
    erro = sse([{"error": {"message": "limite", "type": "rate_limit"}}])
    # First byte: the provider; second: where the body is cut into chunks.
    for i, (nome, corpo) in enumerate([("openai", openai), ("anthropic", anthropic), ("gemini", gemini)]):
        semente("eventos_dos_provedores", nome, bytes([i, 7]) + corpo.encode())
        semente("linhas_sse", nome, bytes([5]) + corpo.encode())
    semente("eventos_dos_provedores", "erro", bytes([0, 63]) + erro.encode())
    semente("linhas_sse", "quebras", b"\x03a\rb\r\nc\n\r\n\xff\xfe\x00d")


def codec():
    def tamanho(n):
        if n < 254:
            return bytes([n])
        if n <= 0xFFFF:
            return bytes([254]) + struct.pack("<H", n)
        return bytes([255]) + struct.pack("<I", n)

    def texto(s):
        b = s.encode()
        return b"\x07" + tamanho(len(b)) + b

    mapa = b"\x0d" + tamanho(3) + texto("a") + b"\x04" + struct.pack("<q", -5) + texto("b") + \
        b"\x06" + struct.pack("<d", 1.5) + texto("c") + b"\x0c" + tamanho(3) + b"\x00\x01\x02"
    semente("codec_de_metodos", "chamada", texto("abrirConversa") + mapa)
    semente("codec_de_metodos", "sucesso", b"\x00" + b"\x08" + tamanho(300) + bytes(300))
    semente("codec_de_metodos", "erro", b"\x01" + texto("falhou") + texto("não achei") + b"\x00")


def markdown():
    semente("markdown", "resposta", b"\x10" + """# Título

Um parágrafo com **negrito**, *itálico*, ~~riscado~~, `código` e https://exemplo.com/a?b=1.

- item um
- [x] tarefa feita
  1. dentro

> citação
> com \\(x^2\\) e \\[\\int_0^1 f\\]

```python
print("olá")
```

| a | b |
|:--|--:|
| 1 | 2 |

![imagem](https://exemplo.com/i.png "título") e [link](https://exemplo.com)

~~~
cerca de til
~~~
""".encode())


def quadro(corpo, cabecalhos=""):
    b = json.dumps(corpo).encode() if not isinstance(corpo, bytes) else corpo
    return ("Content-Length: %d\r\n%s\r\n" % (len(b), cabecalhos)).encode() + b


def lsp():
    resposta = quadro({"jsonrpc": "2.0", "id": 1, "result": {"capabilities": {"hoverProvider": True}}},
                      "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n")
    diagnosticos = quadro({"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {
        "uri": "file:///tmp/a.c", "diagnostics": [{"range": {"start": {"line": 0, "character": 1},
                                                           "end": {"line": 0, "character": 4}},
                                                 "severity": 1, "message": "erro"}]}})
    erro = quadro({"jsonrpc": "2.0", "id": 2, "error": {"code": -32601, "message": "não"}})
    pedido = quadro({"jsonrpc": "2.0", "id": 9, "method": "workspace/configuration", "params": {}})
    semente("mensagens_lsp", "conversa", b"\x05" + resposta + diagnosticos + pedido + erro)


def pacote(partes):
    saida = io.BytesIO()
    with zipfile.ZipFile(saida, "w", zipfile.ZIP_DEFLATED) as z:
        for nome, conteudo in partes.items():
            info = zipfile.ZipInfo(nome, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, conteudo)
    return saida.getvalue()


TIPOS = '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>'


def office():
    docx = pacote({"[Content_Types].xml": TIPOS, "word/document.xml":
                   '<w:document><w:body><w:p><w:r><w:t>Olá &amp; &#233;</w:t><w:tab/><w:t>b</w:t><w:br/>'
                   '</w:r></w:p><w:p><w:r><w:t xml:space="preserve"> dois </w:t></w:r></w:p></w:body></w:document>'})
    pptx = pacote({"[Content_Types].xml": TIPOS,
                   "ppt/slides/slide2.xml": '<p:sld><a:p><a:r><a:t>segundo</a:t></a:r></a:p></p:sld>',
                   "ppt/slides/slide1.xml": '<p:sld><a:p><a:r><a:t>primeiro &lt;x&gt;</a:t></a:r></a:p></p:sld>'})
    xlsx = pacote({"[Content_Types].xml": TIPOS,
                   "xl/workbook.xml": '<workbook><sheets><sheet name="Contas" sheetId="1"/></sheets></workbook>',
                   "xl/sharedStrings.xml": '<sst><si><t>nome</t></si><si><r><t>va</t></r><r><t>lor</t></r></si></sst>',
                   "xl/worksheets/sheet1.xml":
                       '<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'
                       '</row><row r="2"><c r="A2" t="inlineStr"><is><t>x</t></is></c><c r="B2"><v>3.5</v></c>'
                       '</row></sheetData></worksheet>'})
    semente("documentos_office", "docx", b"\x00" + docx)
    semente("documentos_office", "pptx", b"\x01" + pptx)
    semente("documentos_office", "xlsx", b"\x02" + xlsx)
    semente("documentos_office", "texto", b"\x04" + "linha\r\n\n\n  outra  \n\xe9".encode("latin-1"))
    notebook = {"nbformat": 4, "nbformat_minor": 5, "metadata": {"kernelspec": {"name": "python3"}}, "cells": [
        {"cell_type": "markdown", "metadata": {}, "source": ["# Título\n", "texto"]},
        {"cell_type": "code", "execution_count": 1, "metadata": {}, "source": "print(1)",
         "outputs": [{"output_type": "stream", "name": "stdout", "text": ["1\n"]},
                     {"output_type": "execute_result", "data": {"text/plain": ["2"]}, "metadata": {},
                      "execution_count": 1},
                     {"output_type": "error", "ename": "E", "evalue": "v", "traceback": ["t"]}]}]}
    semente("notebook_jupyter", "notebook", json.dumps(notebook, indent=1))


def pdf_de(objetos):
    """A PDF file of the numbered objects given as bytes, with its cross-reference table."""
    saida = b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
    deslocamentos = []
    for i, corpo in enumerate(objetos, 1):
        deslocamentos.append(len(saida))
        saida += b"%d 0 obj\n" % i + corpo + b"\nendobj\n"
    xref = len(saida)
    saida += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objetos) + 1)
    for d in deslocamentos:
        saida += b"%010d 00000 n \n" % d
    saida += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objetos) + 1, xref)
    return saida


def fluxo(dicionario, dados, comprimir=True):
    if comprimir:
        dados = zlib.compress(dados)
        dicionario += b" /Filter /FlateDecode"
    return b"<< " + dicionario + b" /Length %d >>\nstream\n" % len(dados) + dados + b"\nendstream"


def pdf():
    paginas = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>"]
    simples = pdf_de(paginas + [
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        fluxo(b"", b"BT /F1 12 Tf 72 720 Td (Ol\\341 \\(mundo\\)) Tj 0 -14 Td [(se) -250 (gunda)] TJ T* "
                   b"(linha) ' ET")])
    cmap = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <0000> <FFFF> "
            b"endcodespacerange 2 beginbfchar <0001> <0050> <0002> <00E9> endbfchar 1 beginbfrange <0003> <0005> "
            b"<0061> endbfrange endcmap CMapName currentdict /CMap defineresource pop end end")
    mapeado = pdf_de(paginas + [
        b"<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Fonte /Encoding /Identity-H /ToUnicode 6 0 R >>",
        fluxo(b"", b"BT /F1 10 Tf <000100020003> Tj [<0004> 120 <0005>] TJ ET"),
        fluxo(b"", cmap)])
    # Objects packed in a compressed object stream, the content stream raw.
    dentro = b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"
    cabeca = b"6 0 "
    empacotado = pdf_de(paginas[:2] + [
        b"<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 6 0 R >> >> /Contents 5 0 R >>",
        fluxo(b"/Type /ObjStm /N 1 /First %d" % len(cabeca), cabeca + dentro),
        fluxo(b"", b"BT /F1 9 Tf (dentro do pacote) Tj ET", comprimir=False)])
    semente("documentos_office", "pdf", b"\x05" + simples)
    semente("documentos_office", "pdf-mapa", b"\x05" + mapeado)
    semente("documentos_office", "pdf-pacote", b"\x05" + empacotado)
    semente("documentos_office", "pdf-anexo", b"\x06" + simples)
    for nome, dados in [("simples", simples), ("mapa", mapeado), ("pacote", empacotado)]:
        semente("pdf_texto", nome, dados)
    pdf_hostil()


def zeros_deflate(copias):
    """Raw deflate of fixed codes: a zero, then `copias` copies of 258 bytes at distance 1."""
    saida = bytearray()
    acumulado = bits = 0

    def por(valor, n):
        nonlocal acumulado, bits
        acumulado |= valor << bits
        bits += n
        while bits >= 8:
            saida.append(acumulado & 0xFF)
            acumulado >>= 8
            bits -= 8

    def codigo(c, n):
        for i in range(n - 1, -1, -1):
            por((c >> i) & 1, 1)

    por(1, 1)
    por(1, 2)
    codigo(0x30, 8)
    for _ in range(copias):
        codigo(0xC5, 8)
        codigo(0, 5)
    codigo(0, 7)
    if bits:
        por(0, 8 - bits)
    return bytes(saida)


def pdf_hostil():
    """Shapes that once cost the reader the square of their size, or a memory they never held."""
    conteudo = b"BT /F1 12 Tf 72 712 Td (Texto lido) Tj ET"
    cabecalhos = b"%PDF-1.4\n"
    i = 1
    while len(cabecalhos) < 170000:
        cabecalhos += b"%d 0 obj\n<< /A 1 >>\n" % i
        i += 1
    semente("pdf_texto", "cabecalhos-sem-fim", cabecalhos)
    semente("pdf_texto", "length-mente",
            pdf_de([b"<< /Length 999999999999 >>\nstream\n" + conteudo + b"\nendstream",
                    b"<< /Length -7 >>\nstream\n" + conteudo + b"\nendstream"]) +
            b"3 0 obj\n<< /Length 5 >>\nstream\n" + conteudo * 200)
    semente("pdf_texto", "bomba", pdf_de([fluxo(b"/Filter /FlateDecode", zeros_deflate(25000), comprimir=False)]))
    semente("pdf_texto", "ninhos", pdf_de([b"<< /A " * 3000 + b">>" * 3000, fluxo(b"", conteudo, comprimir=False)]))
    semente("pdf_texto", "fluxos-sem-fim",
            b"%PDF-1.4\n" + b"7 0 obj << >> stream\n" * 2000 + conteudo + b"\nendstream\n")
    cabeca = b"".join(b"%d 0 a b " % (10 + i) for i in range(2000))
    objstm = cabeca + b"<< /Type /Font /Differences /X 1 0 R >> " * 500
    semente("pdf_texto", "objstm-sobreposto", pdf_de([
        fluxo(b"/Type /ObjStm /N 2000 /First %d" % len(cabeca), objstm),
        b"<< /Resources << /Font << " + b"".join(b"/F%d %d 0 R " % (i, 10 + 4 * i) for i in range(500)) + b">> >> >>",
        fluxo(b"", conteudo, comprimir=False)]))
    faixas = b"1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfrange " + \
        b"<0000> <FFFF> <0041>\n" * 5000 + b"endbfrange"
    semente("pdf_texto", "mapa-faixas", pdf_de([
        b"<< /Type /Font /Subtype /Type0 /ToUnicode 2 0 R >>", fluxo(b"", faixas),
        b"<< /Resources << /Font << /F1 1 0 R >> >> >>", fluxo(b"", b"BT /F1 12 Tf <0041> Tj ET")]))


def gguf():
    def texto(s):
        b = s.encode()
        return struct.pack("<Q", len(b)) + b

    def par(chave, tipo, valor):
        return texto(chave) + struct.pack("<I", tipo) + valor

    def cabeca(pares, versao=3):
        return b"GGUF" + struct.pack("<IQQ", versao, 291, len(pares)) + b"".join(pares)

    llama = [par("general.architecture", 8, texto("llama")),
             par("llama.block_count", 4, struct.pack("<I", 32)),
             par("llama.context_length", 10, struct.pack("<Q", 8192)),
             par("llama.embedding_length", 4, struct.pack("<I", 4096)),
             par("llama.attention.head_count", 4, struct.pack("<I", 32)),
             par("llama.attention.head_count_kv", 4, struct.pack("<I", 8)),
             par("general.size", 6, struct.pack("<f", 1.5)),
             par("tokenizer.ggml.tokens", 9, struct.pack("<IQ", 8, 2) + texto("<s>") + texto("</s>"))]
    semente("cabecalho_gguf", "llama", cabeca(llama))
    # Per-layer head counts as an array, arrays of arrays, and counts that lie.
    semente("cabecalho_gguf", "camadas", cabeca([
        par("general.architecture", 8, texto("gemma3")),
        par("gemma3.attention.head_count_kv", 9, struct.pack("<IQ", 5, 3) + struct.pack("<iii", 4, 4, 8)),
        par("aninhado", 9, struct.pack("<IQ", 9, 1) + struct.pack("<IQ", 7, 2) + b"\x01\x00")]))
    semente("cabecalho_gguf", "mentiroso", cabeca([par("x", 8, struct.pack("<Q", 1 << 62))]))
    semente("cabecalho_gguf", "antigo", cabeca(llama, versao=1))
    semente("cabecalho_gguf", "cortado", cabeca(llama)[:60])


def ponte():
    import base64
    linhas = [{"tipo": "ola", "versao": 1, "pc": "Mesa", "n": "bm9uY2U="},
              {"tipo": "pedido", "id": 7, "corpo": {"model": "local", "messages": [{"role": "user", "content": "Olá"}]}},
              {"tipo": "erro", "status": 409, "mensagem": "pc_offline"}]
    semente("linhas_da_ponte", "conversa", "\n".join(json.dumps(l, ensure_ascii=False) for l in linhas) + "\n")
    convite = {"pc": "Mesa", "n": "Ana", "k": base64.b64encode(bytes(range(32))).decode(),
               "s": base64.b64encode(bytes(range(16))).decode(), "e": ["192.168.0.2:7788", "[fd00::1]:7788"],
               "x": 4102444800000}
    qr = "zereziponte:1:" + base64.b64encode(json.dumps(convite).encode()).decode()
    semente("linhas_da_ponte", "convite", qr + "\n  " + qr[:-8] + "\n")
    semente("linhas_da_ponte", "enderecos", "10.0.0.7\nfe80::1%eth0\n::ffff:192.168.1.4\n[::1]\n{\"a\":\"\xff\"}\n")


def pasta():
    semente("pedidos_da_pasta", "relativo", "src/./a/../b.txt")
    semente("pedidos_da_pasta", "absoluto", "/home/ana/projeto/../../etc/passwd")
    semente("pedidos_da_pasta", "numero", "+400")
    semente("pedidos_da_pasta", "pareamento", json.dumps({"codigo": "123456"}))


# The one document the manifest target's test key signed (fuzz/manifesto_de_atualizacao.cpp).
MANIFESTO_ASSINADO = (
    '{"version_code":4100,"version_name":"4.1.0","url":"https://ia.zerezi.ai/dl/a/linux/'
    'ChatZereziIA-4.1.0-x86_64.tar.gz","sha256":"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08",'
    '"tamanho":48213004,"notas":"Correções","detalhes":[{"titulo":"Novidades","itens":["Busca mais '
    'rápida"," "]}],"instalador":{"url":"https://ia.zerezi.ai/dl/a/linux/chatzereziia_4.1.0_amd64.deb",'
    '"sha256":"00","tamanho":40100200},"obrigatoria":false}\n')


def atualizacao():
    semente("manifesto_de_atualizacao", "assinado", MANIFESTO_ASSINADO)
    semente("manifesto_de_atualizacao", "limites", json.dumps({
        "version_code": 1e300, "version_name": 7, "url": "https://h/x.TAR.GZ", "sha256": None,
        "tamanho": 18446744073709551615, "notes": ["a"], "details": [{"title": "t", "itens": [1, None, {"a": 1}]}],
        "obrigatoria": "sim", "variantes": {"deb": 1}}))
    semente("manifesto_de_atualizacao", "historico", json.dumps({
        "plataforma": "linux", "pagina": 2, "por_pagina": -1, "total": 3.9, "versoes": [
            {"version_name": "4.0.0", "version_code": 4000, "quando": 1735689600, "notas": " a ",
             "detalhes": [{"titulo": "Correções", "itens": ["x"]}]}, 5, {}]}))
    semente("manifesto_de_atualizacao", "assinatura-na-linha", "c2ln\n" + MANIFESTO_ASSINADO)


def plugins():
    manifesto = {"schema": "zerezi.plugin.v1", "id": "revisor", "nome": "Revisor", "versao": "1.2.0",
                 "origem": "externo", "autor": "Ana", "site": "https://exemplo.com", "descricao": "Revisa",
                 "versao_minima_zerezi": "4.0", "plataformas": ["linux", "linux", "macos"],
                 "permissoes": ["rede", "desconhecida"],
                 "componentes": [{"tipo": "habilidade", "id": "revisar"}, {"tipo": "mcp", "id": "github"},
                                 {"tipo": "agente", "id": "ninguem"}, {"tipo": "Hook", "id": "x"}],
                 "mcp_servidores": [{"slug": "GitHub", "nome": "GitHub", "url": "https://api.exemplo.com/mcp?token=1"},
                                    {"slug": "", "url": "http://x"}],
                 "habilitado": True}
    semente("manifestos_de_plugin", "manifesto", json.dumps(manifesto, ensure_ascii=False))
    semente("manifestos_de_plugin", "catalogo", json.dumps({"schema": "zerezi.plugin-catalog.v1", "plugins": [
        dict(manifesto, origem="local"), 3, dict(manifesto, id="outro", componentes={})]}))
    semente("manifestos_de_plugin", "loja", json.dumps({"plugins": [
        {"manifesto": manifesto}, {"manifesto": dict(manifesto, autor=" ")}, {"manifesto": manifesto},
        {"manifesto": dict(manifesto, schema="outro")}, {"sem": 1}, []]}))
    semente("manifestos_de_plugin", "tipo-errado", json.dumps([{"manifesto": dict(manifesto, permissoes="rede")}]))


def hooks():
    semente("hooks_zerezi", "arquivo", json.dumps({"schema": "zerezi.hooks.v1", "hooks": [
        {"id": " aviso ", "eventos": ["tarefaConcluida", "tarefaFalhou", "tarefaConcluida", 7], "acao": "notificacao",
         "configuracao": {"titulo": "Pronto", "n": 3, "lista": [1]}, "habilitado": True},
        {"id": "testes", "eventos": ["depoisFerramenta"], "acao": "shell", "configuracao": {"comando": "make test"},
         "permissoes": ["terminal", "terminal"], "conversa_id": "c1", "projeto_id": {"x": 1}},
        {"id": "web", "eventos": ["checkpoint"], "acao": "http",
         "configuracao": {"url": "https://u:s@h/x?k=1#f"}, "habilitado": "sim"},
        {"id": "ruim", "eventos": "checkpoint", "acao": "http"}, 5]}))
    semente("hooks_zerezi", "sem-evento", json.dumps({"id": "x", "eventos": ["nenhum"], "acao": "agente"}))
    semente("hooks_zerezi", "enderecos", "https://ana:segredo@hooks.exemplo.com:8443/a%20b?token=abc&x&=1#frag\n"
            "http://[::1]/x?\n")


def instrucoes():
    semente("instrucoes_do_projeto", "agents", """# Regras do projeto

- Rode `make test` antes de cada commit.
- api_key = "sk-abcdefghijklmnopqrstuvwx"
- Authorization: Bearer abcdefghijklmnopqrst
- banco: postgres://ana:segredo@db/app

```yaml
client_secret: |
  linha um
  linha dois
```

-----BEGIN RSA PRIVATE KEY-----
MIIBOgIBAAJBAK
-----END RSA PRIVATE KEY-----
""")
    semente("instrucoes_do_projeto", "sem-fim", "password = 'sem fim\n-----BEGIN CERTIFICATE-----\nAAAA" +
            "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOjF9.abcdefghijk ghp_" + "a" * 30)
    semente("instrucoes_do_projeto", "bytes", b"\xef\xbb\xbf  # T\xc3\xadtulo \xff\xfe\x00 token:\t\"a\\\"b\"\r\n\n")


def mensagens():
    semente("eventos_das_mensagens", "msg", json.dumps({
        "t": "msg", "conta": "whatsapp:5511", "conversa": "5511999", "id": "wamid.HBg", "ts": 1735689600.9,
        "minha": False, "nome": "Ana", "origem": "webhook", "tipo": "image", "texto": "Olá 👋", "status": "entregue",
        "responde_a": "wamid.A", "autor_tipo": "visitante", "pela_ia": True,
        "midia": {"id": "m1", "mime": "image/jpeg", "nome": "f.jpg", "miniatura": "data:", "tamanho": 2048, "voz": 1},
        "por": {"id": 7, "nome": None}}, ensure_ascii=False))
    semente("eventos_das_mensagens", "nota", json.dumps({"t": "nota", "conta": "site:cw.2.3", "conversa": "12",
                                                         "id": "n1", "ts": "10", "texto": "interna"}))
    semente("eventos_das_mensagens", "resposta", json.dumps({"ok": True, "mensagem": {
        "conta": "telegram:1", "conversa": "9", "id": "-1", "ts": -9.9e18, "minha": True, "status": None}}))
    semente("eventos_das_mensagens", "perfil", json.dumps({
        "t": "perfil", "conta": "site:cw.2.3", "conversa": "12", "id": "perfil.cw.2.3.12.5",
        "perfil_visitante": {"nome": "Ana", "email": "ana@exemplo.com", "telefone": "+55 11 99999-0000",
                             "id_cliente": "42", "cadastro_url": "https://loja.exemplo.com/clientes/42",
                             "kind": "site_login", "asof": 1735689600, "source_ref": "ab" * 32}}))
    semente("eventos_das_mensagens", "perfil-anonimo", json.dumps({
        "t": "perfil", "conta": "site:cw.2.7", "conversa": "2147483647", "id": "perfil.cw.2.7.2147483647.1",
        "perfil_visitante": {"nome": "", "email": "", "telefone": "", "id_cliente": "", "cadastro_url": "",
                             "kind": "unverified", "asof": 1, "source_ref": "0" * 64}}))


def api_local():
    # First byte: the route (chat, completions, embeddings); then the body, whose first line is also a Host.
    semente("pedidos_da_api_local", "chat", b"\x00" + json.dumps({
        "model": "qwen-7b", "stream": True, "messages": [{"role": "user", "content": "Olá"}],
        "temperature": 0.2}, ensure_ascii=False).encode())
    semente("pedidos_da_api_local", "embeddings", b"\x02" + json.dumps({"model": "nomic", "input": ["a", "b"]}).encode())
    semente("pedidos_da_api_local", "trocado", b"\x01" + json.dumps({"model": "nomic", "prompt": "x"}).encode())
    semente("pedidos_da_api_local", "hosts", b"\x00127.0.0.1:8080\n[::1]:8080\nLOCALHOST\n")
    semente("pedidos_da_api_local", "ruins", b"\x00{\"model\":\"\\udc00\",\"x\":\"\xc3\"}")


def guarda():
    semente("cabecas_da_guarda", "pedido", "POST /v1/chat/completions HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n"
            "Authorization: Bearer chave\r\nOrigin: http://localhost:8080\r\nContent-Length: 2\r\n\r\n")
    semente("cabecas_da_guarda", "repetidos", "GET / HTTP/1.1\r\nHost: a\r\nhost: b\r\nAUTHORIZATION:  Bearer x \r\n"
            "Authorization:\tBearer y\r\n\r\n")
    semente("cabecas_da_guarda", "estranho", b"GET / HTTP/1.0\r\nHost: [::1\r\nOrigin: http://u@127.0.0.1\r\n"
            b" continua\r\nX:\x00\r\n\r\n")


def main():
    atualizacao()
    plugins()
    hooks()
    instrucoes()
    mensagens()
    api_local()
    guarda()
    pasta()
    gguf()
    ponte()
    office()
    pdf()
    lsp()
    provedores()
    codec()
    markdown()


if __name__ == "__main__":
    main()
