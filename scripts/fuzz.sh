#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan, UBSan; build-fuzz/) and runs
# each on its kept corpus in fuzz/corpus/<target>/.
#   scripts/fuzz.sh ci      20 s each on the kept corpus; fails on the first
#                           crash, leak, undefined behaviour, time-out or
#                           memory blow-up, and prints the input that found it
#   scripts/fuzz.sh longo   10 minutes each; new finds are merged into the kept corpus
# FUZZ_SEGUNDOS overrides the time, FUZZ_JOBS how many run at once (3 at most).
set -euo pipefail
cd "$(dirname "$0")/.."

modo=${1:-ci}
case "$modo" in
  ci) segundos=${FUZZ_SEGUNDOS:-20} ;;
  longo) segundos=${FUZZ_SEGUNDOS:-600} ;;
  *) echo "uso: $0 [ci|longo]" >&2; exit 2 ;;
esac
build=${FUZZ_BUILD:-build-fuzz}
nucleos=$(nproc)
jobs=${FUZZ_JOBS:-$((nucleos < 3 ? nucleos : 3))}

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$jobs"

falhas="$build/falhas"
trabalho="$build/corpus"
rm -rf "$falhas"
mkdir -p "$falhas"
# GLib's slice allocator would hide freed blocks from ASan.
export G_SLICE=always-malloc
# A quarantine of 64 MB, not 256: freed blocks count against the memory limit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=64}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Tight enough that an input costing the square of its size, or holding what
# it inflates, fails as a crash does: 512 MB (ASan's own share included) and
# 5 s an input.
limites() {
  case "$1" in
    # Files of a few hundred KB are where a reader's cost shows.
    pdf_texto) echo "-max_len=262144" ;;
    *) echo "-max_len=65536" ;;
  esac
  echo "-rss_limit_mb=512 -malloc_limit_mb=512 -timeout=5"
}

rodar() {
  local alvo=$1 guardado="fuzz/corpus/$1" novo="$trabalho/$1"
  mkdir -p "$guardado" "$novo"
  local log="$falhas/$alvo.log"
  # shellcheck disable=SC2046
  if ! "$build/$alvo" -max_total_time="$segundos" $(limites "$alvo") \
      -print_final_stats=1 -artifact_prefix="$falhas/$alvo-" "$novo" "$guardado" >"$log" 2>&1; then
    echo "FALHOU $alvo" >&2
    touch "$falhas/$alvo.falhou"
    grep -E -A40 'terminate called|ERROR:|runtime error|timeout|out-of-memory|malloc limit|SUMMARY' "$log" | head -80 >&2 || tail -40 "$log" >&2
    for entrada in "$falhas/$alvo"-*; do
      [ -f "$entrada" ] || continue
      echo "entrada ($entrada):" >&2
      head -c 2048 "$entrada" | od -A d -c | head -40 >&2
    done
    return 1
  fi
  if [ "$modo" = longo ]; then
    # shellcheck disable=SC2046
    if ! "$build/$alvo" -merge=1 $(limites "$alvo") "$guardado" "$novo" >>"$log" 2>&1; then
      echo "FALHOU $alvo (merge)" >&2
      touch "$falhas/$alvo.falhou"
      return 1
    fi
  fi
  echo "ok $alvo: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') entradas em ${segundos} s"
}

mapfile -t alvos < "$build/alvos.txt"
for alvo in "${alvos[@]}"; do
  [ -n "$alvo" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  rodar "$alvo" &
done
wait
# A mark per failed target: a status could be missed between two waits.
if compgen -G "$falhas/*.falhou" >/dev/null; then exit 1; fi
