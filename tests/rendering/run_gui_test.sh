#!/usr/bin/env bash
# Runs one GUI test program on a virtual X display of its own (Xvfb 1600x1000x24 with Mesa's
# software OpenGL), with Qt's xcb platform, fresh per-user configuration and data folders, and a
# comma-decimal numeric locale. Usage: run_gui_test.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
mkdir -p "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"

# The X server this run started, found by the display its program ran on: xvfb-run only signals
# it on exit, and a server still there after two seconds is ended here.
stop_server() {
  local display state gone pid=""
  display=$(cat "$work/display" 2>/dev/null || true)
  display=${display#:}
  if [ -n "$display" ] && [ -r "/tmp/.X$display-lock" ]; then
    pid=$(tr -d ' ' < "/tmp/.X$display-lock" 2>/dev/null || true)
  fi
  if [ -n "$pid" ] && tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -q "^Xvfb :$display "; then
    for _ in $(seq 40); do
      state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || true)
      if [ -z "$state" ] || [ "$state" = Z ]; then gone=1; break; fi
      sleep 0.05
    done
    [ -n "${gone:-}" ] || kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_server EXIT

export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
export QT_QPA_PLATFORM=xcb
export LC_NUMERIC=de_DE.UTF-8
# No session bus: Qt does not look for accessibility or desktop services over D-Bus.
export DBUS_SESSION_BUS_ADDRESS=disabled:
# Under the sanitizers: Mesa and X keep some allocations until exit; nothing else is suppressed.
export LSAN_OPTIONS="suppressions=$here/gui_lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# xvfb-run -a takes the first free display number from where it starts; starting each run at a
# number of its own keeps parallel runs apart.
first=$((100 + (RANDOM % 400) * 2))
set +e
xvfb-run -a -n "$first" -e "$work/xvfb.log" -s "-screen 0 1600x1000x24 -nolisten tcp" \
  sh -c 'echo "$DISPLAY" > "$0/display"; exec "$@"' "$work" "$@"
status=$?
set -e
exit "$status"
