#!/usr/bin/env bash
# Fails on an include that points upward in the layers of src/README.md: each folder of src/ may
# include only the folders at or below its own; a host only pc/, hosts/shared/ and itself; SDL
# only the window host. Prints every offending include and the count.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"

# The system's layers, bottom first.
mapfile -t system < <(grep -E '^[a-z]' "$src/layers.txt")
hosts=()
for dir in "$src"/hosts/*/; do hosts+=("hosts/$(basename "$dir")"); done

declare -A allowed
below=""
for layer in "${system[@]}"; do
  below="${below:+$below }$layer"
  allowed[$layer]="$below"
done
allowed[hosts/shared]="pc hosts/shared"
allowed[app]="${system[*]} ${hosts[*]} app"
# The rank of a system layer, to tell an upward include from a sideways one.
declare -A rank
for i in "${!system[@]}"; do rank[${system[$i]}]=$i; done

# The layer of a path inside src/: hosts/NAME for a front-end, else the first folder.
layer_of() {
  case "$1" in
    hosts/*) echo "hosts/$(echo "$1" | cut -d/ -f2)" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

forbidden=0
files=0
while IFS= read -r file; do
  rel="${file#"$src"/}"
  from="$(layer_of "$rel")"
  may="${allowed[$from]:-}"
  if [ -z "$may" ] && [[ "$from" == hosts/* ]]; then may="pc hosts/shared $from"; fi
  if [ -z "$may" ]; then
    echo "$rel: folder '$from' is not in the layer table (src/layers.txt, src/README.md)"
    forbidden=$((forbidden + 1))
    continue
  fi
  files=$((files + 1))
  while IFS=: read -r line target; do
    to="$(layer_of "$target")"
    if [[ " $may " != *" $to "* ]]; then
      # Upward: from the system to a layer above it, a front-end or the app; from a front-end to
      # the app. Anything else is sideways (a front-end into the system or into another one).
      way=sideways
      if [ "$to" = app ] || { [ -n "${rank[$from]:-}" ] &&
         { [ -z "${rank[$to]:-}" ] || [ "${rank[$to]}" -gt "${rank[$from]}" ]; }; }; then
        way=upward
      fi
      echo "$rel:$line: $way include \"$target\" ($from may include: $may)"
      forbidden=$((forbidden + 1))
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
           sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
  if [ "$from" != hosts/window ] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<SDL' "$file"; then
    echo "$rel: includes SDL outside hosts/window"
    forbidden=$((forbidden + 1))
  fi
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

echo "$files files checked, $forbidden forbidden includes"
[ "$forbidden" -eq 0 ]
