#!/usr/bin/env bash
# The idle memory of the window: starts the program under a virtual display (xvfb-run) in a fresh
# run directory, waits, and sums the proportional set size (Pss, shared pages split between the
# processes that map them) of the program and every process it started. Then lists the program's
# largest mappings. Other programs using the same libraries lower the figure: measure on a quiet
# machine.
#
#   scripts/measure-idle-memory.sh [PROGRAM] [SECONDS]
#
# PROGRAM defaults to build/release/quillmark (what scripts/run.sh builds); the browser engine's
# module beside it is copied along. SECONDS after the start (default 8) the figures are taken.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$top/build/release/quillmark}")
seconds=${2:-8}

if [ -z "${QUILLMARK_MEASURE_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" env QUILLMARK_MEASURE_DISPLAY=1 "$0" "$program" "$seconds"
fi

run=$(mktemp -d)
pid=
finish() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$run"
}
trap finish EXIT

# The run directory is the program's own folder.
cp "$program" "$run/quillmark"
module="$(dirname "$program")/quillmark-webengine.so"
[ -f "$module" ] && cp "$module" "$run/"
"$run/quillmark" --run-dir "$run" >"$run/program.log" 2>&1 &
pid=$!
sleep "$seconds"
if ! kill -0 "$pid" 2>/dev/null; then
  echo "measure-idle-memory: the program ended early:" >&2
  cat "$run/program.log" >&2
  exit 1
fi

# The program and its descendants, parents first.
processes() {
  local parent=$1 child
  echo "$parent"
  for child in $(pgrep -P "$parent" || true); do processes "$child"; done
}

pss_kb() { awk '/^Pss:/ { print $2 }' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
megabytes() { awk -v kb="$1" 'BEGIN { printf "%8.1f MB", kb / 1024 }'; }

total=0
for process in $(processes "$pid"); do
  kb=$(pss_kb "$process")
  total=$((total + kb))
  echo "$(megabytes "$kb")  $(tr '\0' ' ' <"/proc/$process/cmdline" | cut -c1-60) (pid $process)"
done
echo "$(megabytes "$total")  total Pss after $seconds s"

echo "largest mappings of the program:"
awk '/^[0-9a-f]+-[0-9a-f]+ / { name = ($6 == "" ? "[anonymous]" : $6) }
     /^Pss:/ { pss[name] += $2 }
     END { for (name in pss) printf "%8.1f MB  %s\n", pss[name] / 1024, name }' "/proc/$pid/smaps" |
  sort -rn | head -n 12
