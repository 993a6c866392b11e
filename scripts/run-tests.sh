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

# Programs that hold the screen lock share the clipboard and the pointer
# grab: they run one after another, beside the free ones. Those whose tests
# run alone under CTest run alone here too, after the rest. Given a label,
# only the programs that carry it run.
rodarProgramas() {
  local rotulos=${1:-} r=0
  local escolhidos
  escolhidos=$(awk -v rotulos="$rotulos" '$1 == "programa" && (rotulos == "" || $4 ~ rotulos)' "$lista")
  local livres tela sozinhos
  livres=$(awk '$3 == "-" { print $2 }' <<<"$escolhidos")
  tela=$(awk '$3 != "-" && $3 != "sozinho" { print $2 }' <<<"$escolhidos")
  sozinhos=$(awk '$3 == "sozinho" { print $2 }' <<<"$escolhidos")
  (
    r=0
    for p in $tela; do rodar "$p" || r=1; done
    exit $r
  ) &
  local serie=$!
  local paralelos=$((jobs > 1 ? jobs - 1 : 1))
  printf '%s\n' $livres | xargs -r -P "$paralelos" -I{} bash -c 'rodar "$1"' _ {} || r=1
  wait "$serie" || r=1
  for p in $sozinhos; do rodar "$p" || r=1; done
  return $r
}

inicio=$SECONDS
rodarProgramas || falhou=1
echo "inteiro: todos os programas em $((SECONDS - inicio)) s"

# The screen and network programs once more under a locale that writes
# numbers with a decimal comma, as GTK sets it from the person's LANG: a
# number meant for a program must not follow it. The locale is compiled
# into the run's folder; nothing is installed on the system.
logsDoC=$logs
logs="$build/tests/inteiros-pt_BR"
rm -rf "$logs"
mkdir -p "$logs"
locais="$TMPDIR/locais"
mkdir -p "$locais"
if ! command -v localedef >/dev/null; then
  echo "pt_BR: pulado, não há localedef aqui"
elif ! localedef -i pt_BR -f UTF-8 "$locais/pt_BR.UTF-8" >"$logs/localedef.log" 2>&1 &&
  [[ ! -e $locais/pt_BR.UTF-8/LC_NUMERIC ]]; then
  echo "pt_BR: pulado, o localedef não fez o locale:"
  tail -n 5 "$logs/localedef.log"
else
  echo "inteiro pt_BR: os programas de tela e de rede de novo, com LANG=pt_BR.UTF-8, registros em $logs"
  inicio=$SECONDS
  LOCPATH=$locais LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8 rodarProgramas 'gui|net' || falhou=1
  echo "inteiro pt_BR: programas de tela e de rede em $((SECONDS - inicio)) s"
fi

resumoDoPtBr=$logs
logs=$logsDoC
resumirFalhas
logs=$resumoDoPtBr
if [[ -s $logs/.falhas ]]; then
  echo "inteiro pt_BR: com LANG=pt_BR.UTF-8:"
  resumirFalhas
fi
if [[ -s $build/Testing/Temporary/LastTestsFailed.log ]]; then
  echo "ctest: falharam:"
  cat "$build/Testing/Temporary/LastTestsFailed.log"
fi
exit $falhou
