"""An independent reader of the LandXML files the program writes: it reads
them with Python's standard XML parser and recomputes every point from the
file's own numbers (road_geometry), element by element, and the whole road
from a curve-element table.
"""
import math
import xml.etree.ElementTree as ET

from road_geometry import advance, heading, walk


def local(tag):
    return tag.rsplit("}", 1)[-1]


def child(node, name):
    for c in node:
        if local(c.tag) == name:
            return c
    return None


def children(node, name):
    return [c for c in node if local(c.tag) == name]


def coords(node, name):
    c = child(node, name)
    if c is None:
        return None
    n, e = c.text.split()[:2]
    return float(n), float(e)


def azimuth(p, q):
    return math.atan2(q[1] - p[1], q[0] - p[0]) % (2 * math.pi)


def turn(a, b):
    d = (b - a) % (2 * math.pi)
    return d - 2 * math.pi if d > math.pi else d


def dist(p, q):
    return math.hypot(q[0] - p[0], q[1] - p[1])


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def read(path):
    root = ET.parse(path).getroot()
    check(local(root.tag) == "LandXML", "root element")
    metric = child(child(root, "Units"), "Metric")
    check(metric.get("linearUnit") == "meter", "metres")
    check(metric.get("angularUnit") == "decimal degrees", "decimal degrees")
    return root


def check_geometry(alignment, tol=1e-6):
    """Every element against its own numbers, and each one starting where the
    one before ended, in its direction. Returns [(start, end, a0, a1, length, k1, k2)]."""
    out = []
    for e in child(alignment, "CoordGeom"):
        kind = local(e.tag)
        s, end = coords(e, "Start"), coords(e, "End")
        length = float(e.get("length"))
        if kind == "Line":
            check(abs(dist(s, end) - length) < tol, "line length")
            a0 = a1 = azimuth(s, end)
            k1 = k2 = 0.0
        elif kind == "Curve":
            r = float(e.get("radius"))
            sense = 1 if e.get("rot") == "cw" else -1
            c = coords(e, "Center")
            check(abs(dist(c, s) - r) < tol and abs(dist(c, end) - r) < tol, "curve radius")
            a0 = azimuth(c, s) + sense * math.pi / 2
            k1 = k2 = sense / r
            a1 = a0 + k1 * length
            x, y = advance(s[0], s[1], a0, length, k1, k2)
            check(dist((x, y), end) < tol, "curve end from its centre, radius and length")
            pi = coords(e, "PI")
            check(pi is not None or length / r >= math.pi, "a curve turning less than 180° has its PI")
            if pi is not None:
                check(abs(turn(azimuth(s, pi), a0)) < 1e-9 and abs(turn(azimuth(pi, end), a1)) < 1e-9, "curve PI")
        else:
            check(kind == "Spiral" and e.get("spiType") == "clothoid", "a clothoid")
            sense = 1 if e.get("rot") == "cw" else -1
            rs, re_ = e.get("radiusStart"), e.get("radiusEnd")
            k1 = 0.0 if rs == "INF" else sense / float(rs)
            k2 = 0.0 if re_ == "INF" else sense / float(re_)
            pi = coords(e, "PI")
            check(pi is not None or float(e.get("length")) * (abs(k1) + abs(k2)) / 2 >= math.pi or
                  float(e.get("length")) * (abs(k1) + abs(k2)) < 1e-9, "a spiral turning less than 180° has its PI")
            a0 = azimuth(s, pi) if pi is not None else out[-1][3]
            a1 = heading(a0, length, k1, k2, length)
            x, y = advance(s[0], s[1], a0, length, k1, k2)
            check(dist((x, y), end) < tol, "spiral end integrated from its start, radii and length: %g m"
                  % dist((x, y), end))
            if pi is not None:
                check(abs(turn(azimuth(pi, end), a1)) < 1e-9, "spiral end tangent through its PI")
        if out:
            check(dist(out[-1][1], s) < tol, "elements meet")
            check(abs(turn(out[-1][3], a0)) < 1e-9, "elements meet without a kink")
        out.append((s, end, a0, a1, length, k1, k2))
    return out


def check_against_sheet(path, sheet, tol=1e-6):
    """The file against the curve-element table it was written from: the road
    walked from the sheet's start values passes through every element end of
    the file (an element the file splits in two adds a point on the way)."""
    root = read(path)
    alignments = children(child(root, "Alignments"), "Alignment")
    check(len(alignments) == 1, "one alignment")
    alignment = alignments[0]
    check(alignment.get("name") == sheet["name"], "alignment name")
    check(abs(float(alignment.get("staStart")) - sheet["B5"]) < 1e-9, "start station")
    pieces = check_geometry(alignment, tol)
    walked = walk(sheet["B3"], sheet["B4"], math.radians(sheet["B6deg"]), sheet["elements"])
    check(dist(pieces[0][0], walked[0][0]) < tol, "start point")
    i = 0
    for (_s, end, _a0, _a1), (length, k1, k2) in zip(walked, sheet["elements"]):
        while i < len(pieces) and dist(pieces[i][1], end) > tol:
            i += 1
        check(i < len(pieces), "the file reaches the end of every sheet element")
        i += 1
    check(i == len(pieces), "no elements beyond the sheet's")
    check(abs(sum(p[4] for p in pieces) - sum(e[0] for e in sheet["elements"])) < 1e-6, "total length")

    equations = children(alignment, "StaEquation")
    if sheet.get("B7"):
        check(len(equations) == 1, "one station equation")
        ahead, back = float(equations[0].get("staAhead")), float(equations[0].get("staBack"))
        check(abs(ahead - sheet["B7"]) < 1e-9 and abs(back - ahead - sheet["B8"]) < 1e-9, "chain break")
    else:
        check(not equations, "no station equation")

    # The file's profile stations are internal ones: the sheet's user
    # stations from the chain break on lie the chain length further on.
    def internal(station):
        return station + sheet["B8"] if sheet.get("B7") and station >= sheet["B7"] else station

    rows = list(child(child(alignment, "Profile"), "ProfAlign"))
    check(len(rows) == len(sheet["profile"]), "profile rows")
    for i, (node, (station, z, radius)) in enumerate(zip(rows, sheet["profile"])):
        s, e = map(float, node.text.split())
        check(abs(s - internal(station)) < 1e-9 and abs(e - z) < 1e-9, "profile row %d" % i)
        if 0 < i < len(rows) - 1 and radius:
            (s0, z0, _), (s2, z2, _) = sheet["profile"][i - 1], sheet["profile"][i + 1]
            change = abs((z2 - z) / (s2 - station) - (z - z0) / (station - s0))
            check(local(node.tag) == "ParaCurve" and abs(float(node.get("length")) - radius * change) < 1e-9,
                  "vertical curve length R * |g2 - g1| at row %d" % i)
        else:
            check(local(node.tag) == "PVI", "a PVI without a curve at row %d" % i)
    return pieces
