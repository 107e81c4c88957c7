#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and runs
# them all. Assumes scripts/setup.sh has run. KCAD_STEPS=build only builds; KCAD_STEPS=test only
# runs the tests of a tree built before.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KCAD_SANITIZE_BUILD_DIR:-$root/build-sanitize}
steps=${KCAD_STEPS:-build,test}
# The same unity batches as the plain tree: the instrumented code of a batch's shared headers is
# compiled once, not once per file (ON also for a tree configured OFF before).
# Clang builds this tree, as scripts/build.sh builds every tree: it compiles the instrumented code
# in well under GCC's time.
if [[ ,$steps, == *,build,* ]]; then
  KCAD_BUILD_DIR=$build_dir KCAD_BUILD_TYPE=Debug "$root/scripts/build.sh" \
    -DKCAD_SANITIZE=ON -DKCAD_BUILD_BENCH=OFF -DKCAD_WERROR=ON -DKCAD_UNITY=ON "$@"
fi
[[ ,$steps, == *,test,* ]] || exit 0
cd "$build_dir"
# The shadow of a freed or new block up to 8 MB (the kernel's mesher takes 512 KB blocks by the
# thousand) is cleared in place rather than mapped afresh: each new mapping flushed the processor's
# address cache, a large part of the meshing tests' time. Only how the shadow is cleared changes.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:suppressions=$root/scripts/asan.supp:clear_shadow_mmap_threshold=1048576}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
