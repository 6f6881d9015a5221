#!/usr/bin/env bash
# Draws the layer-row masks of the template kinds (ImageMagick, with python3
# for the point lists of the curves). Each mask is an 8-bit grey picture:
# white where the row shows the template's colour, black where it shows
# nothing. The pictures are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
S=64
W=3.2
c() { # drawing arguments, then the file
  local out="${@: -1}"
  convert -size ${S}x${S} xc:black "${@:1:$#-1}" -colorspace Gray -depth 8 -strip \
    -define png:color-type=0 -define png:exclude-chunks=date,time "$out"
}
line() { echo -fill none -stroke white -strokewidth "$W"; }
points() { python3 -c "$1"; }

# Parallel diagonal lines.
args=()
for k in -48 -32 -16 0 16 32 48; do
  args+=(-draw "line $((k + 4)),60 $((k + 60)),4")
done
c $(line) "${args[@]}" tmpl_lines_a.png

# Waves.
args=()
for y in 12 24 36 48; do
  args+=(-draw "path 'M 4,$y Q 11,$((y - 7)) 18,$y T 32,$y T 46,$y T 60,$y'")
done
c $(line) "${args[@]}" tmpl_sigmoids_a.png

# Concentric circles.
c $(line) -draw "circle 32,32 32,6" -draw "circle 32,32 32,13" -draw "circle 32,32 32,20" \
  -draw "circle 32,32 32,27" tmpl_circles_a.png

# Rays from the middle.
rays=$(points "
import math
for k in range(12):
    a = k * math.pi / 6
    print('line %.1f,%.1f %.1f,%.1f' % (32 + 6 * math.cos(a), 32 + 6 * math.sin(a),
                                        32 + 28 * math.cos(a), 32 + 28 * math.sin(a)))")
args=()
while IFS= read -r d; do args+=(-draw "$d"); done <<<"$rays"
c $(line) "${args[@]}" -fill white -stroke none -draw "circle 32,32 32,29" tmpl_radials_a.png

# A spiral of three turns.
spiral=$(points "
import math
pts = []
for i in range(0, 361):
    t = i / 360 * 3 * 2 * math.pi
    r = 2 + 26 * i / 360
    pts.append('%.1f,%.1f' % (32 + r * math.cos(t), 32 + r * math.sin(t)))
print('polyline ' + ' '.join(pts))")
c $(line) -draw "$spiral" tmpl_spirales_a.png

# Dots growing from the top left to the bottom right.
dots=$(points "
for row in range(6):
    for col in range(6):
        x, y = 7 + col * 10, 7 + row * 10
        r = 1.2 + 0.45 * (row + col)
        print('circle %d,%d %.1f,%d' % (x, y, x + r, y))")
args=()
while IFS= read -r d; do args+=(-draw "$d"); done <<<"$dots"
c -fill white -stroke none "${args[@]}" tmpl_halftones_a.png

# Nested wavy rings, as contour lines run around a shape.
rings=$(points "
import math
for scale in (0.3, 0.55, 0.8, 1.05):
    pts = []
    for i in range(0, 120):
        t = i / 120 * 2 * math.pi
        r = 27 * scale * (1 + 0.12 * math.sin(3 * t) + 0.06 * math.cos(5 * t))
        pts.append('%.1f,%.1f' % (32 + r * math.cos(t), 32 + 0.9 * r * math.sin(t)))
    print('polygon ' + ' '.join(pts))")
args=()
while IFS= read -r d; do args+=(-draw "$d"); done <<<"$rings"
c $(line) -strokewidth 2.6 "${args[@]}" tmpl_wareframes_a.png

# A space-filling curve of order 3.
hilbert=$(points "
def d2xy(n, d):
    x = y = 0
    s, t = 1, d
    while s < n:
        rx = 1 & (t // 2)
        ry = 1 & (t ^ rx)
        if ry == 0:
            if rx == 1:
                x, y = s - 1 - x, s - 1 - y
            x, y = y, x
        x += s * rx
        y += s * ry
        t //= 4
        s *= 2
    return x, y
n = 8
print('polyline ' + ' '.join('%d,%d' % (5 + 7.7 * x, 5 + 7.7 * y) for x, y in (d2xy(n, d) for d in range(n * n))))")
c $(line) -strokewidth 2.6 -draw "$hilbert" tmpl_peano_a.png

# A traced outline: one filled shape with a ring around it.
blob=$(points "
import math
for r0, kind in ((20, 'fill'), (27, 'ring')):
    pts = []
    for i in range(0, 90):
        t = i / 90 * 2 * math.pi
        r = r0 * (1 + 0.15 * math.sin(2 * t + 0.6) + 0.08 * math.cos(3 * t))
        pts.append('%.1f,%.1f' % (32 + r * math.cos(t), 32 + r * math.sin(t)))
    print(kind + ' polygon ' + ' '.join(pts))")
fill=$(sed -n 's/^fill //p' <<<"$blob")
ring=$(sed -n 's/^ring //p' <<<"$blob")
c -fill white -stroke none -draw "$fill" $(line) -strokewidth 2 -draw "$ring" tmpl_trace_a.png

# A free stroke with its two handles.
c $(line) -strokewidth 4 -draw "path 'M 8,54 C 20,4 44,60 56,10'" -strokewidth 2 \
  -draw "line 8,54 20,4" -draw "line 56,10 44,60" -fill white -stroke none \
  -draw "rectangle 4,50 12,58" -draw "rectangle 52,6 60,14" tmpl_painting_a.png

# A clone: two offset frames, the front one full.
c $(line) -draw "roundrectangle 6,6 40,40 5,5" -fill white -stroke none \
  -draw "roundrectangle 24,24 58,58 5,5" -fill black -draw "roundrectangle 30,30 52,52 3,3" tmpl_clone_a.png
