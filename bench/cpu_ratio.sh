#!/bin/sh
# The ratio of two benchmarks of one program in CPU time, medians of five runs each, with the
# load average the figures were taken under (the machine may be shared: read it beside them).
# Usage: bench/cpu_ratio.sh PROGRAM MEASURED YARDSTICK
#   bench/cpu_ratio.sh build/test/bench/export/reexport_bench exportOverExistingPackage exportIntoFreshFolder
#   bench/cpu_ratio.sh build/test/bench/item_fetch/copy_pipeline_bench \
#     copyThroughTheProgram/process_time copyThroughAPlainPipeline/process_time
set -eu
program=$1 measured=$2 yardstick=$3
uptime
"$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
  python3 -c '
import json, sys
measured, yardstick = sys.argv[1], sys.argv[2]
medians = {b["run_name"]: b["cpu_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"}
print(f"{measured} {medians[measured]:.2f}, {yardstick} {medians[yardstick]:.2f} (CPU, medians of 5)")
print(f"ratio {medians[measured] / medians[yardstick]:.2f}")
' "$measured" "$yardstick"
