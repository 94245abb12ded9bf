#!/usr/bin/env bash
# Do the tests notice a wrong line? Applies one-line mutants to a source file one at a time,
# rebuilds the given targets, runs the tests matching a ctest regex, and prints the mutants no test
# caught. The source file is always put back, also on Ctrl-C. For developers; not part of the tests.
#
#   scripts/mutation-check.sh SOURCE MUTANTS BUILD_DIR CTEST_REGEX TARGET...
#
# MUTANTS has one mutant a line: line number, text to find on that line, its replacement, separated
# by tabs (an empty replacement deletes the text). Blank lines and lines starting with # are skipped.
# Killed: the build fails or a test fails. A mutant whose text is not on its line is told, not run.
set -uo pipefail

if [ $# -lt 5 ]; then
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
source_file=$1 mutants=$2 build_dir=$3 regex=$4
shift 4
targets=("$@")

backup=$(mktemp)
cp -p "$source_file" "$backup"
# A plain copy gives the file a new time, so the next build compiles it again.
restore() { cp "$backup" "$source_file" && rm -f "$backup"; }
trap restore EXIT
trap 'exit 130' INT TERM

killed=0 survivors=() missed=()
while IFS=$'\t' read -r line find replace || [ -n "$line" ]; do
  case $line in '' | '#'*) continue ;; esac
  label="$line: $find -> $replace"
  # Replaces the first occurrence of the text on that line, literally (ENVIRON keeps backslashes).
  if ! N=$line F=$find R=$replace awk '
      NR == ENVIRON["N"] + 0 { i = index($0, ENVIRON["F"]); if (!i) exit 1
        $0 = substr($0, 1, i - 1) ENVIRON["R"] substr($0, i + length(ENVIRON["F"])); hit = 1 }
      { print } END { exit !hit }' "$backup" >"$source_file"; then
    missed+=("$label")
    cp "$backup" "$source_file"
    continue
  fi
  if cmake --build "$build_dir" --target "${targets[@]}" >/dev/null 2>&1 &&
    ctest --test-dir "$build_dir" -R "$regex" --timeout 300 >/dev/null 2>&1; then
    survivors+=("$label")
    echo "survived  $label"
  else
    killed=$((killed + 1))
    echo "killed    $label"
  fi
  cp "$backup" "$source_file"
done <"$mutants"

# The original file rebuilt, so that the build directory matches the source again.
cmake --build "$build_dir" --target "${targets[@]}" >/dev/null 2>&1

echo "killed $killed, survived ${#survivors[@]}, not applied ${#missed[@]}"
for label in "${missed[@]}"; do echo "not applied: $label"; done
for label in "${survivors[@]}"; do echo "survivor: $label"; done
[ ${#survivors[@]} -eq 0 ]
