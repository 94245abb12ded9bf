#!/usr/bin/env bash
# Installs what is missing, checks that every include points down the layers, builds everything
# and runs every test: the normal build (core and window tests), the Debian package made from that
# build and checked unpacked (scripts/check-package.sh), the core tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then under ThreadSanitizer, and each fuzz
# target for a while.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
fuzz_seconds=${QUILLMARK_FUZZ_SECONDS:-60}
# A compiler cache, when the machine has one, makes the three builds below share their work.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
"$top/scripts/install-deps.sh"

echo "== layer check"
"$top/scripts/check-layers.sh"

echo "== build and test (all targets)"
cmake -S "$top" -B "$top/build/test" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build/test" -j "$jobs"
# scripts/run.sh takes the programs from these places in its own build folder.
for program in quillmark quillmark-webengine.so tools/quillmark-demo-service tools/cli/quillmark-cli; do
  [ -x "$top/build/test/$program" ] || { echo "test.sh: build/test/$program missing, where run.sh expects it"; exit 1; }
done
# The window tests that show the browser view need a display; the rest run offscreen.
# Only tests bound by time (label "timing": clocks, threads, sockets, the window) get a second try
# on a loaded machine; every other test, and every test of the sanitizer stages, runs once.
xvfb-run -a -s "-screen 0 1280x800x24" \
  ctest --test-dir "$top/build/test" --output-on-failure -j "$jobs" --timeout 600 -LE timing
xvfb-run -a -s "-screen 0 1280x800x24" \
  ctest --test-dir "$top/build/test" --output-on-failure -j "$jobs" --timeout 600 -L timing --repeat until-pass:2

echo "== the Debian package, made from this build and checked unpacked"
deb=$("$top/scripts/package.sh" "$top/build/test" | tail -n 1)
"$top/scripts/check-package.sh" "$deb"

echo "== core tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$top" -B "$top/build/asan" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug \
  -DQUILLMARK_SANITIZE=ON -DQUILLMARK_BUILD_APP=OFF -DQUILLMARK_BUILD_BENCH=OFF
cmake --build "$top/build/asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$top/build/asan" --output-on-failure -j "$jobs" --timeout 900

echo "== core tests under ThreadSanitizer"
cmake -S "$top" -B "$top/build/tsan" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLMARK_SANITIZE_THREAD=ON -DQUILLMARK_BUILD_APP=OFF -DQUILLMARK_BUILD_BENCH=OFF
cmake --build "$top/build/tsan" -j "$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$top/scripts/tsan.supp \
  ctest --test-dir "$top/build/tsan" --output-on-failure -j "$jobs" --timeout 900

if command -v clang++ >/dev/null; then
  echo "== fuzz targets, ${fuzz_seconds} s each"
  cmake -S "$top" -B "$top/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQUILLMARK_FUZZ=ON \
    -DQUILLMARK_BUILD_APP=OFF -DQUILLMARK_BUILD_TESTS=OFF -DQUILLMARK_BUILD_BENCH=OFF
  cmake --build "$top/build/fuzz" -j "$jobs"
  shopt -s nullglob
  for fuzzer in "$top"/build/fuzz/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus="$top/build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "$top/fuzz/seeds/$name" ] && seeds=("$top/fuzz/seeds/$name")
    echo "-- $name"
    "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      "$corpus" "${seeds[@]}" 2>&1 | tail -n 15
    test "${PIPESTATUS[0]}" -eq 0
  done
else
  echo "== clang not found: fuzz targets skipped"
fi
echo "test.sh: all stages passed"
