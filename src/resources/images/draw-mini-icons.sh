#!/usr/bin/env bash
# Draws the "Add strokes" icon of the template-button strip (ImageMagick).
# The picture is committed; run this again only to change it.
set -euo pipefail
cd "$(dirname "$0")"
c() { local out="${@: -1}"; convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "$out"; }
B='#2a82da'

# A blue disc with a white plus.
c -size 64x64 xc:none -fill $B -stroke none -draw "circle 32,32 32,4" \
  -fill white -draw "roundrectangle 29,15 35,49 2,2" -draw "roundrectangle 15,29 49,35 2,2" \
  "PNG32:mini_resources/list_add.png"
