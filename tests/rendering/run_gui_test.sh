#!/usr/bin/env bash
# Runs one GUI test program on a virtual X display of its own (Xvfb 1600x1000x24, or the size in
# KCAD_TEST_SCREEN such as 1280x800, with Mesa's software OpenGL), with Qt's xcb platform, fresh
# per-user configuration and data folders, and a comma-decimal numeric locale. Without a window
# manager, unless KCAD_TEST_WM names one (openbox) to frame the windows with title bars.
# Usage: run_gui_test.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
mkdir -p "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"

# The X server of this run. It picks a free display itself (-displayfd), so parallel runs can never
# share one: choosing a number first and starting the server after races with other runs.
server_pid=""
wm_pid=""
stop_server() {
  if [ -n "$wm_pid" ]; then
    kill -TERM "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    for _ in $(seq 40); do
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill -KILL "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_server EXIT

export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
export QT_QPA_PLATFORM=xcb
export LC_NUMERIC=de_DE.UTF-8
# Mesa's software rasteriser draws on the program's own thread: the tests run side by side, one per
# core, and its render threads (one per core in each program) only took turns on the same cores.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
# No session bus: Qt does not look for accessibility or desktop services over D-Bus.
export DBUS_SESSION_BUS_ADDRESS=disabled:
# Under the sanitizers: Mesa and X keep some allocations until exit; nothing else is suppressed.
export LSAN_OPTIONS="suppressions=$here/gui_lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# LeakSanitizer's stop-the-world tracer crashes at exit in programs that ran Mesa's render threads
# ("Tracer caught signal 11"), failing tests that passed: windowed programs run without the leak check.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The server writes its display number to the pipe once it accepts connections.
mkfifo "$work/displayfd"
screen=${KCAD_TEST_SCREEN:-1600x1000}
if ! [[ $screen =~ ^[0-9]+x[0-9]+$ ]]; then
  echo "run_gui_test.sh: KCAD_TEST_SCREEN is not WIDTHxHEIGHT: $screen" >&2
  exit 2
fi
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset \
  3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
server_pid=$!
display=""
if ! read -r -t 60 display <"$work/displayfd" || [ -z "$display" ]; then
  echo "run_gui_test.sh: the virtual X server did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
if [ -n "${KCAD_TEST_WM:-}" ]; then
  if ! command -v "$KCAD_TEST_WM" >/dev/null 2>&1; then
    echo "run_gui_test.sh: the window manager $KCAD_TEST_WM is not installed (scripts/setup.sh)" >&2
    exit 2
  fi
  # The test waits for the frames it needs: the manager frames windows mapped before it was ready.
  "$KCAD_TEST_WM" >"$work/wm.log" 2>&1 &
  wm_pid=$!
fi
set +e
"$@"
status=$?
set -e
exit "$status"
