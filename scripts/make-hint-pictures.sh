#!/usr/bin/env bash
# Draws the three hint pictures (PNG with alpha) into resources/hints. Run again after changing a
# text; the pictures are kept in the repository.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
font=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
draw() {  # name width height text
  local name=$1 w=$2 h=$3 text=$4
  convert -size "${w}x${h}" xc:none \
    -fill 'rgba(255,244,170,0.93)' -stroke '#d08a00' -strokewidth 2 \
    -draw "roundrectangle 1,1 $((w - 2)),$((h - 2)) 12,12" \
    -stroke none -fill '#7a3b00' -font "$font" -pointsize 15 \
    -size "$((w - 24))x$((h - 16))" -gravity center -background none caption:"$text" \
    -gravity center -composite "PNG32:$top/resources/hints/$name.png"
}
draw help1 251 97 '第一步: 在"所有分组"上点右键, 选择"添加分组"'
draw help2 211 63 '第二步: 在这里点右键, 选择下载方式'
draw help3 229 101 '第三步: 下载完成后, 点击"导出商品文件"'
