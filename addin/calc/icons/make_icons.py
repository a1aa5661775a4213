#!/usr/bin/env python3
"""Draws the toolbar icons of the Calc extension with ImageMagick.

Each icon is a list of drawing primitives on a 26 x 26 grid. It is drawn
four times as large and scaled down to 26 x 26 and 16 x 16 pixels, so the
edges are smooth. Only primitives, no fonts: the same PNGs come out on every
machine. Run it from anywhere; it writes TAG_26.png and TAG_16.png beside
itself. Needs ImageMagick's `convert`.
"""
import os
import re
import subprocess

SCALE = 4

# Colours of the set.
INK = "#2f3b4c"
BLUE = "#2f6fd0"
ROAD = "#5a6470"
YELLOW = "#f2b632"
RED = "#d23c32"
GREEN = "#2e9b4f"
PAPER = "#fbfbf7"
GREY = "#9aa3ad"


def scaled(primitive):
    """Multiplies the coordinates of a primitive by SCALE. In a path arc
    ("A rx,ry rotation large,sweep x,y") the rotation and flags stay."""
    out = []
    unscaled = 0  # words still to pass unchanged
    after_arc = False
    for word in primitive.split(" "):
        bare = word.strip("'")
        numbers = bare.split(",")
        if unscaled:
            unscaled -= 1
            out.append(word)
        elif bare and all(re.fullmatch(r"-?[0-9.]+", n) for n in numbers):
            out.append(word.replace(bare, ",".join(f"{float(n) * SCALE:g}" for n in numbers)))
            if after_arc:
                after_arc = False
                unscaled = 2
        else:
            after_arc = bare == "A"
            out.append(word)
    return " ".join(out)


def shape(fill, stroke, width, primitive):
    return (fill, stroke, width, primitive)


def line(colour, width, primitive):
    return ("none", colour, width, primitive)


