#!/usr/bin/env bash
# Fails when a C++ source of the repository differs from what clang-format makes of it under the
# repository's .clang-format, and names the files. `source_format.sh <root> --fix` formats them.
set -euo pipefail
root=${1:?usage: source_format.sh <repository root> [--fix]}
cd "$root"
# Debian 12's clang-format (14) is the one the tree is formatted with; other versions differ.
format=$(command -v clang-format-14 || command -v clang-format) || {
  echo "clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
}
# The sources git knows of (new ones too), or every source of those folders outside a clone.
list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- \
      'core/*.cpp' 'core/*.h' 'app/*.cpp' 'app/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h'
  else
    find core app tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0
  fi
}
files=()
while IFS= read -r -d '' file; do files+=("$file"); done < <(list_sources)
if [ "${2:-}" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$format" -i
  exit 0
fi
differing=$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$format" --dry-run 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$differing" ]; then
  echo "These files differ from the repository's formatting (tests/source_format.sh <root> --fix formats them):"
  printf '    %s\n' $differing
  exit 1
fi
echo "${#files[@]} files formatted as .clang-format asks."
