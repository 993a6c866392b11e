#!/usr/bin/env bash
# Runs the whole suite: GUI tests need an X server and a session bus, so
# everything runs inside one private Xvfb and one private D-Bus session.
set -euo pipefail
build=${1:-build}
jobs=${JOBS:-$(nproc)}
# The accessibility bus only slows GUI tests down here.
export NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  dbus-run-session -- \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
