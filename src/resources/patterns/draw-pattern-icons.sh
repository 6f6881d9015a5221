#!/usr/bin/env bash
# Draws the pictures of the pattern tiles (ImageMagick). The pictures are
# committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
c() { local out="${@: -1}"; convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "$out"; }

# Placeholder of a tile before its preview: a light hatch in a frame.
c -size 64x64 xc:white -stroke '#c8cad0' -strokewidth 1 \
  -draw "line 0,16 16,0" -draw "line 0,32 32,0" -draw "line 0,48 48,0" -draw "line 0,64 64,0" \
  -draw "line 16,64 64,16" -draw "line 32,64 64,32" -draw "line 48,64 64,48" \
  -fill none -stroke '#9a9ca4' -draw "rectangle 0,0 63,63" "PNG32:fill.png"
# Remove: a light cross, drawn at twice the size for sharp high-density screens.
c -size 20x20 xc:none -stroke '#e8e8ea' -strokewidth 3 -draw "line 5,5 15,15" -draw "line 15,5 5,15" \
  "PNG32:close_bookmark@2x.png"
c -size 10x10 xc:none -stroke '#e8e8ea' -strokewidth 1.5 -draw "line 2.5,2.5 7.5,7.5" -draw "line 7.5,2.5 2.5,7.5" \
  "PNG32:close_bookmark.png"
# Copy: two overlapping sheets.
c -size 10x10 xc:none -fill none -stroke '#e8e8ea' -strokewidth 1 \
  -draw "rectangle 0.5,0.5 5.5,6.5" -fill '#1c1c1c' -draw "rectangle 3.5,2.5 8.5,8.5" "PNG32:copy_script.png"
