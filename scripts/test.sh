#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
# KCAD_STEPS=build only builds; KCAD_STEPS=test only runs the tests of a tree built before.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KCAD_BUILD_DIR:-$root/build}
steps=${KCAD_STEPS:-build,test}
if [[ ,$steps, == *,build,* ]]; then
  "$root/scripts/setup.sh"
  # The benchmarks are built too, so that one that no longer compiles is seen; they are run by hand,
  # never by the tests.
  "$root/scripts/build.sh" -DKCAD_WERROR=ON -DKCAD_BUILD_BENCH=ON "$@"
fi
if [[ ,$steps, == *,test,* ]]; then
  cd "$build_dir"
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600
fi
