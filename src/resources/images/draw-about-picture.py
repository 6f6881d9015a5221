#!/usr/bin/env python3
# Draws the about box's picture (ImageMagick does the rasterising): a dark
# plate with a band for the two lines of text and an engraved rosette of
# interlaced wave rings. The picture is committed; run this again only to
# change it.
import math
import os
import subprocess

W, H = 640, 480
CX, CY = 320, 270


def ring(base, amp, waves, phase, wobble, steps=720):
    points = []
    for i in range(steps + 1):
        t = 2 * math.pi * i / steps
        r = base + amp * math.sin(waves * t + phase) + wobble * math.sin(3 * t + phase * 2)
        points.append("%.2f,%.2f" % (CX + r * math.cos(t), CY + r * math.sin(t)))
    return "polyline " + " ".join(points)


draw = []
draw.append("fill #20232b stroke none rectangle 0,0 %d,%d" % (W, H))
draw.append("fill #2b2f3a stroke none rectangle 0,0 %d,74" % W)
draw.append("stroke #4a90d9 stroke-width 1 line 0,74.5 %d,74.5" % W)
for k in range(24):
    phase = 2 * math.pi * k / 24
    draw.append("fill none stroke #3c6fa8 stroke-width 0.7 " + ring(150, 26, 12, phase, 4))
for k in range(16):
    phase = 2 * math.pi * k / 16
    draw.append("fill none stroke #8fb8e6 stroke-width 0.6 " + ring(86, 18, 8, phase, 2))
for k in range(10):
    phase = 2 * math.pi * k / 10
    draw.append("fill none stroke #d2d2d2 stroke-width 0.5 " + ring(34, 10, 5, phase, 0))
draw.append("stroke #4a90d9 stroke-width 1.2 fill none circle %d,%d %d,%d" % (CX, CY, CX + 186, CY))

here = os.path.dirname(os.path.abspath(__file__))
command = ["convert", "-size", "%dx%d" % (W, H), "xc:#20232b"]
for element in draw:
    command += ["-draw", element]
command += ["-strip", "-define", "png:exclude-chunks=date,time", "PNG24:" + os.path.join(here, "ql_icon_mini.png")]
subprocess.run(command, check=True)
