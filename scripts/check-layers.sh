#!/usr/bin/env bash
# Keeps src/ a downward stack of folders: a file may include only its own folder and folders below
# it. Reads every quoted #include in src/ (headers and sources), derives the folder-to-folder
# edges, and fails naming file and line for every include that points up the stack or into a
# folder it may not reach; then prints any circle the edges close.
#   scripts/check-layers.sh [SRC_DIR]     (default: src/ of this checkout)
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}

# Bottom to top. diagnostics sits beside the stack, on bridge and platform only.
stack=(platform bridge math geometry scene render texture shading mesh pod)
declare -A rank
for i in "${!stack[@]}"; do rank[${stack[$i]}]=$i; done
declare -A beside=([diagnostics]="platform bridge")

allowed() {  # allowed FROM TO
    local from=$1 to=$2
    [ "$from" = "$to" ] && return 0
    if [ -n "${beside[$from]:-}" ]; then
        [[ " ${beside[$from]} " == *" $to "* ]]
        return
    fi
    [ -n "${rank[$from]:-}" ] && [ -n "${rank[$to]:-}" ] && [ "${rank[$to]}" -lt "${rank[$from]}" ]
}

failures=0
declare -A edges
while IFS=: read -r file line text; do
    rel=${file#"$src"/}
    from=${rel%%/*}
    to=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
    [ "$to" = "$text" ] && continue  # not a folder-qualified include
    [ -d "$src/$to" ] || continue     # a system or third-party header in quotes
    if [ -z "${rank[$from]:-}" ] && [ -z "${beside[$from]:-}" ]; then
        echo "src/$rel:$line: folder '$from' has no place in the layer stack" >&2
        failures=$((failures + 1))
        continue
    fi
    [ "$from" != "$to" ] && edges["$from $to"]=1
    if ! allowed "$from" "$to"; then
        echo "src/$rel:$line: '$from' may not include '$to' (${text//[[:space:]]*#/#})" >&2
        failures=$((failures + 1))
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src" --include='*.h' --include='*.cpp')

# Circles among the folders, found by depth-first search over the derived edges.
declare -A colour
circle=""
visit() {
    local node=$1 path=$2 e next
    colour[$node]=grey
    for e in "${!edges[@]}"; do
        [ "${e%% *}" = "$node" ] || continue
        next=${e#* }
        if [ "${colour[$next]:-}" = grey ]; then
            circle="$path -> $next"
            return
        fi
        [ -z "${colour[$next]:-}" ] && visit "$next" "$path -> $next"
        [ -n "$circle" ] && return
    done
    colour[$node]=black
}
for e in "${!edges[@]}"; do
    node=${e%% *}
    [ -z "${colour[$node]:-}" ] && visit "$node" "$node"
    [ -n "$circle" ] && break
done
if [ -n "$circle" ]; then
    echo "folders include each other in a circle: $circle" >&2
    failures=$((failures + 1))
fi

if [ "$failures" -gt 0 ]; then
    echo "layer check: $failures problem(s); the stack is ${stack[*]} (bottom to top)," \
        "diagnostics beside on ${beside[diagnostics]}" >&2
    exit 1
fi
echo "layer check: ${#edges[@]} folder edges, all downward"