ICONS = {
    # About: an information sign.
    "AboutMe": [
        shape(BLUE, BLUE, 1, "circle 13,13 13,2"),
        shape("white", "none", 0, "circle 13,7.5 13,5.5"),
        shape("white", "none", 0, "roundrectangle 11.2,10.5 14.8,21 1,1"),
    ],
    # Open database: a folder opening.
    "OpenDateBase": [
        shape(YELLOW, INK, 1, "polygon 2,7 9,7 11,9 22,9 22,21 2,21"),
        shape("#ffd870", INK, 1, "polygon 5,12 25,12 22,21 2,21"),
        line(GREEN, 2.2, "polyline 16,5 19,2 22,5"),
        line(GREEN, 2.2, "line 19,2.5 19,9"),
    ],
    # Save database: a diskette.
    "CloseDateBase": [
        shape(BLUE, INK, 1, "polygon 3,3 20,3 23,6 23,23 3,23"),
        shape(PAPER, INK, 0.8, "rectangle 7,3 18,10"),
        shape(INK, "none", 0, "rectangle 14,4.5 16.5,8.5"),
        shape(PAPER, INK, 0.8, "rectangle 6,14 20,23"),
        line(GREY, 1, "line 8,17 18,17"),
        line(GREY, 1, "line 8,20 18,20"),
    ],
    # Clear results: a grid crossed out.
    "ClearSheet": [
        shape(PAPER, INK, 1, "rectangle 2,4 20,22"),
        line(GREY, 1, "line 2,10 20,10"),
        line(GREY, 1, "line 2,16 20,16"),
        line(GREY, 1, "line 8,4 8,22"),
        line(GREY, 1, "line 14,4 14,22"),
        line(RED, 3, "line 13,13 24,24"),
        line(RED, 3, "line 24,13 13,24"),
    ],
    # Stations and route: a curved road with station ticks.
    "AutoCalcZh": [
        line(ROAD, 5, "path 'M 2,22 C 10,22 12,6 24,5'"),
        line("white", 1, "path 'M 2,22 C 10,22 12,6 24,5'"),
        line(RED, 1.6, "line 5,18 7,25"),
        line(RED, 1.6, "line 11,12 15,17"),
        line(RED, 1.6, "line 17,5 19,11"),
    ],
    # Plan drawing: a plan sheet and a pencil.
    "AutoDrawPlan": [
        shape(PAPER, INK, 1, "rectangle 2,2 20,22"),
        line(BLUE, 1.6, "polyline 4,18 9,12 14,14 18,6"),
        shape(YELLOW, INK, 0.8, "polygon 14,22 23,10 26,12 17,24"),
        shape(INK, "none", 0, "polygon 14,22 17,24 13.5,25"),
    ],
    # Single point: one surveyed point in crosshairs.
    "CalcOnePoint": [
        line(INK, 1.4, "circle 13,13 13,5"),
        line(INK, 1.4, "line 13,1 13,9"),
        line(INK, 1.4, "line 13,17 13,25"),
        line(INK, 1.4, "line 1,13 9,13"),
        line(INK, 1.4, "line 17,13 25,13"),
        shape(RED, "none", 0, "circle 13,13 13,10.8"),
    ],
    # Batch XYZ: many points along an axis.
    "CalcPoints": [
        line(ROAD, 2, "line 2,22 24,4"),
        shape(RED, "none", 0, "circle 5,12 5,10"),
        shape(RED, "none", 0, "circle 12,20 12,18"),
        shape(RED, "none", 0, "circle 14,8 14,6"),
        shape(RED, "none", 0, "circle 21,15 21,13"),
        shape(RED, "none", 0, "circle 22,23 22,21"),
    ],
    # Batch inverse: measured points dropped onto the line.
    "FClalpoints": [
        line(ROAD, 2.5, "line 2,20 24,20"),
        shape(GREEN, "none", 0, "circle 7,6 7,4"),
        shape(GREEN, "none", 0, "circle 18,9 18,7"),
        line(GREEN, 1.4, "line 7,8.5 7,17"),
        line(GREEN, 1.4, "line 18,11.5 18,17"),
        shape(GREEN, "none", 0, "polygon 5,15 9,15 7,19"),
        shape(GREEN, "none", 0, "polygon 16,15 20,15 18,19"),
    ],
    # Structure: a bridge over a skew crossing.
    "Clacobject": [
        line(BLUE, 2, "line 1,24 25,24"),
        shape(GREY, INK, 1, "rectangle 1,9 25,12"),
        shape(GREY, INK, 1, "rectangle 5,12 8,24"),
        shape(GREY, INK, 1, "rectangle 18,12 21,24"),
        line(RED, 1.5, "line 3,4 23,16"),
    ],
    # Left tunnel: a portal with an arrow to the left.
    "TunnelLeft": [
        shape(GREY, INK, 1, "path 'M 4,24 L 4,13 A 9,9 0 0,1 22,13 L 22,24 Z'"),
        shape(INK, "none", 0, "path 'M 8,24 L 8,14 A 5,5 0 0,1 18,14 L 18,24 Z'"),
        shape(RED, "none", 0, "polygon 1,6 7,2 7,10"),
        line(RED, 2.4, "line 6,6 13,6"),
    ],
    # Connected tunnels: two portals side by side.
    "TunnelArch": [
        shape(GREY, INK, 1, "path 'M 1,24 L 1,15 A 6,6 0 0,1 13,15 L 13,24 Z'"),
        shape(GREY, INK, 1, "path 'M 13,24 L 13,15 A 6,6 0 0,1 25,15 L 25,24 Z'"),
        shape(INK, "none", 0, "path 'M 4,24 L 4,16 A 3,3 0 0,1 10,16 L 10,24 Z'"),
        shape(INK, "none", 0, "path 'M 16,24 L 16,16 A 3,3 0 0,1 22,16 L 22,24 Z'"),
        line(BLUE, 1.6, "line 7,5 19,5"),
    ],
    # Right tunnel: a portal with an arrow to the right.
    "TunnelRight": [
        shape(GREY, INK, 1, "path 'M 4,24 L 4,13 A 9,9 0 0,1 22,13 L 22,24 Z'"),
        shape(INK, "none", 0, "path 'M 8,24 L 8,14 A 5,5 0 0,1 18,14 L 18,24 Z'"),
        shape(RED, "none", 0, "polygon 25,6 19,2 19,10"),
        line(RED, 2.4, "line 13,6 20,6"),
    ],
    # Traverse: a survey traverse between control points.
    "GuideLine": [
        line(INK, 1.4, "polyline 3,21 9,9 17,15 23,4"),
        shape(GREEN, INK, 0.8, "polygon 3,17 6,23 0,23"),
        shape(GREEN, INK, 0.8, "polygon 9,5 12,11 6,11"),
        shape(GREEN, INK, 0.8, "polygon 17,11 20,17 14,17"),
        shape(GREEN, INK, 0.8, "polygon 23,1 26,7 20,7"),
    ],
    # Adjustment: a balance.
    "PATB": [
        line(INK, 1.6, "line 13,4 13,22"),
        line(INK, 1.6, "line 4,7 22,7"),
        shape(INK, "none", 0, "rectangle 8,22 18,24"),
        line(BLUE, 1.2, "polyline 1,15 4,7 7,15"),
        line(BLUE, 1.2, "polyline 19,15 22,7 25,15"),
        shape(BLUE, "none", 0, "path 'M 1,15 A 3,2 0 0,0 7,15 Z'"),
        shape(BLUE, "none", 0, "path 'M 19,15 A 3,2 0 0,0 25,15 Z'"),
    ],
    # Plot points: points joined into a figure.
    "DrawConnectPoint": [
        shape(PAPER, GREY, 1, "rectangle 1,1 25,25"),
        line(BLUE, 1.4, "polygon 5,20 7,6 19,4 22,17"),
        shape(RED, "none", 0, "circle 5,20 5,18"),
        shape(RED, "none", 0, "circle 7,6 7,4"),
        shape(RED, "none", 0, "circle 19,4 19,2"),
        shape(RED, "none", 0, "circle 22,17 22,15"),
    ],
    # Calculator.
    "StartCALC": [
        shape(INK, INK, 1, "roundrectangle 4,1 22,25 2,2"),
        shape("#c8e6c9", "none", 0, "rectangle 7,4 19,9"),
        shape(PAPER, "none", 0, "rectangle 7,12 10,15"),
        shape(PAPER, "none", 0, "rectangle 11.5,12 14.5,15"),
        shape(YELLOW, "none", 0, "rectangle 16,12 19,15"),
        shape(PAPER, "none", 0, "rectangle 7,17 10,20"),
        shape(PAPER, "none", 0, "rectangle 11.5,17 14.5,20"),
        shape(YELLOW, "none", 0, "rectangle 16,17 19,22"),
        shape(PAPER, "none", 0, "rectangle 7,21.5 14.5,22.5"),
    ],
    # Notepad: a note pad with lines.
    "StartNotepad": [
        shape("#fff6c4", INK, 1, "rectangle 4,3 22,25"),
        shape(BLUE, INK, 1, "rectangle 4,1 22,5"),
        line(GREY, 1, "line 7,10 19,10"),
        line(GREY, 1, "line 7,14 19,14"),
        line(GREY, 1, "line 7,18 19,18"),
        line(GREY, 1, "line 7,22 15,22"),
    ],
}


def draw(tag, primitives, folder):
    size = 26 * SCALE
    command = ["convert", "-size", f"{size}x{size}", "xc:none"]
    for fill, stroke, width, primitive in primitives:
        command += ["-fill", fill, "-stroke", stroke, "-strokewidth", str(width * SCALE),
                    "-draw", scaled(primitive)]
    big = os.path.join(folder, f"{tag}_26.png")
    small = os.path.join(folder, f"{tag}_16.png")
    strip = ["-define", "png:exclude-chunks=date,time", "+set", "date:create", "+set", "date:modify", "-strip"]
    subprocess.run(command + ["-resize", "26x26"] + strip + [big], check=True)
    subprocess.run(command + ["-resize", "16x16"] + strip + [small], check=True)


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for tag, primitives in ICONS.items():
        draw(tag, primitives, folder)


if __name__ == "__main__":
    main()
