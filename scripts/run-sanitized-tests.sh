#!/usr/bin/env bash
# Runs the unit and network programs of a sanitizer build, each whole in one
# process: there a process takes about a second to start (the checks' data is
# millions of relocations), which a process per test would pay 2,780 times.
# The first fault stops its program with a stack.
set -euo pipefail
build=${1:-build-san}
jobs=${JOBS:-$(nproc)}

source "$(dirname "$0")/pasta-da-corrida.sh"
export ZEREZI_REPOSITORIO_GRANDE=$TMPDIR/repositorio-grande/repositorio

lista="$build/tests/programas.txt"
logs="$build/tests/inteiros"
rm -rf "$logs"
mkdir -p "$logs"
ZEREZI_BUNDLE=$(awk '$1 == "bundle" { print $2 }' "$lista")
export ZEREZI_BUNDLE
source "$(dirname "$0")/rodar-programa.sh"
export build logs

# The fourth field holds a program's labels; a lock makes it wait for the rest.
sem_tela='$1 == "programa" && $4 ~ /(^|;)(unit|net)(;|$)/ && $4 !~ /(^|;)gui(;|$)/'
livres=$(awk "$sem_tela && \$3 == \"-\" { print \$2 }" "$lista")
presos=$(awk "$sem_tela && \$3 != \"-\" { print \$2 }" "$lista")
falhou=0
inicio=$SECONDS
# Each free program in shards, so the longest (a quarter hour whole) no
# longer sets the run's length where there are cores to spare.
partes=${PARTES:-4}
for p in $livres; do for i in $(seq 0 $((partes - 1))); do echo "$p:$i/$partes"; done; done |
  xargs -r -P "$jobs" -I{} bash -c 'rodar "$1"' _ {} || falhou=1
for p in $presos; do rodar "$p" || falhou=1; done
echo "inteiro: todos os programas em $((SECONDS - inicio)) s"
resumirFalhas
exit $falhou
