#!/usr/bin/env bash
# Runs the whole suite: GUI tests need an X server and a session bus, so
# everything runs inside one private Xvfb and one private D-Bus session.
# CTest gives each test a process of its own; then each test program runs
# whole, its tests one after the other in one process, so that a test that
# leaves state behind for the next fails here too.
set -euo pipefail
build=${1:-build}
jobs=${JOBS:-$(nproc)}
# The accessibility bus only slows GUI tests down here.
export NO_AT_BRIDGE=1
if [[ -z ${ZEREZI_NO_XVFB:-} ]]; then
  export ZEREZI_NO_XVFB=1
  # Everything the run writes to the temporary folder goes into one folder
  # of its own, removed at its end: a shared folder left with thousands of
  # entries makes later runs' file choosers list it too slowly.
  # Open to others as the shared one is: tests run database servers as
  # their own users, whose files live there.
  corrida=$(mktemp -d "${TMPDIR:-/tmp}/zerezi-testes.XXXXXX")
  chmod 755 "$corrida"
  mkdir -m 1777 "$corrida/tmp"
  mkdir -m 700 "$corrida/runtime"
  # The bus starts without the display: a keyring prompt one test raises
  # could not show up and keep the keyboard grab every later menu needs.
  # Its services get a runtime folder of their own: without a display the
  # accessibility bus's socket has one fixed name there, and another
  # display-less session a test starts would take it over and remove it.
  # The tests keep the runtime folder they came with.
  r=0
  ZEREZI_CORRIDA=$corrida xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    bash -c 'tela=$DISPLAY; proprio=$1; shift
      if [[ -n ${XDG_RUNTIME_DIR:-} ]]; then set -- env XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" "$@"
      else set -- env -u XDG_RUNTIME_DIR "$@"; fi
      exec env -u DISPLAY XDG_RUNTIME_DIR="$proprio" dbus-run-session -- env DISPLAY="$tela" "$@"' \
    _ "$corrida/runtime" "$0" "$@" || r=$?
  rm -rf "$corrida" 2>/dev/null || true
  exit $r
fi

source "$(dirname "$0")/pasta-da-corrida.sh"
# The large test repository is made once for this run, by the first test
# that asks for it, and removed with the run's folder.
export ZEREZI_REPOSITORIO_GRANDE=$TMPDIR/repositorio-grande/repositorio

falhou=0
rm -f "$build/Testing/Temporary/LastTestsFailed.log"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 || falhou=1

lista="$build/tests/programas.txt"
logs="$build/tests/inteiros"
rm -rf "$logs"
mkdir -p "$logs"
bundle=$(awk '$1 == "bundle" { print $2 }' "$lista")
export ZEREZI_BUNDLE=$bundle
# The test harness, as ctest marks it for every test.
export ZEREZI_EM_TESTE=true

source "$(dirname "$0")/rodar-programa.sh"
export build logs

# The screen and network programs run whole under a locale that writes
# numbers with a decimal comma, as GTK sets it from the person's LANG: a
# number meant for a program must not follow it. CTest has run every test
# in the C locale already, so this one pass covers both. The locale is
# compiled into the run's folder; nothing is installed on the system.
locais="$TMPDIR/locais"
mkdir -p "$locais"
export ZEREZI_LOCAIS_DA_CORRIDA=
if ! command -v localedef >/dev/null; then
  echo "pt_BR: pulado, não há localedef aqui"
elif ! localedef -i pt_BR -f UTF-8 "$locais/pt_BR.UTF-8" >"$logs/localedef.log" 2>&1 &&
  [[ ! -e $locais/pt_BR.UTF-8/LC_NUMERIC ]]; then
  echo "pt_BR: pulado, o localedef não fez o locale:"
  tail -n 5 "$logs/localedef.log"
else
  ZEREZI_LOCAIS_DA_CORRIDA=$locais
fi

# One program with a display of its own, so that programs holding the
# clipboard and the pointer grab run side by side; -displayfd lets the
# server take a free number without the race of picking one first.
comTelaPropria() {
  local fifo pid tela
  fifo=$(mktemp -u "$TMPDIR/tela.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  pid=$!
  read -r -t 30 tela <"$fifo" || true
  rm -f "$fifo"
  if [[ -z $tela ]]; then
    kill "$pid" 2>/dev/null || true
    echo "inteiro: $1 sem tela, o Xvfb não abriu"
    return 1
  fi
  local r=0
  DISPLAY=":$tela" "$@" || r=$?
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return $r
}
export -f comTelaPropria

# One entry of the pass: "rotulos programa trava" from programas.txt.
rodarNaPassada() {
  local programa=$1 trava=$2 rotulos=$3
  local ambiente=()
  if [[ -n $ZEREZI_LOCAIS_DA_CORRIDA && $rotulos =~ gui|net ]]; then
    ambiente=(env LOCPATH="$ZEREZI_LOCAIS_DA_CORRIDA" LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8)
  fi
  if [[ $trava != - && $trava != sozinho ]]; then
    comTelaPropria "${ambiente[@]}" bash -c 'rodar "$1"' _ "$programa"
  else
    "${ambiente[@]}" bash -c 'rodar "$1"' _ "$programa"
  fi
}
export -f rodarNaPassada

# Free programs and those holding a lock (each on a display of its own) run
# side by side; those whose tests run alone under CTest run alone here too,
# after the rest.
# The longest start first, by what CTest just measured of their tests, so
# that the pass does not end waiting on one long program.
maisLongosPrimeiro() {
  local custos=$build/Testing/Temporary/CTestCostData.txt
  awk -v pasta="$build/tests" -v custos="$custos" '
    BEGIN { while ((getline l < custos) > 0) { split(l, c, " "); if (c[3] != "") custo[c[1]] = c[3] } }
    $1 == "programa" {
      total = 0; f = pasta "/" $2 "[1]_tests.cmake"
      while ((getline l < f) > 0)
        if (match(l, /^add_test\(\[=\[[^]]+\]=\]/)) total += custo[substr(l, 13, RLENGTH - 15)]
      close(f)
      printf "%.3f %s %s %s\n", total, $2, $3, $4
    }' "$lista" | sort -k1,1 -g -r | cut -d" " -f2-
}

rodarProgramas() {
  local r=0 ordem
  ordem=$(maisLongosPrimeiro)
  awk '$2 != "sozinho"' <<<"$ordem" |
    xargs -r -P "$jobs" -L 1 bash -c 'rodarNaPassada "$1" "$2" "$3"' _ || r=1
  local p trava rotulos
  while read -r p trava rotulos; do
    rodarNaPassada "$p" "$trava" "$rotulos" || r=1
  done < <(awk '$2 == "sozinho"' <<<"$ordem")
  return $r
}

inicio=$SECONDS
[[ -n $ZEREZI_LOCAIS_DA_CORRIDA ]] &&
  echo "inteiro: os programas de tela e de rede com LANG=pt_BR.UTF-8, os outros no locale C"
rodarProgramas || falhou=1
echo "inteiro: todos os programas em $((SECONDS - inicio)) s"

resumirFalhas
if [[ -s $build/Testing/Temporary/LastTestsFailed.log ]]; then
  echo "ctest: falharam:"
  cat "$build/Testing/Temporary/LastTestsFailed.log"
fi
exit $falhou
