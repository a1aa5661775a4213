"""Writes the LandXML fixtures of the exchange tests, from road tables whose
points are computed here (road_geometry), never by the program under test.

Each fixture comes with the sheet an import must give: name, start values,
chain break, line elements and profile rows, in metres.

Usage: landxml_fixtures.py FOLDER   (writes every fixture into FOLDER)
"""
import math
import os
import sys

from road_geometry import dms, tangent_intersection, walk

LANDXML_12 = "http://www.landxml.org/schema/LandXML-1.2"
LANDXML_11 = "http://www.landxml.org/schema/LandXML-1.1"
NATIONAL = "http://example.org/road-design/landxml-national-profile"
US_FOOT = 1200 / 3937


class Road:
    """A road as the sheet holds it, and how to write it into a file."""

    def __init__(self, name, x, y, azimuth_deg, station, elements, profile, equation=None):
        self.name = name
        self.x, self.y = x, y
        self.azimuth = azimuth_deg
        self.station = station
        self.elements = elements  # (length, k1, k2)
        self.profile = profile  # (station, elevation, kind, curve attributes)
        self.equation = equation  # (staAhead, staBack)

    def user_station(self, internal):
        """The file's profile stations run on through the station equation;
        the sheet's are the user's: from the equation on, ahead of it."""
        if self.equation and internal >= self.equation[1]:
            return internal - (self.equation[1] - self.equation[0])
        return internal

    def expected_sheet(self, radii=None):
        rows = []
        for i, (station, z, _kind, _attrs) in enumerate(self.profile):
            rows.append((self.user_station(station), z, (radii or {}).get(i, 0.0)))
        return {
            "name": self.name,
            "B3": self.x, "B4": self.y, "B5": self.station, "B6": dms(self.azimuth),
            "B7": self.equation[0] if self.equation else None,
            "B8": self.equation[1] - self.equation[0] if self.equation else None,
            "elements": self.elements,
            "profile": rows,
        }


def num(value, scale=1.0):
    return repr(value / scale)


def point(tag, p, scale, prefix):
    return "<%s%s>%s %s</%s%s>" % (prefix, tag, num(p[0], scale), num(p[1], scale), prefix, tag)


def element_xml(kind_opts, start, end, a0, a1, length, k1, k2, scale, prefix):
    """One CoordGeom element. kind_opts: which points to give, and attributes
    to falsify (rot mirrored, spiType, dir in another convention)."""
    opts = kind_opts or {}
    p = prefix
    rot = "cw" if (k1 + k2) > 0 else "ccw"
    if opts.get("mirror_rot"):
        rot = "ccw" if rot == "cw" else "cw"
    extra = opts.get("attrs", "")
    if k1 == 0 and k2 == 0:
        body = point("Start", start, scale, p) + point("End", end, scale, p)
        length_attr = "" if opts.get("no_length") else ' length="%s"' % num(length, scale)
        return '<%sLine%s%s>%s</%sLine>' % (p, length_attr, extra, body, p)
    if k1 == k2:
        r = 1 / abs(k1)
        side = math.copysign(math.pi / 2, k1)
        centre = (start[0] + r * math.cos(a0 + side), start[1] + r * math.sin(a0 + side))
        body = point("Start", start, scale, p)
        if opts.get("center", True):
            body += point("Center", centre, scale, p)
        body += point("End", end, scale, p)
        if opts.get("pi", True):
            body += point("PI", tangent_intersection(start, a0, end, a1), scale, p)
        radius = opts.get("radius", r)
        length_attr = "" if opts.get("no_length") else ' length="%s"' % num(length, scale)
        return '<%sCurve rot="%s" radius="%s"%s%s>%s</%sCurve>' % (p, rot, num(radius, scale), length_attr, extra,
                                                                   body, p)
    rs = "INF" if k1 == 0 else num(1 / abs(k1), scale)
    re_ = "INF" if k2 == 0 else num(1 / abs(k2), scale)
    body = point("Start", start, scale, p)
    if opts.get("pi", True):
        body += point("PI", tangent_intersection(start, a0, end, a1), scale, p)
    body += point("End", end, scale, p)
    spi = opts.get("spiType", "clothoid")
    spi_attr = "" if spi is None else ' spiType="%s"' % spi
    length_attr = "" if opts.get("no_length") else ' length="%s"' % num(length, scale)
    return '<%sSpiral%s radiusStart="%s" radiusEnd="%s" rot="%s"%s%s>%s</%sSpiral>' % (
        p, length_attr, rs, re_, rot, spi_attr, extra, body, p)


