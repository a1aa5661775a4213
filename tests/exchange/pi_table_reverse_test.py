"""The PI table checked against a design file, as a surveyor checks a drawing:
a LandXML alignment (written here from a road table whose points are
computed here) is imported, its straights and curve groups become a PI
table (each PI where the straights before and after a group meet, its
radius and transition lengths from the group), PiToElements turns that
table back into line elements, and every element must end where the
imported one ends, to 1 mm.

Usage: pi_table_reverse_test.py VIALTRAK SCRATCH_FOLDER
"""
import math
import os
import shutil
import subprocess
import sys

import openpyxl

import landxml_fixtures
from road_geometry import from_dms, tangent_intersection, walk

VIALTRAK, SCRATCH = sys.argv[1:3]
CURVE = "曲线要素表"
PI = "交点法"

# Unequal transitions into a right arc, a left arc without transitions, a
# left curve followed at once by a right one (a reverse curve with no
# straight between), and a last straight.
ROAD = landxml_fixtures.Road(
    "交点法复核", 3000000.0, 500000.0, 45.5, 1000.0,
    [(200.0, 0.0, 0.0), (100.0, 0.0, 1 / 600), (150.0, 1 / 600, 1 / 600), (80.0, 1 / 600, 0.0),
     (120.0, 0.0, 0.0), (200.0, -1 / 400, -1 / 400), (90.0, 0.0, 0.0),
     (60.0, 0.0, -1 / 250), (90.0, -1 / 250, -1 / 250), (60.0, -1 / 250, 0.0),
     (55.0, 0.0, 1 / 300), (100.0, 1 / 300, 1 / 300), (55.0, 1 / 300, 0.0), (150.0, 0.0, 0.0)],
    [(1000.0, 100.0, "PVI", {}), (1500.0, 104.0, "PVI", {}), (2000.0, 101.0, "PVI", {})])


def run(*args):
    done = subprocess.run([VIALTRAK, *args], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("vialtrak %s: exit %d\n%s%s" % (" ".join(args[:1]), done.returncode, done.stdout, done.stderr))
    return done.stdout


def read_curve_sheet(book):
    ws = openpyxl.load_workbook(book)[CURVE]
    elements = []
    r = 3
    while ws["F%d" % r].value not in (None, ""):
        elements.append(tuple(float(ws["%s%d" % (c, r)].value or 0.0) for c in "FGH"))
        r += 1
    return ws["B3"].value, ws["B4"].value, ws["B5"].value, math.radians(from_dms(ws["B6"].value)), elements


def groups(elements):
    """Index ranges of the curve groups: runs of curved elements, split where
    the curvature passes through zero at a joint."""
    out, start = [], None
    for i, (_length, k1, k2) in enumerate(elements):
        straight = k1 == 0 and k2 == 0
        if start is not None and (straight or k1 == 0):
            out.append((start, i))
            start = None
        if not straight and start is None:
            start = i
    if start is not None:
        out.append((start, len(elements)))
    return out


def pi_rows(x, y, azimuth, elements):
    walked = walk(x, y, azimuth, elements)
    rows = [("QD", x, y, None, None, None)]
    for n, (first, end) in enumerate(groups(elements), start=1):
        group = elements[first:end]
        start_point, _, a_in, _ = walked[first]
        _, end_point, _, a_out = walked[end - 1]
        pi = tangent_intersection(start_point, a_in, end_point, a_out)
        radius = 1 / max(max(abs(k1), abs(k2)) for _, k1, k2 in group)
        ls1 = group[0][0] if group[0][1] == 0 else 0.0
        ls2 = group[-1][0] if group[-1][2] == 0 and len(group) > 1 else 0.0
        rows.append(("JD%d" % n, pi[0], pi[1], radius, ls1, ls2))
    rows.append(("ZD", *walked[-1][1], None, None, None))
    return rows


def main():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    design = os.path.join(SCRATCH, "design.xml")
    with open(design, "w", encoding="utf-8") as f:
        f.write(landxml_fixtures.design_xml([ROAD]))
    book = os.path.join(SCRATCH, "reverse.xlsx")
    run("new", book)
    run("landxml-import", book, design)
    x, y, station, azimuth, imported = read_curve_sheet(book)

    cells = os.path.join(SCRATCH, "pi.tsv")
    with open(cells, "w", encoding="utf-8") as f:
        f.write("%s\tU2\t%r\n" % (PI, station))
        for r, row in enumerate(pi_rows(x, y, azimuth, imported), start=3):
            for column, value in zip("ABCDEF", row):
                if value is not None:
                    f.write("%s\t%s%d\t%s\n" % (PI, column, r, value if isinstance(value, str) else repr(value)))
    run("fill", book, cells)
    out = run("run", book, "PiToElements")
    assert "交点法转线元完成: 4 个交点" in out, out

    x2, y2, station2, azimuth2, converted = read_curve_sheet(book)
    failures = []
    if (x2, y2, station2) != (x, y, station):
        failures.append("start %r, want %r" % ((x2, y2, station2), (x, y, station)))
    if len(converted) != len(imported):
        failures.append("%d elements, want %d: %r" % (len(converted), len(imported), converted))
    ends = [e for _, e, _, _ in walk(x, y, azimuth, imported)]
    ends2 = [e for _, e, _, _ in walk(x2, y2, azimuth2, converted)]
    for i, (a, b, e, e2) in enumerate(zip(imported, converted, ends, ends2)):
        gap = math.hypot(e[0] - e2[0], e[1] - e2[1])
        if gap > 0.001 or abs(a[0] - b[0]) > 0.001 or any(abs(p - q) > 1e-12 for p, q in zip(a[1:], b[1:])):
            failures.append("element %d: %r ends %.6f m from the imported %r" % (i, b, gap, a))
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("the PI table gives back the %d imported elements to 1 mm" % len(imported))


if __name__ == "__main__":
    main()
