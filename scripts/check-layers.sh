#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer, or when a core file includes Qt.
# Layers, lowest first; a folder may include its own headers and those of the folders before it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
layers=(textutil base product net settings productlist groups media package export acquisition app ui)

rank_of() {
  local i
  for i in "${!layers[@]}"; do
    if [ "${layers[$i]}" = "$1" ]; then echo "$i"; return; fi
  done
  echo -1
}

cd "$top/src"
status=0
while IFS= read -r file; do
  folder=${file%%/*}
  rank=$(rank_of "$folder")
  if [ "$rank" -lt 0 ]; then
    echo "check-layers: src/$file is in a folder that is no layer ($folder)"
    status=1
    continue
  fi
  while IFS= read -r header; do
    target=${header%%/*}
    target_rank=$(rank_of "$target")
    if [ "$target_rank" -gt "$rank" ]; then
      echo "check-layers: src/$file includes src/$header, a header of the higher layer $target/"
      status=1
    fi
  done < <(sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+\/[^"]+)".*/\1/p' "$file")
  if [ "$folder" != ui ] && grep -q -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file"; then
    echo "check-layers: src/$file includes a Qt header; Qt belongs in src/ui/"
    status=1
  fi
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort)

if [ "$status" -eq 0 ]; then echo "check-layers: every include points down"; fi
exit "$status"
