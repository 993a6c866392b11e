#!/usr/bin/env bash
# Two of the coding-agent tools the application drives, from their npm
# packages, into a prefix inside the checkout (never global): the tests find
# them in third_party/clis/node_modules/.bin and skip when they are absent.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
prefixo="$raiz/third_party/clis"
command -v npm >/dev/null || { echo "npm missing: coding-agent tool tests will skip"; exit 0; }
[ -x "$prefixo/node_modules/.bin/claude" ] && [ -x "$prefixo/node_modules/.bin/codex" ] && exit 0
mkdir -p "$prefixo"
# Pinned: the tests read these versions' output formats.
npm install --prefix "$prefixo" --no-audit --no-fund --loglevel=error \
  @anthropic-ai/claude-code@2.1.353 @openai/codex@0.177.3
