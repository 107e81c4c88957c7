#!/usr/bin/env bash
# Installs what is missing, builds KestravaCAD and starts it. Until the desktop program exists
# it starts the 3D view test harness (a view with a box) when a display is available, and
# otherwise lists what was built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KCAD_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$@"
if [ -x "$build_dir/app/kestravacad" ]; then
  exec "$build_dir/app/kestravacad"
fi
if [ -n "${DISPLAY:-}" ] && [ -x "$build_dir/tests/rendering/viewport_harness" ]; then
  exec "$build_dir/tests/rendering/viewport_harness"
fi
echo "Built (the desktop program is not part of this build yet):"
find "$build_dir" -maxdepth 3 -type f \( -name '*.a' -o -perm -u+x \) \
  \( -path '*/core/*' -o -path '*/app/*' -o -path '*/tests/*' -o -path '*/bench/*' \) ! -name '*.cmake' ! -name '*.sh' \
  | sed "s|^$build_dir/|  |" | sort
