#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
# KCAD_STEPS=build only builds; KCAD_STEPS=test only runs the tests of a tree built before.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KCAD_BUILD_DIR:-$root/build}
steps=${KCAD_STEPS:-build,test}
if [[ ,$steps, == *,build,* ]]; then
  "$root/scripts/setup.sh"
  # The benchmarks are run by hand, not by the tests, and take a quarter of the build: they are left
  # out here (scripts/build.sh -DKCAD_BUILD_BENCH=ON builds them into the same tree).
  "$root/scripts/build.sh" -DKCAD_WERROR=ON -DKCAD_BUILD_BENCH=OFF "$@"
fi
if [[ ,$steps, == *,test,* ]]; then
  cd "$build_dir"
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600
fi