def design_xml(roads, namespace=LANDXML_12, prefix="", encoding="UTF-8", scale=1.0, linear="meter",
               element_opts=None, extra_geometry="", equations=None, profile_xml=None, units_extra=""):
    """The whole file as text. scale: metres per file unit."""
    p = prefix + ":" if prefix else ""
    xmlns = ' xmlns%s="%s"' % (":" + prefix if prefix else "", namespace)
    out = ['<?xml version="1.0" encoding="%s"?>' % encoding,
           '<%sLandXML%s version="1.2" date="2026-01-01" time="00:00:00">' % (p, xmlns),
           '<%sUnits><%sMetric linearUnit="%s" angularUnit="decimal degrees" directionUnit="decimal degrees"%s/>'
           '</%sUnits>' % (p, p, linear, units_extra, p),
           "<%sAlignments>" % p]
    for road in roads:
        out.append('<%sAlignment name="%s" staStart="%s">' % (p, road.name, num(road.station, scale)))
        out.append("<%sCoordGeom>" % p)
        walked = walk(road.x, road.y, math.radians(road.azimuth), road.elements)
        for i, ((length, k1, k2), (s, e, a0, a1)) in enumerate(zip(road.elements, walked)):
            opts = (element_opts or {}).get(i)
            out.append(element_xml(opts, s, e, a0, a1, length, k1, k2, scale, p))
        out.append(extra_geometry)
        out.append("</%sCoordGeom>" % p)
        for ahead, back in (equations if equations is not None else ([road.equation] if road.equation else [])):
            out.append('<%sStaEquation staAhead="%s" staBack="%s"/>' % (p, num(ahead, scale), num(back, scale)))
        if profile_xml is not None:
            out.append(profile_xml)
        elif road.profile:
            out.append('<%sProfile><%sProfAlign name="design">' % (p, p))
            for station, z, kind, attrs in road.profile:
                text = "%s %s" % (num(station, scale), num(z, scale))
                attr = "".join(' %s="%s"' % (k, num(v, scale)) for k, v in attrs.items())
                out.append("<%s%s%s>%s</%s%s>" % (p, kind, attr, text, p, kind))
            out.append("</%sProfAlign></%sProfile>" % (p, p))
        out.append("</%sAlignment>" % p)
    out.append("</%sAlignments></%sLandXML>" % (p, p))
    return "\n".join(out) + "\n"


def grade_radius(road, i, length):
    """The radius of a parabola of that length at profile row i, with the
    grades over the user's stations, as the sheet takes them."""
    (s0, z0, _, _), (s1, z1, _, _), (s2, z2, _, _) = road.profile[i - 1], road.profile[i], road.profile[i + 1]
    s0, s1, s2 = road.user_station(s0), road.user_station(s1), road.user_station(s2)
    return length / abs((z2 - z1) / (s2 - s1) - (z1 - z0) / (s1 - s0))


# A right-hand curve: straight, entry clothoid, arc, exit clothoid, straight;
# a station equation; a profile with a parabola and a circular curve.
RIGHT_PROFILE = [(1000.0, 100.0, "PVI", {}), (1200.0, 104.0, "ParaCurve", {"length": 120.0}),
                 (1500.0, 98.0, "CircCurve", {"length": 90.0, "radius": 3000.0}), (1700.0, 101.0, "PVI", {})]
RIGHT = Road("右转曲线", 3000000.0, 500000.0, 45.5, 1000.0,
             [(150.0, 0.0, 0.0), (80.0, 0.0, 1 / 400), (120.0, 1 / 400, 1 / 400), (80.0, 1 / 400, 0.0),
              (200.0, 0.0, 0.0)],
             RIGHT_PROFILE, equation=(1450.0, 1462.5))

# Left-hand turns, a spiral between two finite radii, and an S-curve: two
# clothoids with the same rate meeting at curvature zero, which stay two rows
# so that the inflection point keeps its station; then a right arc straight
# into a line.
LEFT = Road("Left road", 2500.0, -1200.0, 300.25, 0.0,
            [(100.0, 0.0, 0.0), (60.0, 0.0, -1 / 300), (50.0, -1 / 300, -1 / 300), (40.0, -1 / 300, -1 / 600),
             (70.0, -1 / 600, -1 / 600), (60.0, -1 / 600, 0.0), (60.0, 0.0, 1 / 600), (90.0, 1 / 600, 1 / 600),
             (80.0, 0.0, 0.0)],
            [(0.0, 50.0, "PVI", {}), (300.0, 53.0, "ParaCurve", {"length": 80.0}), (600.0, 50.0, "PVI", {})])


def fixtures():
    """(file name, bytes, expected sheet or None, alignment argument)."""
    right_radii = {1: grade_radius(RIGHT, 1, 120.0), 2: 3000.0}
    right_sheet = RIGHT.expected_sheet(radii=right_radii)
    left_sheet = LEFT.expected_sheet(radii={1: grade_radius(LEFT, 1, 80.0)})
    out = []
    out.append(("right_12_utf8.xml", design_xml([RIGHT]).encode("utf-8"), right_sheet, None))
    # LandXML 1.1 under a prefix, UTF-16 with a byte-order mark; arcs by their
    # centre only, spirals by their PI.
    opts = {2: {"pi": False}, 4: {"pi": False}, 7: {"pi": False}}
    out.append(("left_11_utf16.xml",
                design_xml([LEFT], namespace=LANDXML_11, prefix="lx", encoding="UTF-16",
                           element_opts=opts).encode("utf-16"), left_sheet, None))
    # A national profile with its own namespace, ISO-8859-1, US survey feet;
    # arcs by their PI only, lengths left out (taken from the geometry), and
    # rot written mirrored: the points decide the turn.
    latin = Road("Straße Süd", RIGHT.x, RIGHT.y, RIGHT.azimuth, RIGHT.station, RIGHT.elements, RIGHT.profile,
                 RIGHT.equation)
    opts = {0: {"no_length": True}, 1: {"mirror_rot": True}, 2: {"center": False, "no_length": True},
            3: {"mirror_rot": True, "spiType": None}}
    sheet = latin.expected_sheet(radii=right_radii)
    out.append(("national_latin1_feet.xml",
                design_xml([latin], namespace=NATIONAL, encoding="ISO-8859-1", scale=US_FOOT,
                           linear="USSurveyFoot", element_opts=opts).encode("latin-1"), sheet, None))
    # Two alignments: one must be chosen.
    out.append(("two_alignments.xml", design_xml([RIGHT, LEFT]).encode("utf-8"), left_sheet, "Left road"))
    return out


def write_all(folder):
    os.makedirs(folder, exist_ok=True)
    for name, data, _sheet, _alignment in fixtures():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write_all(sys.argv[1])
