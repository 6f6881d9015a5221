#!/usr/bin/env bash
# Draws the icons of the transform panel and of the mask and pencil option
# rows (ImageMagick). The pictures are committed; run this again only to
# change them.
set -euo pipefail
cd "$(dirname "$0")"
c() { local out="${@: -1}"; convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "$out"; }

F='#c8cad0'   # shapes
E='#30323a'   # their outline
B='#2a82da'   # the line they align to

# Alignment: two bars of different lengths and the blue line they meet.
bars() { # name line bar1 bar2
  c -size 16x16 xc:none -stroke $B -strokewidth 1 -draw "$2" \
    -fill $F -stroke $E -strokewidth 1 -draw "$3" -draw "$4" "PNG32:$1.png"
}
bars shape_align_left       "line 1,0 1,15"   "rectangle 2,3 12,6"  "rectangle 2,9 8,12"
bars shape_align_right      "line 14,0 14,15" "rectangle 3,3 13,6"  "rectangle 7,9 13,12"
bars shape_align_top        "line 0,1 15,1"   "rectangle 3,2 6,12"  "rectangle 9,2 12,8"
bars shape_align_bottom     "line 0,14 15,14" "rectangle 3,3 6,13"  "rectangle 9,7 12,13"
bars shape_align_center     "line 7.5,0 7.5,15" "rectangle 2,3 13,6" "rectangle 4,9 11,12"
bars shape_align_middle     "line 0,7.5 15,7.5" "rectangle 3,2 6,13" "rectangle 9,4 12,11"
# Spreading: three equal shapes spaced along the axis between two lines.
c -size 16x16 xc:none -stroke $B -draw "line 0,1 0,14" -draw "line 15,1 15,14" \
  -fill $F -stroke $E -draw "rectangle 2,4 4,11" -draw "rectangle 7,4 9,11" -draw "rectangle 11,4 13,11" \
  "PNG32:shape_align_horizontal.png"
c -size 16x16 xc:none -stroke $B -draw "line 1,0 14,0" -draw "line 1,15 14,15" \
  -fill $F -stroke $E -draw "rectangle 4,2 11,4" -draw "rectangle 4,7 11,9" -draw "rectangle 4,11 11,13" \
  "PNG32:shape_align_vertical.png"

# Check boxes, 13 x 13: plain, hovered (blue rim), pressed (darker box).
box() { # name fill rim tick
  local draw=(-fill "$2" -stroke "$3" -draw "roundrectangle 0,0 12,12 2,2")
  if [ -n "$4" ]; then
    draw+=(-fill none -stroke "$4" -strokewidth 2 -draw "polyline 3,6.5 5.5,9 10,3.5")
  fi
  c -size 13x13 xc:none "${draw[@]}" "PNG32:$1.png"
}
box checkbox_unchecked         '#f2f2f2' '#7d7f88' ''
box checkbox_unchecked_hover   '#f2f2f2' $B        ''
box checkbox_unchecked_pressed '#cfd1d6' $B        ''
box checkbox_checked           '#f2f2f2' '#7d7f88' $B
box checkbox_checked_hover     '#f2f2f2' $B        $B
box checkbox_checked_pressed   '#cfd1d6' $B        $B

# Spin box and drop-down arrows: small dark wedges.
c -size 7x4 xc:none -fill '#3a3c44' -stroke none -draw "polygon 0,3.5 3.5,0 7,3.5" "PNG32:arrow_up.png"
c -size 7x4 xc:none -fill '#3a3c44' -stroke none -draw "polygon 0,0 7,0 3.5,3.5" "PNG32:arrow_down.png"

# Mask row: inversion (a square half filled), painting (a brush dot) and
# clearing (an eraser).
c -size 16x16 xc:none -fill none -stroke $F -draw "rectangle 2,2 13,13" \
  -fill $F -stroke none -draw "polygon 2,2 13,2 2,13" "PNG32:stock_filters_invert.png"
c -size 16x16 xc:none -fill $F -stroke $E -draw "circle 6,10 6,5" \
  -stroke $B -strokewidth 2 -draw "line 9,7 14,2" "PNG32:mask_painter.png"
c -size 16x16 xc:none -fill $B -stroke $E -draw "polygon 1,10 7,4 12,9 6,15" \
  -fill $F -draw "polygon 7,4 10,1 15,6 12,9" "PNG32:mask_cleaner.png"
