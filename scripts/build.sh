#!/usr/bin/env bash
# Configures and builds KestravaCAD into build/ (or $KCAD_BUILD_DIR). Extra arguments go to CMake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KCAD_BUILD_DIR:-$root/build}
export CCACHE_BASEDIR=$root
# Clang builds both trees: it compiles this code in about two thirds of GCC's time. Give
# -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ to build with GCC.
compiler=clang++
for argument in "$@"; do
  case $argument in -DCMAKE_CXX_COMPILER=*) compiler=${argument#*=} ;; esac
done
# A tree configured with another compiler starts afresh: CMake would drop its cache itself, and
# with it every other option given on this command line.
cache=$build_dir/CMakeCache.txt
if [ -f "$cache" ]; then
  cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
  resolved() { readlink -f "$(command -v "$1" || echo "$1")"; }
  if [ "$(resolved "$cached")" != "$(resolved "$compiler")" ]; then
    rm -rf "$cache" "$build_dir/CMakeFiles"
  fi
fi
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${KCAD_BUILD_TYPE:-RelWithDebInfo} \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
