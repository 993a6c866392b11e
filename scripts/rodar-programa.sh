# One test program whole; its log is kept, and its end shown when it fails.
# The runners source it and export `build` and `logs`.
rodar() {
  local programa=$1
  local inicio=$SECONDS
  if timeout 1800 "$build/tests/$programa" >"$logs/$programa.log" 2>&1; then
    echo "inteiro: $programa passou ($((SECONDS - inicio)) s)"
  else
    echo "inteiro: $programa FALHOU ($((SECONDS - inicio)) s), fim de $logs/$programa.log:"
    grep -E '^\[  FAILED  \]' "$logs/$programa.log" | head -20 || true
    # A sanitizer's report ends in a shadow map; its stack is at the top.
    grep -E -m1 -A 30 'ERROR: AddressSanitizer|runtime error:' "$logs/$programa.log" || true
    tail -n 30 "$logs/$programa.log"
    return 1
  fi
}
export -f rodar
