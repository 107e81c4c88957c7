#!/usr/bin/env bash
# The desktop program starts without the kernel's data-exchange libraries: they come with the STEP
# module, which the core loads when a STEP file is first read or written.
# Usage: startup_libraries.sh <program> <STEP module>
set -euo pipefail
program=$1
module=$2
exchange='libTK(XDESTEP|STEP|STEPAttr|STEP209|STEPBase|XSBase|XCAF|VCAF|LCAF|CAF|CDF)\.so'
if ldd "$program" | grep -E "$exchange"; then
    echo "$program loads the libraries above at start; they belong in the STEP module." >&2
    exit 1
fi
# The module itself must bring them, or the test above proves nothing.
if ! ldd "$module" | grep -qE 'libTKXDESTEP\.so'; then
    echo "$module does not load the STEP translator's library." >&2
    exit 1
fi
echo "$(ldd "$program" | wc -l) libraries at start; none of the data-exchange ones."
