#!/usr/bin/env bash
# Builds the Debian package quillmark_<version>_<arch>.deb and prints its path as the last line.
#   scripts/package.sh            installs what is missing, configures a release build in
#                                 build/package and packages it
#   scripts/package.sh BUILD_DIR  packages a build folder that is configured and built already
#                                 (scripts/test.sh packages its own build this way)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 1 ]; then
  echo "usage: scripts/package.sh [BUILD_DIR]" >&2
  exit 2
fi
if [ $# -eq 1 ]; then
  build=$(cd "$1" && pwd)
  [ -f "$build/CPackConfig.cmake" ] || { echo "package.sh: $build is no configured build folder" >&2; exit 2; }
else
  build=$top/build/package
  "$top/scripts/install-deps.sh"
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$top" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DQUILLMARK_BUILD_TESTS=OFF -DQUILLMARK_BUILD_BENCH=OFF
fi
# Only what the package holds; in a build folder that has it all already, this does nothing.
cmake --build "$build" --target quillmark quillmark_webengine quillmark-cli quillmark-demo-service quillmark_man_pages
rm -f "$build"/package/quillmark_*.deb
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >"$build/package.log" 2>&1 ||
  { cat "$build/package.log" >&2; exit 1; }
shopt -s nullglob
debs=("$build"/package/quillmark_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "package.sh: cpack made no package (see $build/package.log)" >&2; exit 1; }
echo "${debs[0]}"
