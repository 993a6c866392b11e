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
[ -f "$marca" ] && [ "$(cat "$marca")" = "$pacotes" ] && exit 0
mkdir -p "$prefixo"
# shellcheck disable=SC2086
npm install --prefix "$prefixo" --no-audit --no-fund --loglevel=error $pacotes
echo "$pacotes" >"$marca"
