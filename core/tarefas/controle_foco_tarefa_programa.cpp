// The text of the focus-control program. Everything runs under "set -eu":
// any failing step ends the program with a non-zero status, and the clean-up
// rolls back what a failed pause of this run itself stopped or froze.
#include <string>

namespace zerezi {

extern const char* const kProgramaControleFoco;

const char* const kProgramaControleFoco = R"sh(set -eu
umask 077
PID=@PID@
ID=@ID@
NICE=@NICE@
UNIT='@UNIT@'
PAUSE=@PAUSE@
MEMBYTES=@MEMBYTES@
MEMMB=@MEMMB@
QUOTA=@QUOTA@
THREADS=@THREADS@
EU=$(id -u)
SISTEMA=$(uname -s)
case "$SISTEMA" in Linux) MAXNICE=19 ;; Darwin) MAXNICE=20 ;; *) exit 1 ;; esac
DIR=$(mktemp -d)
for f in congeladas processos tids membros nices resposta; do : > "$DIR/$f"; done
SC_PID=
SC_CARIMBO=
RECUPERANDO=0
CONGELOU=0
CGROUP=
CG_ID=
MAIN=
MAIN_CARIMBO=

carimbo() {
  if [ "$SISTEMA" = Linux ]; then
    proc_stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    printf '%s\n' "$proc_stat" | sed 's/^.*) //' | awk '{print $20}'
  else
    ps -p "$1" -o lstart= 2>/dev/null | sed 's/^ *//; s/ *$//; s/ /_/g' || return 0
  fi
}

mesmo() {
  [ -n "$2" ] || return 1
  [ "$(carimbo "$1")" = "$2" ] || return 1
  if [ "$SISTEMA" = Linux ]; then
    ids=$(awk '/^Uid:/ {print $2 ":" $3}' "/proc/$1/status" 2>/dev/null) || return 1
    [ "$ids" = "$EU:$EU" ] || return 1
  else
    dono=$(ps -p "$1" -o uid= 2>/dev/null | sed 's/ //g') || return 1
    [ "$dono" = "$EU" ] || return 1
  fi
}

sc() {
  if [ "$RECUPERANDO" = 1 ]; then
    timeout --kill-after=0.2s 1s systemctl --user "$@" > "$DIR/resposta" 2>/dev/null &
  else
    systemctl --user "$@" > "$DIR/resposta" 2>/dev/null &
  fi
  SC_PID=$!
  SC_CARIMBO=$(carimbo "$SC_PID")
  sc_st=0
  wait "$SC_PID" || sc_st=$?
  SC_PID=
  return "$sc_st"
}

propriedade() {
  sc show -p "$1" --value "$UNIT" || return 1
  cat "$DIR/resposta"
}

no_cgroup() {
  awk -v exato="0::$CGROUP" -v dentro="0::$CGROUP/" \
    '$0 == exato || index($0, dentro) == 1 { achou = 1 } END { exit !achou }' "/proc/$1/cgroup" 2>/dev/null
}

unidade_fisica() {
  [ "$(stat -Lc '%d:%i' "/sys/fs/cgroup$CGROUP" 2>/dev/null)" = "$CG_ID" ] || return 1
  grep -Fxq "0::$CGROUP" "/proc/$MAIN/cgroup" 2>/dev/null
}

raiz_e_main() {
  mesmo "$PID" "$RAIZ_CARIMBO" || return 1
  [ -z "$UNIT" ] || mesmo "$MAIN" "$MAIN_CARIMBO"
}

unidade_mesma() {
  [ "$(propriedade MainPID)" = "$MAIN" ] || return 1
  [ "$(propriedade ControlGroup)" = "$CGROUP" ] || return 1
  unidade_fisica
}

limpar() {
  st=$?
  set +e
  trap '' HUP INT TERM
  if [ -n "$SC_PID" ]; then
    [ "$(carimbo "$SC_PID")" = "$SC_CARIMBO" ] && kill -TERM "$SC_PID" 2>/dev/null
    wait "$SC_PID" 2>/dev/null
    SC_PID=
  fi
  if [ "$PAUSE" = 1 ] && [ "$st" != 0 ]; then
    RECUPERANDO=1
    if [ -n "$UNIT" ]; then
      if [ "$CONGELOU" = 1 ] && raiz_e_main && unidade_fisica; then sc thaw "$UNIT"; fi
    else
      while read -r p c; do
        if mesmo "$p" "$c"; then kill -CONT "$p" 2>/dev/null; fi
      done < "$DIR/congeladas"
    fi
  fi
  rm -rf "$DIR"
  exit "$st"
}
trap limpar EXIT
trap 'exit 1' HUP INT TERM

RAIZ_CARIMBO=$(carimbo "$PID")
mesmo "$PID" "$RAIZ_CARIMBO" || exit 1
comando=$(ps -p "$PID" -o args= 2>/dev/null) || exit 1
case "$comando" in *"/$ID/run.sh"*) ;; *) exit 1 ;; esac

parar() {
  p=$1
  c=$(carimbo "$p")
  [ -n "$c" ] || return 0
  if grep -q "^$p " "$DIR/processos"; then return 0; fi
  [ "$(wc -l < "$DIR/processos")" -lt 4096 ] || exit 1
  mesmo "$p" "$c" || return 0
  estado=$(ps -o stat= -p "$p" 2>/dev/null | sed 's/^ *//') || return 0
  printf '%s %s\n' "$p" "$c" >> "$DIR/processos"
  case "$estado" in T*|t*) ;; *) printf '%s %s\n' "$p" "$c" >> "$DIR/congeladas" ;; esac
  kill -STOP "$p" 2>/dev/null || return 0
  mesmo "$p" "$c" || return 0
}

