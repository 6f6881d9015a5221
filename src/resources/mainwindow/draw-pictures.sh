#!/usr/bin/env bash
# Draws the main window's own pictures (ImageMagick): the welcome page's drop
# picture, the busy overlay's gear, and the wizard and eye icons of the top
# bar. The pictures are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
c() { local out="${@: -1}"; convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "$out"; }
L='#c4c7d2'

# Drop picture: a dashed frame around a landscape picture and an arrow
# pointing into it.
c -size 200x130 xc:none -fill none -stroke "$L" -strokewidth 2 \
  -draw "stroke-dasharray 8 6 roundrectangle 4,4 195,125 10,10" \
  -fill none -strokewidth 2 -draw "roundrectangle 66,46 134,104 4,4" \
  -fill "$L" -stroke none -draw "polygon 70,100 92,72 106,88 114,80 130,100" \
  -draw "circle 118,60 118,66" \
  -draw "rectangle 96,12 104,30" -draw "polygon 88,28 112,28 100,40" \
  "PNG32:DropImage.png"

# Gear: twelve teeth around a ring, drawn as one polygon with a hole.
gear=$(awk 'BEGIN {
  pi = atan2(0, -1); n = 12; ro = 60; ri = 48; s = "";
  for (i = 0; i < n; i++) {
    a = 2 * pi * i / n; w = pi / n;
    split("-0.55 -0.35 0.35 0.55", f, " ");
    r[1] = ri; r[2] = ro; r[3] = ro; r[4] = ri;
    for (k = 1; k <= 4; k++) {
      b = a + f[k] * w;
      s = s sprintf("%.1f,%.1f ", 64 + r[k] * cos(b), 64 + r[k] * sin(b));
    }
  }
  print s }')
# The hub's hole is cut out of the opacity.
c -size 128x128 xc:none -fill "#dcdfe9" -stroke none -draw "polygon $gear" \
  -draw "circle 64,64 64,16" \
  \( +clone -alpha extract -fill black -draw "circle 64,64 64,44" \) \
  -alpha off -compose CopyOpacity -composite "PNG32:Logo_gear.png"

# Wizard: a wand with a four-pointed star at its tip.
c -size 24x24 xc:none -stroke "$L" -strokewidth 2.5 -draw "line 4,20 14,10" \
  -stroke none -fill "$L" -draw "polygon 17,2 18.5,5.5 22,7 18.5,8.5 17,12 15.5,8.5 12,7 15.5,5.5" \
  "PNG32:wizard.png"

# Eye: an almond outline and its pupil.
c -size 24x24 xc:none -fill none -stroke "$L" -strokewidth 1.8 \
  -draw "path 'M 2,12 Q 12,2 22,12 Q 12,22 2,12 Z'" \
  -fill "$L" -stroke none -draw "circle 12,12 12,8.5" \
  "PNG32:eye_3.png"
