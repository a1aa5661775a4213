#!/usr/bin/env python3
"""Writes pi.tsv: the demo road as the design drawings' table of
intersection points (直线、曲线及转角表) gives it. The road of road.tsv is
walked here on its own (the heading of each element integrated by
Simpson's rule): each PI is where the straights before and after a curve
meet, with the curve's radius and its two clothoid lengths; the start and
the end point close the table. Coordinates are given to the millimetre,
as a drawing lists them.

Usage: make_pi_table.py road.tsv > pi.tsv"""
import math
import sys


def read_road(path):
    cells = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            sheet, cell, value = line.rstrip("\n").split("\t")
            if sheet == "曲线要素表":
                cells[cell] = value
    elements = []
    row = 3
    while "F%d" % row in cells:
        elements.append(tuple(float(cells["%s%d" % (c, row)]) for c in "FGH"))
        row += 1
    dms = "%.4f" % float(cells["B6"])
    degrees, rest = dms.split(".")
    azimuth = int(degrees) + int(rest[:2]) / 60 + int(rest[2:]) / 3600
    return float(cells["B3"]), float(cells["B4"]), float(cells["B5"]), math.radians(azimuth), elements


def advance(x, y, a0, length, k1, k2, steps=2000):
    h = length / steps
    sx = sy = 0.0
    for i in range(steps + 1):
        s = i * h
        a = a0 + k1 * s + (k2 - k1) * s * s / (2 * length)
        w = 1 if i in (0, steps) else (4 if i % 2 else 2)
        sx += w * math.cos(a)
        sy += w * math.sin(a)
    return x + sx * h / 3, y + sy * h / 3, a0 + (k1 + k2) / 2 * length


def intersection(p, a, q, b):
    ux, uy, wx, wy = math.cos(a), math.sin(a), math.cos(b), math.sin(b)
    t = ((q[0] - p[0]) * wy - (q[1] - p[1]) * wx) / (ux * wy - uy * wx)
    return p[0] + t * ux, p[1] + t * uy


def main():
    x, y, station, azimuth, elements = read_road(sys.argv[1])
    rows = [("QD", x, y, None, None, None)]
    curve = None  # start point, heading, largest curvature, clothoid lengths of the curve being walked
    for length, k1, k2 in elements:
        if k1 == 0 and k2 == 0 and curve:
            start, heading, curvature, ls1, ls2 = curve
            pi = intersection(start, heading, (x, y), azimuth)
            rows.append(("JD%d" % (len(rows)), pi[0], pi[1], 1 / curvature, ls1, ls2))
            curve = None
        elif not (k1 == 0 and k2 == 0):
            if curve is None:
                curve = [(x, y), azimuth, 0.0, 0.0, 0.0]
            curve[2] = max(curve[2], abs(k1), abs(k2))
            if k1 == 0:
                curve[3] = length
            if k2 == 0:
                curve[4] = length
        x, y, azimuth = advance(x, y, azimuth, length, k1, k2)
    rows.append(("ZD", x, y, None, None, None))

    print("# The demo road of road.tsv as a table of intersection points, written by")
    print("# make_pi_table.py: start point, PIs with radius and clothoid lengths, end point.")
    print("交点法\tU2\t%g" % station)
    for r, row in enumerate(rows, start=3):
        for column, value in zip("ABCDEF", row):
            if value is None:
                continue
            text = value if isinstance(value, str) else ("%.3f" % value).rstrip("0").rstrip(".")
            print("交点法\t%s%d\t%s" % (column, r, text))


if __name__ == "__main__":
    main()
