# One test program whole (or, given "programa:i/n", every n-th of its tests
# from the i-th); its log is kept, and its end shown when it fails. The
# runners source it and export `build` and `logs`. The part is a filter, not
# gtest's shard variables: tests that run their own program again for a
# child would pass those on and the child would run nothing.
rodar() {
  local programa=${1%%:*} nome=${1//[:\/]/.}
  local parte=()
  if [[ $1 == *:* ]]; then
    local fatia=${1#*:} filtro
    filtro=$("$build/tests/$programa" --gtest_list_tests 2>/dev/null |
      awk -v i="${fatia%/*}" -v n="${fatia#*/}" \
        '/^[^ ]/ { suite = $1; next } /^  / { if (k++ % n == i) { printf "%s%s%s", sep, suite, $1; sep = ":" } }')
    if [[ -z $filtro ]]; then
      echo "inteiro: $1 sem testes"
      return 0
    fi
    parte=("--gtest_filter=$filtro")
  fi
  local inicio=$SECONDS
  if timeout 1800 "$build/tests/$programa" "${parte[@]}" >"$logs/$nome.log" 2>&1; then
    echo "inteiro: $1 passou ($((SECONDS - inicio)) s)"
  else
    echo "inteiro: $1 FALHOU ($((SECONDS - inicio)) s), fim de $logs/$nome.log:"
    grep -E '^\[  FAILED  \]' "$logs/$nome.log" | head -20 || true
    # A sanitizer's report ends in a shadow map; its stack is at the top.
    grep -E -m1 -A 30 'ERROR: AddressSanitizer|runtime error:' "$logs/$nome.log" || true
    tail -n 30 "$logs/$nome.log"
    echo "$1" >>"$logs/.falhas"
    return 1
  fi
}
export -f rodar

# The failures again at the very end, so a log read from its tail still
# shows which program failed and why.
resumirFalhas() {
  [[ -s $logs/.falhas ]] || return 0
  local f nome
  echo "inteiro: falharam $(wc -l <"$logs/.falhas") programa(s):"
  while read -r f; do
    nome=${f//[:\/]/.}
    echo "--- $f"
    grep -E '^\[  FAILED  \]' "$logs/$nome.log" | head -10 || true
    grep -E -m1 -A 12 'ERROR: AddressSanitizer|runtime error:' "$logs/$nome.log" || true
    tail -n 12 "$logs/$nome.log"
  done <"$logs/.falhas"
}
