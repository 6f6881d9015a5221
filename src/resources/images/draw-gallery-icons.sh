#!/usr/bin/env bash
# Draws the gallery dock's entry icons (ImageMagick): a folder, the way back
# to the holding folder, and the add placeholder. The pictures are committed;
# run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
c() { local out="${@: -1}"; convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "$out"; }
L='#dedede'
F='#e0b653'

c -size 64x64 xc:none -fill "$F" -stroke '#a07a22' -strokewidth 2 \
  -draw "path 'M 6,16 L 24,16 L 29,22 L 58,22 L 58,54 L 6,54 Z'" \
  -fill '#f1cf7a' -draw "path 'M 6,28 L 58,28 L 58,54 L 6,54 Z'" "PNG32:open_folder.png"
c -size 64x64 xc:none -fill none -stroke '#9a9ca3' -strokewidth 5 \
  -draw "path 'M 46,52 L 46,30 Q 46,22 38,22 L 16,22'" \
  -fill '#9a9ca3' -stroke none -draw "polygon 6,22 20,10 20,34" "PNG32:up_grey.png"
c -size 64x64 xc:none -fill none -stroke "$L" -strokewidth 2 -draw "stroke-dasharray 5 4 roundrectangle 6,6 58,58 8,8" \
  -stroke "$L" -strokewidth 5 -draw "line 32,18 32,46" -draw "line 18,32 46,32" "PNG32:add_item.png"
