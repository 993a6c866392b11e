# One test program whole (or, given "programa:i/n", the i-th of its n
# shards); its log is kept, and its end shown when it fails. The runners
# source it and export `build` and `logs`.
rodar() {
  local programa=${1%%:*} nome=${1//[:\/]/.}
  local parte=()
  if [[ $1 == *:* ]]; then
    local fatia=${1#*:}
    parte=(env GTEST_SHARD_INDEX="${fatia%/*}" GTEST_TOTAL_SHARDS="${fatia#*/}")
  fi
  local inicio=$SECONDS
  if timeout 1800 "${parte[@]}" "$build/tests/$programa" >"$logs/$nome.log" 2>&1; then
    echo "inteiro: $1 passou ($((SECONDS - inicio)) s)"
  else
    echo "inteiro: $1 FALHOU ($((SECONDS - inicio)) s), fim de $logs/$nome.log:"
    grep -E '^\[  FAILED  \]' "$logs/$nome.log" | head -20 || true
    # A sanitizer's report ends in a shadow map; its stack is at the top.
    grep -E -m1 -A 30 'ERROR: AddressSanitizer|runtime error:' "$logs/$nome.log" || true
    tail -n 30 "$logs/$nome.log"
    return 1
  fi
}
export -f rodar
