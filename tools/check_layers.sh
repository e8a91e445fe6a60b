#!/usr/bin/env bash
# Fails on an include that points upward in the layers of src/README.md: each folder of src/ may
# include only the folders at or below its own; a host only pc/, hosts/common/ and itself; SDL
# only the window host. Prints every offending include and the count.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"

# The system's layers, bottom first.
system=(pc state keys scene render display settings screens shell)

declare -A allowed
below=""
for layer in "${system[@]}"; do
  below="${below:+$below }$layer"
  allowed[$layer]="$below"
done
allowed[hosts/common]="pc hosts/common"
allowed[app]="${system[*]} hosts/common hosts/headless hosts/window hosts/terminal hosts/web app"

# The layer of a path inside src/: hosts/NAME for a front-end, else the first folder.
layer_of() {
  case "$1" in
    hosts/*) echo "hosts/$(echo "$1" | cut -d/ -f2)" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

upward=0
files=0
while IFS= read -r file; do
  rel="${file#"$src"/}"
  from="$(layer_of "$rel")"
  may="${allowed[$from]:-}"
  if [ -z "$may" ] && [[ "$from" == hosts/* ]]; then may="pc hosts/common $from"; fi
  if [ -z "$may" ]; then
    echo "$rel: folder '$from' is not in the layer table (tools/check_layers.sh, src/README.md)"
    upward=$((upward + 1))
    continue
  fi
  files=$((files + 1))
  while IFS=: read -r line target; do
    to="$(layer_of "$target")"
    if [[ " $may " != *" $to "* ]]; then
      echo "$rel:$line: includes \"$target\" ($from may include: $may)"
      upward=$((upward + 1))
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
           sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
  if [ "$from" != hosts/window ] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<SDL' "$file"; then
    echo "$rel: includes SDL outside hosts/window"
    upward=$((upward + 1))
  fi
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

echo "$files files checked, $upward upward includes"
[ "$upward" -eq 0 ]
