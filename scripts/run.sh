#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it from its own run directory (./run),
# which keeps the database, groups, settings and pictures between runs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLMARK_BUILD_TESTS=OFF -DQUILLMARK_BUILD_BENCH=OFF
cmake --build "$top/build/release" --target quillmark
mkdir -p "$top/run"
install -m 755 "$top/build/release/quillmark" "$top/run/quillmark"
cd "$top/run"
exec ./quillmark "$@"
