#!/usr/bin/env bash
# Draws the scale backgrounds and handles of the widget property editors and
# the small icons of their boxes and switches (ImageMagick). The pictures are
# committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
S=one
I=../images
c() { local out="${@: -1}"; convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "$out"; }

# Scale backgrounds: a dark groove with a light lower edge. Style a is the
# 16-pixel band, style b the 19-pixel band of the rise scale, marked at its
# middle where the rise is 0.
band() { # name height top bottom
  local n=$1 h=$2 t=$3 b=$4
  c -size 6x$h xc:none -fill '#1e2026' -stroke '#5a5e6a' -draw "roundrectangle 0,$t 11,$b 3,3" "PNG32:$S/${n}_back_l.png"
  c -size 6x$h xc:none -fill '#1e2026' -stroke '#5a5e6a' -draw "roundrectangle -6,$t 5,$b 3,3" "PNG32:$S/${n}_back_r.png"
  c -size 1x$h xc:none -fill '#1e2026' -stroke none -draw "rectangle 0,$t 0,$b" \
    -fill '#5a5e6a' -draw "point 0,$t" -fill '#5a5e6a' -draw "point 0,$b" "PNG32:$S/${n}_back_m.png"
}
band scale_a 16 3 12
band scale_b 19 5 14

# Handles: a pill 11 x 20 centred on its value (a, b), a round knob whose
# middle stands 5 pixels from its left edge (d) and one for the length
# scales (eb). Hover versions light up in the highlight blue.
pill() { # name fill stroke shape-extra
  c -size 11x20 xc:none -fill "$2" -stroke "$3" -draw "roundrectangle 2,1 8,18 3,3" \
    -stroke "$3" -draw "line 5,6 5,13" "PNG32:$S/$1.png"
}
pill handler_a '#c8cad0' '#30323a'
pill handler_a_h '#8cc4f4' '#1b4f86'
wedge() { # name fill stroke
  c -size 11x20 xc:none -fill "$2" -stroke "$3" -draw "polygon 1,1 9,1 9,12 5,18 1,12" "PNG32:$S/$1.png"
}
wedge handler_b '#c8cad0' '#30323a'
wedge handler_b_h '#8cc4f4' '#1b4f86'
knob() { # name size cx cy fill stroke
  c -size "$2" xc:none -fill "$5" -stroke "$6" -draw "circle $3,$4 $(echo "$3 + 4.5" | bc),$4" "PNG32:$S/$1.png"
}
knob handler_d 20x20 5.5 10 '#c8cad0' '#30323a'
knob handler_d_h 20x20 5.5 10 '#8cc4f4' '#1b4f86'
knob handler_eb 20x18 9.5 9 '#c8cad0' '#30323a'
knob handler_eb_h 20x18 9.5 9 '#8cc4f4' '#1b4f86'

# Icons of the break style, trembling, smoothing and thickness-curve boxes.
L='#e6e6e6'
c -size 26x16 xc:none -fill $L -stroke none -draw "rectangle 2,6 12,9" -draw "rectangle 16,6 24,9" "PNG32:$I/curv_hard_break.png"
c -size 26x16 xc:none -fill $L -stroke none -draw "polygon 1,5 12,8 1,10" -draw "polygon 25,5 14,8 25,10" "PNG32:$I/curv_loss_null.png"
c -size 16x16 xc:none -stroke $L -strokewidth 2 -draw "line 1,8 15,8" "PNG32:$I/straight.png"
c -size 16x16 xc:none -fill none -stroke $L -strokewidth 1.5 -draw "path 'M 1,8 Q 3,3 5,8 T 9,8 T 13,8 T 16,8'" "PNG32:$I/trembling.png"
c -size 16x16 xc:none -fill none -stroke $L -strokewidth 1.5 -draw "path 'M 1,13 L 6,13 L 6,3 L 10,3 L 10,13 L 15,13'" "PNG32:$I/curv_hard_thickness.png"
c -size 16x16 xc:none -fill none -stroke $L -strokewidth 1.5 -draw "path 'M 1,13 C 6,13 5,3 8,3 C 11,3 10,13 15,13'" "PNG32:$I/curv_smooth_thickness.png"
c -size 25x25 xc:none -fill none -stroke $L -strokewidth 1.5 -draw "line 3,22 22,3" "PNG32:$I/curv_norm.png"
c -size 25x25 xc:none -fill none -stroke $L -strokewidth 1.5 -draw "path 'M 3,22 Q 16,22 22,3'" "PNG32:$I/curv_sqr.png"
c -size 25x25 xc:none -fill none -stroke $L -strokewidth 1.5 -draw "path 'M 3,22 Q 3,9 22,3'" "PNG32:$I/curv_sqrt.png"
power() { # name colour
  c -size 16x16 xc:none -fill none -stroke "$2" -strokewidth 2 -draw "arc 2,3 14,15 -50,230" \
    -draw "line 8,1 8,8" "PNG32:$I/$1.png"
}
power control_power '#9a9ca4'
power control_power_blue '#2a82da'

