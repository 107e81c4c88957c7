#!/usr/bin/env bash
# Configures and builds KestravaCAD into build/ (or $KCAD_BUILD_DIR). Extra arguments go to CMake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KCAD_BUILD_DIR:-$root/build}
export CCACHE_BASEDIR=$root
# Clang builds both trees: it compiles this code in about two thirds of GCC's time. A tree made
# with another compiler is configured afresh for it (CMake starts such a cache anew); give
# -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ to build with GCC.
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${KCAD_BUILD_TYPE:-RelWithDebInfo} \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
