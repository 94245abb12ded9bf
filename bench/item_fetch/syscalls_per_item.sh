#!/bin/sh
# System calls per copied item, the program's and the plain pipeline's, from one traced run of
# copy_pipeline_bench. The demo service runs in the same process, so its calls are counted on both
# sides alike. Items are told apart by the emptying of the picture folder before each; the median
# over the items of each side, then the calls made most.
# Usage: bench/item_fetch/syscalls_per_item.sh build/test/bench/item_fetch/copy_pipeline_bench
set -eu
program=$1
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
strace -f -qq -o "$trace" "$program" --benchmark_filter=copyThrough --benchmark_min_time=0.5 >/dev/null 2>&1
python3 - "$trace" <<'PY'
import collections, re, statistics, sys
items = collections.defaultdict(list)  # picture folder -> the calls of each item
current = None
for line in open(sys.argv[1], errors="replace"):
    call = re.match(r"\d+\s+(\w+)\(", line)
    if not call:
        continue
    emptied = re.search(r'mkdir\("([^"]*)images/?", 0777\) = 0', line)
    if emptied:
        current = collections.Counter()
        items[emptied.group(1)].append(current)
    elif current is not None:
        current[call.group(1)] += 1
# The program makes the group's folder below the emptied one; the plain pipeline writes into it.
sides = {"program": [], "plain": []}
for runs in items.values():
    whole = runs[1:-1]  # the first warms up; the last may be cut by the run's end
    if whole:
        sides["program" if any(c["mkdir"] for c in whole) else "plain"].extend(whole)
for side, counted in sides.items():
    if not counted:
        continue
    total = collections.Counter()
    for c in counted:
        total.update(c)
    median = statistics.median(sum(c.values()) for c in counted)
    most = ", ".join(f"{name} {n / len(counted):.0f}" for name, n in total.most_common(10))
    print(f"{side}: {median:.0f} calls per item over {len(counted)} items ({most})")
PY
