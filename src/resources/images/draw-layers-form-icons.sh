#!/usr/bin/env bash
# Draws the active-section marks of the layers form (ImageMagick). The
# pictures are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
c() { local out="${@: -1}"; convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "$out"; }
D='#4a5360'
B='#2a82da'
G='#a0a6b0'

# A stack of two sheets: filled with a blue top sheet for the active section,
# grey outlines for the others.
c -size 16x16 xc:none -fill white -stroke $D -strokewidth 1 -draw "polygon 8,7 15,10.5 8,14 1,10.5" \
  -fill $B -draw "polygon 8,2 15,5.5 8,9 1,5.5" "PNG32:layersform_active_section.png"
c -size 16x16 xc:none -fill none -stroke $G -strokewidth 1 -draw "polygon 8,7 15,10.5 8,14 1,10.5" \
  -draw "polygon 8,2 15,5.5 8,9 1,5.5" "PNG32:layersform_no_active_section.png"
