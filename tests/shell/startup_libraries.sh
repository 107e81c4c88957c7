#!/usr/bin/env bash
# The desktop program starts without the kernel's data-exchange libraries: they come with the STEP
# module, which the core loads when a STEP file is first read or written.
# Usage: startup_libraries.sh <program> <STEP module>
set -euo pipefail
program=$1
module=$2
exchange='libTK(XDESTEP|STEP|STEPAttr|STEP209|STEPBase|XSBase|XCAF|VCAF|LCAF|CAF|CDF)\.so'
# Each list is read whole before it is searched: a search that stops at its first match would
# leave ldd writing into a closed pipe.
at_start=$(ldd "$program")
with_module=$(ldd "$module")
if grep -E "$exchange" <<<"$at_start"; then
    echo "$program loads the libraries above at start; they belong in the STEP module." >&2
    exit 1
fi
# The module itself must bring them, or the test above proves nothing.
if ! grep -qE 'libTKXDESTEP\.so' <<<"$with_module"; then
    echo "$module does not load the STEP translator's library." >&2
    exit 1
fi
echo "$(wc -l <<<"$at_start") libraries at start; none of the data-exchange ones."
