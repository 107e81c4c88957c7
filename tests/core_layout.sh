#!/usr/bin/env bash
# Keeps the core's layers pointing down: a folder never includes from a folder built on top of it,
# and B-rep text reaches the kernel through one guarded reader (core/features/brep_text.cpp).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
failed=0

# forbid <folder> <folder it must not include from>...
forbid() {
    local from=$1
    shift
    for to in "$@"; do
        if grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]core/$to/" "core/$from"; then
            echo "core/$from must not include from core/$to (it is built on top of core/$from)." >&2
            failed=1
        fi
    done
}

forbid project modelling_commands
forbid document commands sketch_commands
forbid sketch sketch_commands

readers='BRepTools::Read|BinTools::Read|BRepTools_ShapeSet|BinTools_ShapeSet'
if grep -rnE "$readers" core app | grep -v '^core/features/brep_text\.cpp:'; then
    echo "B-rep text is read only by geometry::readBrepText (core/features/brep_text.h)." >&2
    failed=1
fi

exit "$failed"
