#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on its own run directory (./run, given
# with --run-dir), which keeps the database, groups, settings and pictures between runs. The demo
# item-data service is started in the background first, unless something already listens on its
# port.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLMARK_BUILD_TESTS=OFF -DQUILLMARK_BUILD_BENCH=OFF
cmake --build "$top/build/release" --target quillmark quillmark-demo-service quillmark-cli
demo_port=18790
if ! (exec 3<>"/dev/tcp/127.0.0.1/$demo_port") 2>/dev/null; then
  mkdir -p "$top/run"
  nohup "$top/build/release/tools/quillmark-demo-service" --port "$demo_port" \
    --catalogue "$top/tools/demo_service/catalogue" >"$top/run/demo-service.log" 2>&1 &
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$demo_port") 2>/dev/null && break
    sleep 0.1
  done
  echo "run.sh: demo item-data service on http://127.0.0.1:$demo_port (log: run/demo-service.log)"
fi
mkdir -p "$top/run"
install -m 755 "$top/build/release/quillmark" "$top/run/quillmark"
# The browser engine's module, which the program loads from beside itself when it shows a web page.
install -m 755 "$top/build/release/quillmark-webengine.so" "$top/run/quillmark-webengine.so"
cd "$top/run"
exec ./quillmark --run-dir "$top/run" "$@"
