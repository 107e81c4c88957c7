#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KCAD_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" -DKCAD_WERROR=ON "$@"
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
