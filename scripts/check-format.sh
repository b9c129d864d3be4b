#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format (the root .clang-format) makes of it.
#   scripts/check-format.sh            files changed against HEAD, staged or not, and new ones
#   scripts/check-format.sh --all      every tracked C++ file (what CI runs)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--all" ]; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <({ git diff --name-only HEAD -- '*.cpp' '*.h'
                           git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
fi
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
[ ${#existing[@]} -eq 0 ] && { echo "format check: nothing to check"; exit 0; }
clang-format --dry-run -Werror "${existing[@]}"
echo "format check: ${#existing[@]} file(s) formatted"
