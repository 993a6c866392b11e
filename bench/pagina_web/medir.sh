#!/usr/bin/env bash
# The app's answer view beside a web page that re-renders the whole answer
# with marked, highlight.js and KaTeX on every word, in headless Chromium, at
# markdown_bench's "cpu" pace (a word every 4 ms). Installs what it needs:
# Debian's chromium and nodejs (as root, when missing) and the three
# libraries from npm into a cache folder outside the repository.
#
#   bench/pagina_web/medir.sh [KB]            the page alone (44 KB answer)
#   ZEREZI_BUILD=build bench/pagina_web/medir.sh [KB]
#                                             and markdown_bench cpu beside it
#                                             (needs an X display for the app)
set -euo pipefail
aqui="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
kb="${1:-44}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/zerezi-bench/pagina_web"

faltam=()
command -v chromium >/dev/null || faltam+=(chromium)
command -v node >/dev/null || faltam+=(nodejs)
command -v npm >/dev/null || faltam+=(npm)
if ((${#faltam[@]})); then
  if [ "$(id -u)" != 0 ]; then
    echo "needs: ${faltam[*]} (apt-get install as root)" >&2
    exit 2
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${faltam[@]}" >/dev/null
fi

# Fixed versions, so runs on different days compare.
versoes="marked@18.4.2 @highlightjs/cdn-assets@11.12.0 katex@0.19.1"
mkdir -p "$cache"
if [ "$(cat "$cache/versoes" 2>/dev/null)" != "$versoes" ]; then
  # shellcheck disable=SC2086
  npm install --silent --no-audit --no-fund --prefix "$cache" $versoes >/dev/null
  echo "$versoes" >"$cache/versoes"
fi
cp "$aqui/pagina.html" "$cache/pagina.html"

node "$aqui/medir.js" "$cache" "$kb"

if [ -n "${ZEREZI_BUILD:-}" ]; then
  "$ZEREZI_BUILD/bench/markdown/markdown_bench" cpu "$kb"
fi
