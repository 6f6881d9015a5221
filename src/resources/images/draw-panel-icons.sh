#!/usr/bin/env bash
# Draws the icons of the view bar, the dock title bar and the form-creator
# panel (ImageMagick). The pictures are committed; run this again only to
# change them.
set -euo pipefail
cd "$(dirname "$0")"
I=.
S=../soda
c() { local out="${@: -1}"; convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "$out"; }
L='#dedede'
B='#2a82da'

# View bar: an eye whose pupil is lit.
c -size 16x16 xc:none -fill none -stroke $L -strokewidth 1.3 \
  -draw "path 'M 1,8 Q 8,1 15,8 Q 8,15 1,8 Z'" \
  -fill $B -stroke none -draw "circle 8,8 8,5.2" -fill white -draw "circle 7,7 7,6.2" "PNG32:$I/eye_led.png"

# Dock title bar: close, float (undock), dock back, refresh.
c -size 12x12 xc:none -stroke $L -strokewidth 1.6 -draw "line 2,2 9,9" -draw "line 9,2 2,9" "PNG32:$I/close.png"
c -size 12x12 xc:none -fill none -stroke $L -strokewidth 1 -draw "rectangle 1.5,4.5 7.5,10.5" \
  -fill '#434650' -draw "rectangle 4.5,1.5 10.5,7.5" -fill $L -stroke none -draw "rectangle 4,1 11,3" "PNG32:$I/undock.png"
c -size 12x12 xc:none -fill none -stroke $L -strokewidth 1 -draw "rectangle 1.5,1.5 10.5,10.5" \
  -fill $L -stroke none -draw "rectangle 2,7 10,10" "PNG32:$I/dock.png"
c -size 12x12 xc:none -fill none -stroke $L -strokewidth 1.4 -draw "arc 1.5,1.5 10.5,10.5 -60,240" \
  -fill $L -stroke none -draw "polygon 7,0 11,3.5 6.5,5" "PNG32:$I/refresh.png"

# Form-creator shapes on a 36-pixel tile: empty form (dashed frame with its
# grid), rectangle, ellipse and free outline masks.
c -size 36x36 xc:none -fill none -stroke $L -strokewidth 1.4 -draw "stroke-dasharray 3 2 rectangle 7.5,9.5 28.5,26.5" \
  -strokewidth 0.8 -draw "line 14.5,10 14.5,26" -draw "line 21.5,10 21.5,26" -draw "line 8,18 28,18" "PNG32:$S/empty_rect.png"
c -size 36x36 xc:none -fill "${B}99" -stroke $L -strokewidth 1.4 -draw "rectangle 7.5,9.5 28.5,26.5" "PNG32:$S/VectorMaskRect.png"
c -size 36x36 xc:none -fill "${B}99" -stroke $L -strokewidth 1.4 -draw "ellipse 18,18 11,9 0,360" "PNG32:$S/VectorMaskCircle.png"
c -size 36x36 xc:none -fill "${B}99" -stroke $L -strokewidth 1.4 \
  -draw "path 'M 8,20 C 6,10 16,6 21,11 C 25,14 31,9 30,18 C 29,26 22,24 18,28 C 13,31 9,27 8,20 Z'" "PNG32:$S/VectorMaskFree.png"
