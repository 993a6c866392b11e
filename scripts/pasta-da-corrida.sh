# Sourced by the test runners: TMPDIR becomes the run's own folder, made by
# run-tests.sh before the display starts, or here for a run without one;
# a folder made here is removed when the runner exits.
if [[ -n ${ZEREZI_CORRIDA:-} ]]; then
  export TMPDIR=$ZEREZI_CORRIDA/tmp
else
  TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/zerezi-testes.XXXXXX")
  chmod 1777 "$TMPDIR"
  export TMPDIR
  trap 'rm -rf "$TMPDIR" 2>/dev/null || true' EXIT
fi
mkdir -p "$TMPDIR/repositorio-grande"
