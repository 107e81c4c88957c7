#!/usr/bin/env bash
# Runs one GUI test program on a virtual X display of its own (Xvfb 1600x1000x24 with Mesa's
# software OpenGL), with Qt's xcb platform, fresh per-user configuration and data folders, and a
# comma-decimal numeric locale. Usage: run_gui_test.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
export QT_QPA_PLATFORM=xcb
export LC_NUMERIC=de_DE.UTF-8
# No session bus: Qt does not look for accessibility or desktop services over D-Bus.
export DBUS_SESSION_BUS_ADDRESS=disabled:
# Under the sanitizers: Mesa and X keep some allocations until exit; nothing else is suppressed.
export LSAN_OPTIONS="suppressions=$here/gui_lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# xvfb-run -a takes the first free display number from its start; starting each run at a number
# of its own keeps parallel runs apart, and a lost race is retried.
for attempt in 1 2 3 4 5; do
  first=$((100 + (RANDOM % 400) * 2))
  set +e
  xvfb-run -a -n "$first" -e "$work/xvfb.log" -s "-screen 0 1600x1000x24 -nolisten tcp" "$@" \
    2> >(tee "$work/stderr" >&2)
  status=$?
  set -e
  wait
  if [ "$status" -eq 0 ] || ! grep -q "Xvfb failed to start" "$work/stderr"; then
    exit "$status"
  fi
  echo "run_gui_test.sh: Xvfb did not start (attempt $attempt), retrying" >&2
done
exit 1
