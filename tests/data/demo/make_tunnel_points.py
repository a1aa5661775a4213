#!/usr/bin/env python3
"""Writes tunnel.tsv: the demo's twin-arch tunnel on the first straight of
the demo road (K1+000 to K1+250, azimuth 45°30', from X 3000000, Y 500000;
elevation 152.3 + 2 % from K0+980 up to the vertical curve at K1+180).

Each measured point is made at a station, on one circle of the design
section, at an angle about its centre and a distance outside the design
excavation line (the circle's radius plus lining and deformation allowance),
so that the tunnel command must give that distance back as the deviation.
Usage: make_tunnel_points.py > tunnel.tsv"""
import math

AZIMUTH = math.radians(45.5)
X0, Y0, S0 = 3000000.0, 500000.0, 1000.0
H, D1, D2 = 1.5, 7.0, 7.5
WIDENING = (1100.0, 1140.0)

# name: (x, y, radius) in the section of the right-hand bore
NORMAL = {"left wall": (2, 0, 8), "arch": (0, 1.5, 5.5), "right wall": (-2, 0, 8)}
WIDENED = {"left wall": (2, 0, 8), "arch": (0, 1.5, 5.5), "R3": (0, 0, 7), "right wall": (-1, 0, 8)}
SUPPORTS = [("V级", 1000, 1060, 0.50, 0.12), ("IV级", 1060, 1180, 0.45, 0.10)]

# bore, station, circle, degrees about its centre, metres outside the line
POINTS = [
    ("right", 1030, "arch", 95, 0.084),
    ("right", 1030, "right wall", 15, -0.052),
    ("right", 1045, "left wall", 170, 0.137),
    ("right", 1075, "arch", 60, 0.021),
    ("right", 1120, "R3", 40, 0.066),
    ("right", 1125, "right wall", -3, -0.031),
    ("left", 1032, "arch", 100, -0.045),
    ("left", 1050, "left wall", 175, 0.2),
    ("left", 1090, "right wall", 5, 0.012),
    ("left", 1110, "R3", 70, -0.024),
    ("left", 1160, "arch", 130, 0.058),
]


# Whole rounds of the drawing, after the points above: at each of their
# stations and bores, points spread over the contour from foot to foot,
# the place on each circle between its joints (degrees about its centre).
NORMAL_SPANS = [("left wall", 187, 146, 4), ("arch", 140, 40, 14), ("right wall", 34, -7, 4)]
WIDENED_SPANS = [("left wall", 187, 146, 4), ("arch", 140, 92, 5), ("R3", 88, 3, 10), ("right wall", -2, -7, 2)]


def round_points(bore, station):
    """The points of one round: the deviation waves between over- and under-break."""
    widened = WIDENING[0] <= station <= WIDENING[1]
    points = []
    for circle, first, last, count in WIDENED_SPANS if widened else NORMAL_SPANS:
        for i in range(count):
            degrees = first + (last - first) * (i + 0.5) / count
            k = len(points)
            outside = round(0.09 * math.sin(1.3 * k + station / 7.0) + 0.035, 3)
            points.append((bore, station + 0.1 * (k % 3), circle, degrees, outside))
    return points


ROUNDS = [r for bore, station in dict.fromkeys((p[0], p[1]) for p in POINTS) for r in round_points(bore, station)]


def extra(station):
    for _, first, last, lining, allowance in SUPPORTS:
        if first <= station <= last:
            return lining + allowance
    return 0.0


def road_point(station, offset, height):
    """X, Y, Z of a point `offset` right of the centre line, `height` above the grade."""
    along = station - S0
    x = X0 + along * math.cos(AZIMUTH) - offset * math.sin(AZIMUTH)
    y = Y0 + along * math.sin(AZIMUTH) + offset * math.cos(AZIMUTH)
    return x, y, 152.3 + 0.02 * (station - 980) + height


def made(bore, station, circle, degrees, outside):
    widened = WIDENING[0] <= station <= WIDENING[1]
    cx, cy, radius = (WIDENED if widened else NORMAL)[circle]
    r = radius + extra(station) + outside
    x = cx + r * math.cos(math.radians(degrees))
    y = cy + r * math.sin(math.radians(degrees))
    centre = D2 if widened else D1
    if bore == "left":
        x, centre = -x, -centre
    return road_point(station, centre + x, H + y)


def main():
    print("# The demo's twin-arch tunnel, K1+020 to K1+180 (written by make_tunnel_points.py).")
    print("# Section: arch R1 5.5 about (0, 1.5), walls R2 8.0 about (+-2, 0), H 1.5, D1 7.0;")
    print("# widened from K1+100 to K1+140: R3 7.0 about (0, 0) over 90 degrees, right wall")
    print("# about (-1, 0), D2 7.5. Support rows: rock class, stations, lining, allowance.")
    cells = [("K3", 5.5), ("L3", 8), ("M3", D1), ("N3", H), ("L4", 0), ("L5", 1.5), ("N4", 2), ("N5", 0),
             ("O4", -2), ("O5", 0), ("M6", D2), ("O6", 7), ("L7", 0), ("L8", 0), ("N7", 2), ("N8", 0),
             ("O7", -1), ("O8", 0), ("L9", 0), ("L10", 1.5), ("N9", WIDENING[0]), ("N10", WIDENING[1]),
             ("O10", 90)]
    for cell, value in cells:
        print("隧道断面计算\t%s\t%s" % (cell, value))
    for i, row in enumerate(SUPPORTS):
        for column, value in zip("KLMNO", row):
            print("隧道断面计算\t%s%d\t%s" % (column, 13 + i, value))
    print("# Measured points X, Y, Z; the deviations they must give, in cm:")
    print("# " + ", ".join("%.1f" % (p[4] * 100) for p in POINTS) + "; the last point lies below the grade.")
    print("# From row 15 the rest of each round, %d points, for the section drawing." % len(ROUNDS))
    # y = -1.62 in the section: 0.12 m below the grade at y = -H
    points = [made(*p) for p in POINTS] + [road_point(1070, D1 + 2, H - 1.62)] + [made(*p) for p in ROUNDS]
    for i, (x, y, z) in enumerate(points):
        for column, value in zip("ABC", (x, y, z)):
            print("隧道断面计算\t%s%d\t%.4f" % (column, 3 + i, value))


main()
