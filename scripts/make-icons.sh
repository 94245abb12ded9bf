#!/usr/bin/env bash
# Renders the program's icon (packaging/icons/quillmark.svg) into the PNG sizes the menu uses,
# packaging/icons/<size>.png. Run again after changing the drawing; the PNGs are kept in the
# repository so that a build needs no SVG renderer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
for size in 16 24 32 48 64 128 256 512; do
  rsvg-convert -w "$size" -h "$size" "$top/packaging/icons/quillmark.svg" -o "$top/packaging/icons/$size.png"
done
