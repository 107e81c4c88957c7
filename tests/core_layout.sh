#!/usr/bin/env bash
# Keeps the core's layers pointing down: every folder of core/ has a place in one order, and a file
# includes only from its own folder and the folders below it; B-rep text reaches the kernel through
# one guarded reader (core/features/brep_text.cpp). Prints the order and every arrow between folders.
# `core_layout.sh --self-test` shows that an include running up the order is caught.
set -euo pipefail

# The folders from the bottom up.
order=(base document sketch features commands sheetmetal exchange scan cam project sketch_commands
       modelling_commands mcp)

# Includes that may run up the order, as "<file pattern> <folder included>" (the pattern as bash's
# [[ == ]] takes it), each with its reason.
allowed=(
    # The sketch object is a document object that holds sketch entities and constraints.
    "core/document/* sketch"
    # The catalogues and the list of every command's catalogue name the commands they register.
    "core/commands/*_catalogue.* *"
    "core/commands/core_commands.* *"
    # Still to come down: the document's expression walks know the hole, thread and pattern
    # features' settings; sketch regions and projected entities are built by feature geometry;
    # sketches and references follow fitted primitives of scans; the feature kind table lists the
    # sheet-metal kinds.
    "core/document/expression_holders.cpp features"
    "core/document/sketch_references.h features"
    "core/document/sketch_update.cpp features"
    "core/document/sketch_update.cpp scan"
    "core/document/resolve_reference.cpp scan"
    "core/features/param_feature_kinds.cpp sheetmetal"
)

# check_layout <root>: prints the order and the arrows, names each include that runs up; fails on one.
check_layout() {
    local root=$1 failed=0 folder
    for folder in "$root"/core/*/; do
        folder=$(basename "$folder")
        if [[ " ${order[*]} " != *" $folder "* ]]; then
            echo "core/$folder has no place in the order of tests/core_layout.sh." >&2
            failed=1
        fi
    done
    echo "Order, bottom first: ${order[*]}"
    (cd "$root" && grep -rnE --include='*.h' --include='*.cpp' \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]core/[a-z_0-9]+/' core || true) |
        awk -v order="${order[*]}" -v allowed="$(printf '%s\n' "${allowed[@]}")" '
            BEGIN {
                n = split(order, names, " ")
                for (i = 1; i <= n; i++) rank[names[i]] = i
                m = split(allowed, rows, "\n")
                for (i = 1; i <= m; i++) {
                    if (split(rows[i], parts, " ") != 2) continue
                    pattern = parts[1]
                    gsub(/[.]/, "[.]", pattern)
                    gsub(/[*]/, ".*", pattern)
                    allowFile[++k] = "^" pattern "$"
                    allowTo[k] = parts[2]
                }
            }
            {
                file = $0; sub(/:.*/, "", file)
                line = $0; sub(/^[^:]*:[0-9]+:/, "", line)
                to = line; sub(/^[^"<]*["<]core\//, "", to); sub(/\/.*/, "", to)
                split(file, path, "/"); from = path[2]
                if (from == to) next
                count[from " -> " to]++
                if (!(from in rank) || !(to in rank) || rank[to] < rank[from]) next
                for (i = 1; i <= k; i++) {
                    if (file ~ allowFile[i] && (allowTo[i] == "*" || allowTo[i] == to)) {
                        up[from " -> " to] = 1
                        next
                    }
                }
                printf "%s: includes from core/%s, which is above core/%s: %s\n", file, to, from, line > "/dev/stderr"
                bad = 1
            }
            END {
                for (a in count) printf "  %-40s %5d%s\n", a, count[a], (a in up ? "  (up, allowed)" : "") | "sort"
                close("sort")
                exit bad
            }' || failed=1
    return "$failed"
}

if [[ "${1:-}" == "--self-test" ]]; then
    # A scratch tree in which the base folder includes the document: the check must refuse it.
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/core/base" "$scratch/core/document"
    printf '#include "core/base/a.h"\n' >"$scratch/core/document/b.h"
    printf '#pragma once\n' >"$scratch/core/base/a.h"
    check_layout "$scratch" >/dev/null 2>&1 || { echo "self-test: a downward tree was refused" >&2; exit 1; }
    printf '#include "core/document/b.h"\n' >>"$scratch/core/base/a.h"
    if check_layout "$scratch" >/dev/null 2>&1; then
        echo "self-test: an include from core/base up to core/document was let through" >&2
        exit 1
    fi
    echo "self-test: an include running up the order is refused"
    exit 0
fi

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
failed=0
check_layout "$root" || failed=1

cd "$root"
readers='BRepTools::Read|BinTools::Read|BRepTools_ShapeSet|BinTools_ShapeSet'
if grep -rnE "$readers" core app | grep -v '^core/features/brep_text\.cpp:'; then
    echo "B-rep text is read only by geometry::readBrepText (core/features/brep_text.h)." >&2
    failed=1
fi

exit "$failed"
