#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KCAD_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
# The benchmarks are run by hand, not by the tests, and take a quarter of the build: they are left
# out here (scripts/build.sh -DKCAD_BUILD_BENCH=ON builds them into the same tree).
"$root/scripts/build.sh" -DKCAD_WERROR=ON -DKCAD_BUILD_BENCH=OFF "$@"
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
