#!/usr/bin/env bash
# The MCP servers, the protocol's conformance suite and a private npm
# registry the MCP tests run against, from npm into a prefix inside the
# checkout (never global): the tests find them under third_party/mcp and skip
# when they are absent.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
prefixo="$raiz/third_party/mcp"
command -v npm >/dev/null || { echo "npm missing: MCP server tests will skip"; exit 0; }
marca="$prefixo/.versoes"
# Pinned: the tests read these versions' tools and answers.
pacotes="@modelcontextprotocol/server-everything@2026.8.31 @modelcontextprotocol/server-filesystem@2026.8.31 @modelcontextprotocol/conformance@0.1.10 verdaccio@6.2.1"
# The suite's tools_call server connects its one SDK server again for every
# request, which SDK releases after 1.25 refuse from the second request on.
sobreposicao='{"@modelcontextprotocol/conformance":{"@modelcontextprotocol/sdk":"1.25.2"}}'
[ -f "$marca" ] && [ "$(cat "$marca")" = "$pacotes $sobreposicao" ] && exit 0
mkdir -p "$prefixo"
node -e 'const fs = require("fs"), f = process.argv[1];
const p = fs.existsSync(f) ? JSON.parse(fs.readFileSync(f, "utf8")) : {};
p.overrides = JSON.parse(process.argv[2]);
fs.writeFileSync(f, JSON.stringify(p, null, 2) + "\n");' "$prefixo/package.json" "$sobreposicao"
# shellcheck disable=SC2086
npm install --prefix "$prefixo" --no-audit --no-fund --loglevel=error $pacotes
echo "$pacotes $sobreposicao" >"$marca"
