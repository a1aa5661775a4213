#!/usr/bin/env python3
"""Writes slope.tsv: slope staking on the demo road between K1+185 and
K1+245, the end of its first straight (azimuth 45°30' from X 3000000,
Y 500000 at K1+000), beyond the tunnel. The profile there is the crest
R 8000 about K1+300 (158.7), which begins at K1+180 (156.3, +2 %); the
cross slope is -2 % on both sides beyond the 1 m median.

The section: roadbed half-width 13.0 m, its edge 0.72 m below the
pavement surface; fill 1:1.5 in stages of 8 m with 2 m berms, 1:1.75
below; cut 1:0.75 in stages of 10 m with 2 m berms, 1:1 above, behind a
ditch 0.6 m deep, 0.6 m wide at the bottom, sides 1:1.

Each measured point is made at a station, an offset and a height above
(+) or below (-) the roadbed edge, where the level ground lies.
Usage: make_slope_points.py > slope.tsv"""
import math

AZIMUTH = math.radians(45.5)
X0, Y0, S0 = 3000000.0, 500000.0, 1000.0
HALF_WIDTH, EDGE_RISE = 13.0, -0.72
TEMPLATE = {"N4": 1180, "O4": 1250, "Q4": HALF_WIDTH, "R4": EDGE_RISE,
            "S4": 1.5, "T4": 8, "U4": 2, "V4": 1.75, "W4": 0.75, "X4": 10, "Y4": 2, "Z4": 1,
            "AA4": 0.6, "AB4": 0.6, "AC4": 1}

# station, offset (right +), height of the ground above the roadbed edge
POINTS = [
    (1185, 21.4, -3.5),    # fill, first stage, the point beyond the toe
    (1195, -16.9, -3.1),   # fill, the point on the slope: move outward
    (1205, 36.0, -11.4),   # fill of two stages past a berm
    (1215, -22.45, -6.3),  # fill, staked on the toe: no move
    (1225, 17.0, 2.4),     # cut, first stage behind the ditch
    (1235, -36.0, 13.7),   # cut, the top past a berm on the upper stage
    (1245, 6.5, 0.0),      # inside the roadbed
    (1175, 20.0, -2.0),    # before the template's stations
]


def elevation(station):
    d = station - 1180
    return 156.3 + 0.02 * d - d * d / (2 * 8000) if d > 0 else 156.3 + 0.02 * d


def surface(station, offset):
    return elevation(station) - 0.02 * max(abs(offset) - 1.0, 0.0)


def road_point(station, offset, z):
    along = station - S0
    x = X0 + along * math.cos(AZIMUTH) - offset * math.sin(AZIMUTH)
    y = Y0 + along * math.sin(AZIMUTH) + offset * math.cos(AZIMUTH)
    return x, y, z


def main():
    print(__doc__.split("\n\n")[0].replace("Writes slope.tsv: s", "# S").replace("\n", "\n# "))
    for cell, value in TEMPLATE.items():
        print("边坡放样\t%s\t%s" % (cell, value))
    for i, (station, offset, height) in enumerate(POINTS):
        edge = surface(station, HALF_WIDTH) + EDGE_RISE
        x, y, z = road_point(station, offset, edge + height)
        for column, value in zip("ABC", (x, y, z)):
            print("边坡放样\t%s%d\t%.4f" % (column, 4 + i, value))


if __name__ == "__main__":
    main()
