#!/bin/sh
# Runs reexport_bench five times over and prints the median CPU time of each benchmark and the
# ratio of exporting again over an existing package to exporting into a fresh folder, with the
# load average the figures were taken under. Usage: reexport_ratio.sh [BUILD_DIR]
set -eu
build=${1:-build/test}
uptime
"$build/bench/export/reexport_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
medians = {b["run_name"]: b["cpu_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"}
fresh, again = medians["exportIntoFreshFolder"], medians["exportOverExistingPackage"]
print(f"fresh folder {fresh:.1f} ms, over an existing package {again:.1f} ms (CPU, medians of 5)")
print(f"ratio {again / fresh:.2f}")
'
