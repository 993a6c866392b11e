#!/bin/sh
# Compiler launcher: a precompiled header is removed before it is made again,
# so neither the compiler nor the cache reads the old one while making the
# new, and a rebuilt header is the same as a fresh clone's.
anterior=""
for a in "$@"; do
  if [ "$anterior" = "-o" ]; then
    case "$a" in *.gch) rm -f "$a" ;; esac
  fi
  anterior=$a
done
exec "$@"