if [ -n "$UNIT" ]; then
  [ "$SISTEMA" = Linux ] || exit 1
  [ "$UNIT" = "zerezi-task-$ID" ] || exit 1
  timeout --version > /dev/null 2>&1 || exit 1
  MAIN=$(propriedade MainPID)
  case "$MAIN" in '' | *[!0-9]* | 0) exit 1 ;; esac
  MAIN_CARIMBO=$(carimbo "$MAIN")
  mesmo "$MAIN" "$MAIN_CARIMBO" || exit 1
  comando=$(ps -p "$MAIN" -o args= 2>/dev/null) || exit 1
  case "$comando" in *"/$ID/run.sh"*) ;; *) exit 1 ;; esac
  CGROUP=$(propriedade ControlGroup)
  case "$CGROUP" in /*/"$UNIT.service") ;; *) exit 1 ;; esac
  grep -Fxq "0::$CGROUP" "/proc/$MAIN/cgroup" || exit 1
  CG_ID=$(stat -Lc '%d:%i' "/sys/fs/cgroup$CGROUP")
  [ "$(propriedade FreezerState)" = frozen ] || CONGELOU=1
  sc freeze "$UNIT"
  raiz_e_main || exit 1
  unidade_mesma || exit 1
else
  parar "$PID"
  i=1
  while :; do
    linha=$(sed -n "${i}p" "$DIR/processos")
    [ -n "$linha" ] || break
    pai=${linha%% *}
    ps -axo pid=,ppid= | awk -v pai="$pai" '$2 == pai { print $1 }' > "$DIR/filhos"
    while read -r f; do parar "$f"; done < "$DIR/filhos"
    i=$((i + 1))
  done
fi

if [ "$PAUSE" = 1 ]; then
  echo OK
  exit 0
fi

if [ -n "$UNIT" ]; then
  memoria=$(propriedade MemoryCurrent)
  case "$memoria" in '' | *[!0-9]*) exit 1 ;; esac
  [ "$memoria" -le "$MEMBYTES" ] || exit 1
  sc --runtime set-property "$UNIT" "CPUQuota=$QUOTA%" "MemoryMax=${MEMMB}M" "TasksMax=$THREADS"
  find "/sys/fs/cgroup$CGROUP" -name cgroup.threads -type f -exec cat {} + > "$DIR/tids"
else
  while read -r p c; do
    mesmo "$p" "$c" || continue
    if [ "$SISTEMA" = Linux ]; then
      for t in /proc/"$p"/task/*; do [ -d "$t" ] && echo "${t##*/}" >> "$DIR/tids"; done
    else
      echo "$p" >> "$DIR/tids"
    fi
  done < "$DIR/processos"
fi

[ "$(wc -l < "$DIR/tids")" -le 4096 ] || exit 1
while read -r t; do
  case "$t" in '' | *[!0-9]*) exit 1 ;; esac
  c=$(carimbo "$t")
  [ -n "$c" ] || continue
  mesmo "$t" "$c" || exit 1
  if [ -n "$UNIT" ]; then no_cgroup "$t" || exit 1; fi
  printf '%s %s\n' "$t" "$c" >> "$DIR/membros"
done < "$DIR/tids"
[ -s "$DIR/membros" ] || exit 1

prioridade() {
  if [ "$SISTEMA" = Linux ]; then
    proc_stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    printf '%s\n' "$proc_stat" | sed 's/^.*) //' | awk '{print $17}'
  else
    ps -o ni= -p "$1" 2>/dev/null | sed 's/ //g' || return 0
  fi
}

vivo() {
  mesmo "$1" "$2" || return 1
  [ -z "$UNIT" ] || no_cgroup "$1"
}

aplicar() {
  while read -r t c; do
    vivo "$t" "$c" || continue
    renice "$1" -p "$t" > /dev/null 2>&1 && continue
    # Accepted when the thread ended meanwhile, or when it keeps a lower
    # priority than asked: the measure below then settles the whole tree on it.
    vivo "$t" "$c" || continue
    n=$(prioridade "$t")
    case "$n" in '' | *[!0-9-]*) exit 1 ;; esac
    [ "$n" -gt "$1" ] || exit 1
  done < "$DIR/membros"
}

medir() {
  : > "$DIR/nices"
  while read -r t c; do
    vivo "$t" "$c" || continue
    n=$(prioridade "$t")
    case "$n" in '' | *[!0-9-]*) exit 1 ;; esac
    [ "$n" -ge "$NICE" ] && [ "$n" -le "$MAXNICE" ] || exit 1
    echo "$n" >> "$DIR/nices"
  done < "$DIR/membros"
  [ -s "$DIR/nices" ] || exit 1
}

aplicar "$NICE"
medir
EFETIVO=$(sort -n "$DIR/nices" | sed -n '$p')
if [ "$EFETIVO" != "$NICE" ]; then
  aplicar "$EFETIVO"
  medir
  [ "$(sort -u "$DIR/nices" | wc -l)" -eq 1 ] || exit 1
  [ "$(sed -n 1p "$DIR/nices")" = "$EFETIVO" ] || exit 1
fi

raiz_e_main || exit 1
if [ -n "$UNIT" ]; then
  unidade_mesma || exit 1
  sc thaw "$UNIT"
else
  while read -r p c; do
    agora=$(carimbo "$p")
    [ -n "$agora" ] || continue
    mesmo "$p" "$c" || exit 1
    kill -CONT "$p" 2>/dev/null || exit 1
  done < "$DIR/processos"
fi

if [ "$SISTEMA" = Darwin ]; then echo "OK NICE:$EFETIVO DARWIN"; else echo "OK NICE:$EFETIVO"; fi
exit 0
)sh";

} // namespace zerezi
