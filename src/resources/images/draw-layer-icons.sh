#!/usr/bin/env bash
# Draws the icons of the layers panel and its rows (ImageMagick). The
# pictures are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
c() { local out="${@: -1}"; convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "$out"; }
D='#4a5360'
B='#2a82da'
R='#d04040'
G='#a0a6b0'

# Tool buttons of the panel.
c -size 16x16 xc:none -fill white -stroke $D -strokewidth 1 -draw "rectangle 1.5,1.5 10.5,14.5" \
  -strokewidth 1 -draw "line 3,5 9,5" -draw "line 3,8 9,8" -draw "line 3,11 7,11" \
  -stroke $B -strokewidth 2 -draw "line 12,8 12,15" -draw "line 8.5,11.5 15.5,11.5" "PNG32:layers_newspaper_plus.png"
c -size 16x16 xc:none -fill "${G}" -stroke $D -strokewidth 1 -draw "polygon 8,7 15,10.5 8,14 1,10.5" \
  -fill "${B}" -draw "polygon 8,2 15,5.5 8,9 1,5.5" "PNG32:layers_layer_shade.png"
c -size 16x16 xc:none -stroke $R -strokewidth 2.2 -draw "line 3.5,3.5 12.5,12.5" -draw "line 12.5,3.5 3.5,12.5" "PNG32:layers_cross.png"
arrange() { # $1 front square fill, $2 back square fill, $3 arrow path, $4 file
  c -size 16x16 xc:none -fill "$2" -stroke $D -strokewidth 1 -draw "rectangle 1.5,1.5 9.5,9.5" \
    -fill "$1" -draw "rectangle 6.5,6.5 14.5,14.5" -fill $B -stroke none -draw "$3" "PNG32:$4"
}
arrange white "$B" "polygon 11,1 15,5 11,5" layers_arrange_back.png
arrange white "$G" "polygon 11,2 14,5 11,5" layers_arrange_prev.png
arrange "$G" white "polygon 2,14 5,11 5,14" layers_arrange_next.png
arrange "$B" white "polygon 1,15 5,11 5,15" layers_arrange_front.png

# Row buttons: expand arrows, mask pin, z-mask pages, move, eye and lock.
c -size 12x12 xc:none -fill $D -draw "polygon 3,2 9,6 3,10" "PNG32:layers_arrow_right.png"
c -size 12x12 xc:none -fill $D -draw "polygon 2,3 10,3 6,9" "PNG32:layers_arrow_down.png"
c -size 11x16 xc:none -fill none -stroke $D -strokewidth 1.2 -draw "roundrectangle 2.5,1.5 8.5,7.5 2,2" \
  -draw "roundrectangle 2.5,8.5 8.5,14.5 2,2" -draw "line 5.5,5 5.5,11" "PNG32:layers_mask_rel.png"
c -size 11x16 xc:none -fill none -stroke $G -strokewidth 1.2 -draw "roundrectangle 2.5,1.5 8.5,6.5 2,2" \
  -draw "roundrectangle 2.5,9.5 8.5,14.5 2,2" "PNG32:layers_mask_no_rel.png"
page() { # the file, then the marks drawn on the page
  local out="$1"; shift
  c -size 16x16 xc:none -fill white -stroke $D -strokewidth 1 -draw "rectangle 3.5,1.5 12.5,14.5" \
    -stroke none -fill $B "$@" "PNG32:$out"
}
page layers_tmpl_page_o.png
page layers_tmpl_page_a.png -draw "circle 8,8 8,5.5"
page layers_tmpl_page_b.png -draw "circle 8,5 8,3.5" -draw "circle 8,11 8,9.5"
move() { # the colour, the file, then extra marks
  local colour="$1" out="$2"; shift 2
  c -size 16x16 xc:none -stroke "$colour" -strokewidth 1.4 -draw "line 8,2 8,14" -draw "line 2,8 14,8" \
    -fill "$colour" -stroke none -draw "polygon 8,0 11,3 5,3" -draw "polygon 8,16 11,13 5,13" \
    -draw "polygon 0,8 3,5 3,11" -draw "polygon 16,8 13,5 13,11" "$@" "PNG32:$out"
}
move $D layers_arrow_move.png
move $G layers_arrow_move_dsbl.png -stroke $R -strokewidth 1.6 -draw "line 2,14 14,2"
c -size 16x16 xc:none -fill none -stroke $D -strokewidth 1.2 -draw "path 'M 1,8 Q 8,1 15,8 Q 8,15 1,8 Z'" \
  -fill $D -stroke none -draw "circle 8,8 8,5.5" "PNG32:layers_eye.png"
c -size 16x16 xc:none -fill none -stroke $G -strokewidth 1.2 -draw "path 'M 1,8 Q 8,1 15,8 Q 8,15 1,8 Z'" \
  -stroke $R -strokewidth 1.6 -draw "line 2,14 14,2" "PNG32:layers_eye_off.png"
c -size 16x16 xc:none -fill none -stroke $D -strokewidth 1.6 -draw "arc 4.5,1.5 11.5,10.5 180,360" \
  -draw "line 4.5,6 4.5,8" -draw "line 11.5,6 11.5,8" -fill $D -stroke none -draw "rectangle 3,8 13,15" "PNG32:layers_lock.png"
c -size 16x16 xc:none -fill none -stroke $G -strokewidth 1.6 -draw "arc 8.5,0.5 15.5,9.5 180,360" \
  -draw "line 15.5,5 15.5,7" -fill $G -stroke none -draw "rectangle 1,8 11,15" "PNG32:layers_lock_open.png"
