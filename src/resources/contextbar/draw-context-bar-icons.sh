#!/usr/bin/env bash
# Draws the context bar's icons (ImageMagick): 16 x 16 line pictures in the
# light ink of the dark tool bar, each with a double-resolution twin. The
# pictures are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
L='#dcdfe9'
D='#7d8090'
B='#2a82da'
# name, size, then drawing options in 16-pixel units; the @2x twin is the
# same drawing scaled by 2.
icon() {
  local name=$1 size=$2; shift 2
  for k in 1 2; do
    local out=$name.png
    [ $k = 2 ] && out=$name@2x.png
    convert -size $((size * k))x$((size * k)) xc:none -fill none -stroke "$L" -strokewidth 1.2 \
      -draw "scale $k,$k" "$@" -strip -define png:exclude-chunks=date,time "PNG32:$out"
  done
}
# Positions: an origin mark alone (absolute) or with an offset arrow (relative).
icon absolute_pos 16 -draw "line 2,8 14,8" -draw "line 8,2 8,14" -draw "circle 8,8 8,5"
icon relative_pos 16 -draw "circle 4,12 4,10" -draw "line 5.5,10.5 13,3" -draw "polyline 9,3 13,3 13,7"
icon absolute_pos_d 16 -stroke "$D" -draw "line 2,8 14,8" -draw "line 8,2 8,14" -draw "circle 8,8 8,5"
icon relative_pos_d 16 -stroke "$D" -draw "circle 4,12 4,10" -draw "line 5.5,10.5 13,3" -draw "polyline 9,3 13,3 13,7"
# Link of width and height: chain links joined or apart.
icon linked 16 -draw "roundrectangle 1.5,5.5 8.5,10.5 2.5,2.5" -draw "roundrectangle 7.5,5.5 14.5,10.5 2.5,2.5"
icon unlinked 16 -draw "roundrectangle 0.5,5.5 6.5,10.5 2.5,2.5" -draw "roundrectangle 9.5,5.5 15.5,10.5 2.5,2.5"
# Flips: a shape and its mirror image across the axis.
icon reflection_v 16 -draw "line 1,8 15,8" -fill "$L" -draw "polygon 4,6 12,6 8,2" -fill none -draw "polygon 4,10 12,10 8,14"
icon reflection_h 16 -draw "line 8,1 8,15" -fill "$L" -draw "polygon 6,4 6,12 2,8" -fill none -draw "polygon 10,4 10,12 14,8"
# Alignment: two bars against a line.
icon align_left 16 -draw "line 2,1 2,15" -fill "$L" -draw "rectangle 4,3 13,6" -draw "rectangle 4,10 9,13"
icon align_h_center 16 -draw "line 8,1 8,15" -fill "$L" -draw "rectangle 3,3 13,6" -draw "rectangle 5,10 11,13"
icon align_right 16 -draw "line 14,1 14,15" -fill "$L" -draw "rectangle 3,3 12,6" -draw "rectangle 7,10 12,13"
icon align_top 16 -draw "line 1,2 15,2" -fill "$L" -draw "rectangle 3,4 6,13" -draw "rectangle 10,4 13,9"
icon align_v_center 16 -draw "line 1,8 15,8" -fill "$L" -draw "rectangle 3,3 6,13" -draw "rectangle 10,5 13,11"
icon align_bottom 16 -draw "line 1,14 15,14" -fill "$L" -draw "rectangle 3,3 6,12" -draw "rectangle 10,7 13,12"
# A form grid with the new row or column filled in.
grid='rectangle 2.5,2.5 13.5,13.5'
icon insert_row_above 16 -draw "$grid" -draw "line 6.2,2.5 6.2,13.5" -draw "line 9.8,2.5 9.8,13.5" -draw "line 2.5,9.8 13.5,9.8" -fill "$B" -draw "rectangle 2.5,2.5 13.5,6.2"
icon insert_row_below 16 -draw "$grid" -draw "line 6.2,2.5 6.2,13.5" -draw "line 9.8,2.5 9.8,13.5" -draw "line 2.5,6.2 13.5,6.2" -fill "$B" -draw "rectangle 2.5,9.8 13.5,13.5"
icon insert_row_left 16 -draw "$grid" -draw "line 2.5,6.2 13.5,6.2" -draw "line 2.5,9.8 13.5,9.8" -draw "line 9.8,2.5 9.8,13.5" -fill "$B" -draw "rectangle 2.5,2.5 6.2,13.5"
icon insert_row_right 16 -draw "$grid" -draw "line 2.5,6.2 13.5,6.2" -draw "line 2.5,9.8 13.5,9.8" -draw "line 6.2,2.5 6.2,13.5" -fill "$B" -draw "rectangle 9.8,2.5 13.5,13.5"
# Nodes: a curve opened, closed, smoothed or cornered at a node.
icon open_node 16 -draw "path 'M 6,3 C 1,4 1,12 6,13'" -draw "path 'M 10,3 C 15,4 15,12 10,13'" -fill "$L" -draw "rectangle 6.5,1.5 9.5,4.5"
icon close_node 16 -draw "ellipse 8,8 6,5 0,360" -fill "$L" -draw "rectangle 6.5,1.5 9.5,4.5"
icon smooth_node 16 -draw "path 'M 1,13 C 4,3 12,3 15,13'" -draw "line 2,5 14,5" -fill "$L" -draw "circle 8,5 8,7"
icon unsmooth_node 16 -draw "polyline 1,14 8,4 15,14" -fill "$L" -draw "rectangle 6,2 10,6"
# Strokes: cutting, cutting everywhere, crossing.
icon cross_strokes 16 -draw "line 1,4 15,4" -draw "line 1,8 6,8" -draw "line 10,8 15,8" -draw "line 1,12 15,12" -stroke "$B" -draw "line 8,1 8,15"
icon crossed_strokes_global 16 -draw "line 1,4 15,4" -draw "line 1,8 15,8" -draw "line 1,12 15,12" -stroke "$B" -draw "rectangle 4.5,1.5 11.5,14.5"
icon crossed_strokes 16 -draw "line 1,4 15,4" -draw "line 1,10 15,10" -draw "line 4,1 4,15" -draw "line 11,1 11,15"
# 3D: a cube; mask by form: a form outline holding a filled shape.
icon button_3d 16 -draw "polygon 2,5 8,2 14,5 8,8" -draw "line 2,5 2,11" -draw "line 14,5 14,11" -draw "line 8,8 8,14" -draw "polyline 2,11 8,14 14,11"
icon mask_by_form 16 -draw "roundrectangle 1.5,1.5 14.5,14.5 3,3" -fill "$B" -stroke none -draw "ellipse 8,8 4.5,4.5 0,360"
# Continue drawing: a pen continuing a dashed line.
icon pen_continue 16 -draw "line 1,14 5,10" -draw "polygon 6,9 13,2 15,4 8,11" -stroke "$B" -draw "line 5,10 6,9"
# Panels.
icon layers_panel 16 -draw "polygon 8,2 14,5 8,8 2,5" -draw "polyline 2,8 8,11 14,8" -draw "polyline 2,11 8,14 14,11"
icon properties_panel 16 -draw "line 2,4 14,4" -draw "line 2,8 14,8" -draw "line 2,12 14,12" -fill "$L" -draw "circle 5,4 5,5.6" -draw "circle 10,8 10,9.6" -draw "circle 5,12 5,13.6"
icon history_panel 16 -draw "circle 8,8 8,2" -draw "polyline 8,4 8,8 11,9.5"
icon preview_panel 16 -draw "rectangle 2.5,3.5 13.5,12.5" -draw "polyline 3,12 6.5,7.5 9,10 11,8 13,11"
# Plug-ins: a guilloche wave, a letter, a spirograph loop, a rosette.
icon guilloche_plugin 16 -draw "path 'M 1,8 C 3,2 5,2 7,8 C 9,14 11,14 13,8 C 14,5 15,5 15,6'" -draw "path 'M 1,8 C 3,14 5,14 7,8 C 9,2 11,2 13,8'"
icon text_plugin 16 -draw "line 3,3 13,3" -draw "line 8,3 8,14" -draw "line 6,14 10,14"
icon formula_plugin 16 -draw "ellipse 8,8 6,3 0,360" -draw "ellipse 8,8 3,6 0,360"
icon rosette_plugin 16 -draw "circle 8,8 8,2" -draw "ellipse 8,8 6,2.5 0,360" -draw "ellipse 8,8 2.5,6 0,360"
# Menus: the arrow of a submenu and the tick of a checked entry.
icon arrow_right 10 -fill "$L" -stroke none -draw "polygon 3,2 8,5 3,8"
icon check_menu 12 -strokewidth 1.6 -draw "polyline 2,6.5 5,9.5 10,2.5"
