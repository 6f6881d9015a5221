#!/usr/bin/env bash
# Draws the top tool bar's icons (ImageMagick) at 80 x 80 and scales them to
# 40 x 40, each in the bar's light colour and, where the bar shows a
# disabled look, in a dimmed one. The pictures are committed; run this again
# only to change them.
set -euo pipefail
cd "$(dirname "$0")"
L='#c4c7d2'
D='#5d606b'
A='#7fb0ff'

# draw NAME COLOUR DRAW-ARGUMENTS...: one icon from ImageMagick draw commands
# in an 80 x 80 box.
draw() {
  local name="$1" col="$2"; shift 2
  convert -size 80x80 xc:none -fill none -stroke "$col" -strokewidth 5 \
    "${@//COL/$col}" -resize 40x40 -strip -define png:exclude-chunks=date,time "PNG32:$name"
}

both() {
  local base="$1" disabled="$2"; shift 2
  draw "$base.png" "$L" "$@"
  [ -n "$disabled" ] && draw "$disabled.png" "$D" "$@"
  return 0
}

# Selector: an arrow pointer.
both cursor "" -fill "$L" -draw "polygon 26,12 26,62 38,50 47,68 55,64 46,47 62,46"
# Pencil: a slanted pencil with its tip.
both pen "" -draw "polygon 54,12 68,26 32,62 18,66 22,52" -draw "line 48,18 62,32"
# Vector mask tool: a pen nib over a curve.
both vector_mask_tool "" -draw "path 'M 12,60 C 24,30 56,70 68,40'" -fill "$L" -draw "circle 40,30 40,24" -draw "line 40,36 40,52"
# Lasso: a loop with its rope.
both lasso "" -draw "ellipse 42,30 26,15 0,360" -draw "path 'M 24,40 Q 16,56 28,66'"
# Mask painter: a brush over a filled blot.
both mask "" -fill "$L" -draw "circle 28,56 28,44" -fill none -draw "line 36,48 66,16"
# Form: a grid of curved lines in a frame.
both form "" -draw "roundrectangle 14,14 66,66 6,6" -draw "path 'M 14,32 Q 40,22 66,32'" -draw "path 'M 14,48 Q 40,58 66,48'"
# Ruler: a slanted bar with ticks.
both ruler "" -draw "polygon 10,52 52,10 70,28 28,70" -strokewidth 3 -draw "line 24,38 30,44" -draw "line 32,30 36,34" -draw "line 40,22 46,28"
# Transform frame: a dashed box with corner handles.
both transform_frame transform_frame_dsbl -strokewidth 3 -draw "stroke-dasharray 6 4 rectangle 18,18 62,62" -fill COL -stroke none -draw "rectangle 12,12 24,24" -draw "rectangle 56,12 68,24" -draw "rectangle 12,56 24,68" -draw "rectangle 56,56 68,68"
# Transform curve: a curve with two node handles.
both transform_curve transform_curve_dsbl -draw "path 'M 12,60 C 24,16 56,64 68,20'" -fill COL -stroke none -draw "rectangle 6,54 18,66" -draw "rectangle 62,14 74,26"
# Zoom: a lens with a sign in it.
both zoom_in "" -draw "circle 34,34 34,14" -draw "line 49,49 68,68" -draw "line 24,34 44,34" -draw "line 34,24 34,44"
both zoom_out "" -draw "circle 34,34 34,14" -draw "line 49,49 68,68" -draw "line 24,34 44,34"
both zoom_selected "" -draw "circle 34,34 34,14" -draw "line 49,49 68,68" -strokewidth 3 -draw "rectangle 26,26 42,42"
both zoom_one "" -draw "circle 34,34 34,14" -draw "line 49,49 68,68" -draw "line 34,24 34,44" -draw "line 30,28 34,24"
# Render: a play triangle; render all: two of them; auto render: a circular arrow.
both render render_dsbl -fill COL -draw "polygon 26,16 26,64 64,40"
both render_all render_all_dsbl -fill COL -draw "polygon 14,18 14,62 42,40" -draw "polygon 40,18 40,62 68,40"
both auto_render "" -draw "path 'M 62,40 A 22,22 0 1 1 50,20'" -fill COL -draw "polygon 44,10 60,18 46,28"
# Undo and redo: a hooked arrow each way.
both edit_undo edit_undo_d -draw "path 'M 24,34 L 52,34 Q 66,34 66,48 Q 66,62 52,62 L 34,62'" -fill COL -draw "polygon 12,34 28,22 28,46"
both edit_redo edit_redo_d -draw "path 'M 56,34 L 28,34 Q 14,34 14,48 Q 14,62 28,62 L 46,62'" -fill COL -draw "polygon 68,34 52,22 52,46"
# View switches: selection frame, bounds, strokes, source picture.
both view_selection "" -strokewidth 3 -draw "stroke-dasharray 6 4 rectangle 14,18 66,62" -fill COL -draw "polygon 40,30 40,62 48,54 54,66 58,64 52,52 62,52"
both view_bounds "" -draw "rectangle 14,14 66,66" -draw "path 'M 22,56 Q 40,10 58,56'"
both view_strokes "" -strokewidth 3 -draw "path 'M 12,24 Q 40,12 68,24'" -draw "path 'M 12,36 Q 40,24 68,36'" -draw "path 'M 12,48 Q 40,36 68,48'" -draw "path 'M 12,60 Q 40,48 68,60'"
both view_source "" -draw "rectangle 12,18 68,62" -fill COL -stroke none -draw "polygon 16,58 34,34 46,48 54,40 64,58" -draw "circle 56,28 56,33"