# Icons of the mask editor's pin and transparency switches.
pin() { # name colour
  c -size 16x16 xc:none -fill "$2" -stroke none -draw "circle 9,5 9,2" -draw "polygon 5,8 13,8 9,11" \
    -stroke "$2" -strokewidth 1.5 -draw "line 9,10 4,15" "PNG32:$I/$1.png"
}
pin pin_black '#30323a'
pin pin_blue '#2a82da'
c -size 16x16 xc:none -fill '#9a9ca4' -stroke '#30323a' -draw "rectangle 2,2 13,13" \
  -fill '#30323a' -stroke none -draw "circle 8,8 8,4" "PNG32:$I/layer_mask.png"
c -size 16x16 xc:none -fill none -stroke '#30323a' -draw "rectangle 2,2 13,13" \
  -fill '#2a82da' -stroke none -draw "rectangle 5,5 13,13" "PNG32:$I/layer_transparent.png"

# Icons of the line style boxes: a line of one width against one that runs
# out into pointed terminals; square and round caps at the end of a thick line.
c -size 16x16 xc:none -fill $L -stroke none -draw "rectangle 1,6 14,9" "PNG32:$I/line_no_terms.png"
c -size 16x16 xc:none -fill $L -stroke none -draw "polygon 0,7.5 5,5.5 11,5.5 16,7.5 11,9.5 5,9.5" "PNG32:$I/line_terms.png"
c -size 16x16 xc:none -fill $L -stroke none -draw "rectangle 0,4 11,11" \
  -fill none -stroke '#2a82da' -strokewidth 1 -draw "line 11.5,2 11.5,13" "PNG32:$I/style_quad_cup_black.png"
c -size 16x16 xc:none -fill $L -stroke none -draw "rectangle 0,4 8,11" -draw "circle 8,7.5 11.5,7.5" \
  -fill none -stroke '#2a82da' -strokewidth 1 -draw "line 8.5,2 8.5,13" "PNG32:$I/style_round_cup_black.png"

# Icons of the colour modes: a black and a white swatch, and a palette of four.
c -size 16x16 xc:none -fill '#000000' -stroke '#9a9ca4' -draw "rectangle 2,2 13,13" "PNG32:$I/black.png"
c -size 16x16 xc:none -fill '#ffffff' -stroke '#9a9ca4' -draw "rectangle 2,2 13,13" "PNG32:$I/white.png"
c -size 16x16 xc:none -stroke none -fill '#ed1c24' -draw "rectangle 2,2 7,7" -fill '#fff200' -draw "rectangle 8,2 13,7" \
  -fill '#00a651' -draw "rectangle 2,8 7,13" -fill '#0054a6' -draw "rectangle 8,8 13,13" \
  -fill none -stroke '#9a9ca4' -draw "rectangle 2,2 13,13" "PNG32:$I/palette.png"
