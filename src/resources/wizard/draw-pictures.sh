#!/usr/bin/env bash
# Draws the new-project wizard's own pictures (ImageMagick): the image and
# page document buttons and the zoom sign beside the icon size slider. The
# pictures are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
c() { local out="${@: -1}"; convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "$out"; }
L='#c4c7d2'

# Image document: a sheet with a folded corner holding a landscape.
c -size 64x64 xc:none -fill none -stroke "$L" -strokewidth 3 \
  -draw "polyline 12,4 40,4 52,16 52,60 12,60 12,4" -draw "polyline 40,4 40,16 52,16" \
  -fill "$L" -stroke none -draw "polygon 18,52 28,36 35,45 39,40 46,52" \
  -draw "circle 40,28 40,32" "PNG32:image_doc.png"

# Page document: the same sheet, empty.
c -size 64x64 xc:none -fill none -stroke "$L" -strokewidth 3 \
  -draw "polyline 12,4 40,4 52,16 52,60 12,60 12,4" -draw "polyline 40,4 40,16 52,16" \
  "PNG32:empty_doc.png"

# Zoom sign: a small and a large square, the icon sizes the slider spans.
c -size 48x48 xc:none -fill none -stroke "$L" -strokewidth 2 \
  -draw "rectangle 4,30 14,40" -draw "rectangle 20,10 44,40" "PNG32:wizard_zoom@2x.png"
