"""Reads the sample drawings back with ezdxf, a DXF reader of its own, and
compares what it finds with the values the samples were written from.

Usage: read_back_with_ezdxf.py DXF_SAMPLES_PROGRAM FOLDER
"""
import math
import os
import subprocess
import sys

import ezdxf


def close(a, b, tolerance=1e-6):
    return abs(a - b) <= tolerance


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def raw_tags(entity):
    """The group pairs of an entity that ezdxf keeps as tags only."""
    return [(tag.code, tag.value) for tag in entity.xtags.noclass]


def check_entities(path):
    doc = ezdxf.readfile(path, encoding="gbk")  # the file carries no code page of its own
    check(doc.dxfversion == "AC1009", "an R12 drawing: " + doc.dxfversion)
    check(tuple(doc.header["$LIMMIN"])[:2] == (-10, -9), "drawing limits")
    check(tuple(doc.header["$LIMMAX"])[:2] == (410, 288), "drawing limits")
    check(doc.header["$TEXTSIZE"] == 10 and doc.header["$TEXTSTYLE"] == "STANDARD", "text defaults")
    check(doc.styles.get("STANDARD").dxf.font == "仿宋_GB2312", "font of the text style")

    entities = list(doc.modelspace())
    check([e.dxftype() for e in entities] == ["POLYLINE", "Point", "LINE", "TEXT", "circle", "arc"],
          "entity kinds: %s" % [e.dxftype() for e in entities])
    polyline, point, line, text, circle, arc = entities
    check(polyline.dxf.color == 1 and polyline.dxf.default_start_width == 1, "polyline colour and width")
    vertices = [tuple(v)[:2] for v in polyline.points()]
    check(vertices == [(1.5, -2.0), (-0.25, 4e-5)], "polyline vertices %s" % vertices)
    check(raw_tags(point)[:3] == [(0, "Point"), (8, "0"), (62, 4)], "point header")
    check(tuple(raw_tags(point)[3][1]) == (1.0, 2.0, 3.0), "point position")
    check(line.dxf.layer == "a" and line.dxf.color == 0, "line layer and colour")
    check(tuple(line.dxf.start) == (0, 0, 0) and tuple(line.dxf.end) == (10, -0.5, 0), "line ends")
    check(text.dxf.text == "桩号K0+100", "Chinese text: %r" % text.dxf.text)
    check(tuple(text.dxf.insert) == (5, 6, 0) and text.dxf.height == 3 and text.dxf.rotation == 330,
          "text placement")
    check(raw_tags(circle)[4] == (40, 5.0), "circle radius")
    check(raw_tags(arc)[4:] == [(40, 5.0), (50, 30.0), (51, 90.0)], "arc radius and angles")


def known_road(station):
    """Centre point (X north, Y east) and azimuth in degrees of the known road:
    a straight from (3000, 5000) at azimuth 30 for stations 1000..1100, then an
    arc to the right of radius 200."""
    a0 = math.radians(30)
    if station <= 1100:
        s = station - 1000
        return 3000 + s * math.cos(a0), 5000 + s * math.sin(a0), 30.0
    x1, y1 = 3000 + 100 * math.cos(a0), 5000 + 100 * math.sin(a0)
    a1 = a0 + (station - 1100) / 200
    return (x1 + 200 * (math.sin(a1) - math.sin(a0)),
            y1 - 200 * (math.cos(a1) - math.cos(a0)),
            math.degrees(a1))


def offset(x, y, azimuth, distance):
    """The point `distance` to the right of (x, y), square to the azimuth."""
    a = math.radians(azimuth + 90)
    return x + distance * math.cos(a), y + distance * math.sin(a)


def check_polyline(entity, colour, width, points, tolerance, what):
    check(entity.dxf.color == colour and entity.dxf.default_start_width == width, what + " colour, width")
    vertices = [tuple(v)[:2] for v in entity.points()]
    check(len(vertices) == len(points), what + " vertex count %d" % len(vertices))
    for (dx, dy), (x, y) in zip(vertices, points):
        # DXF x is east (survey Y), DXF y is north (survey X)
        check(close(dx, y, tolerance) and close(dy, x, tolerance),
              what + " vertex (%r, %r) for (%r, %r)" % (dx, dy, y, x))


def check_road_lines(entities, expected, width, tolerance):
    """Centre line and edges 7.5 m either side of the known road."""
    check_polyline(entities[0], 1, width, [(x, y) for x, y, _ in expected], tolerance, "centre line")
    check_polyline(entities[1], 3, width, [offset(x, y, a, -7.5) for x, y, a in expected], tolerance, "left edge")
    check_polyline(entities[2], 3, width, [offset(x, y, a, 7.5) for x, y, a in expected], tolerance, "right edge")


# Interval 20 from 1000: the grid runs 1010, 1030, ..., 1170 (the last grid
# value is not used), plus the element starts and the end.
ROUTE_STATIONS = [1000, 1010, 1030, 1050, 1070, 1090, 1100, 1110, 1130, 1150, 1170, 1200]


def check_route(path):
    stations = ROUTE_STATIONS
    expected = [known_road(s) for s in stations]

    doc = ezdxf.readfile(path)
    entities = list(doc.modelspace())
    kinds = [e.dxftype() for e in entities]
    check(kinds == ["POLYLINE"] * 3 + ["LINE", "TEXT"] * len(stations), "entity order: %s" % kinds)

    check_road_lines(entities, expected, 1, 1e-6)

    for i, station in enumerate(stations):
        x, y, azimuth = expected[i]
        line, text = entities[3 + 2 * i], entities[4 + 2 * i]
        tx, ty = offset(x, y, azimuth, 10)
        check(line.dxf.layer == "a" and line.dxf.color == 0, "tick layer and colour")
        check(close(line.dxf.start.x, y) and close(line.dxf.start.y, x), "tick start at %s" % station)
        check(close(line.dxf.end.x, ty) and close(line.dxf.end.y, tx), "tick end at %s" % station)
        check(text.dxf.text == str(station), "label %r" % text.dxf.text)
        check(close(text.dxf.insert.x, y) and close(text.dxf.insert.y, x), "label position at %s" % station)
        check(text.dxf.height == 3 and close(text.dxf.rotation, 360 - azimuth, 1e-9),
              "label height and rotation at %s" % station)


def check_plan(path):
    """The plan drawing of the route's station table, whose last two rows are
    stations past the end of the road (-1 in every coordinate): the same three
    lines, of width 0, from the table's millimetres, and nothing at (-1, -1)."""
    doc = ezdxf.readfile(path)
    entities = list(doc.modelspace())
    check([e.dxftype() for e in entities] == ["POLYLINE"] * 3, "entities: %s" % [e.dxftype() for e in entities])
    check_road_lines(entities, [known_road(s) for s in ROUTE_STATIONS], 0, 0.0005)


def main():
    program, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    subprocess.run([program, folder], check=True)
    check_entities(os.path.join(folder, "entities.dxf"))
    check_route(os.path.join(folder, "route.dxf"))
    check_plan(os.path.join(folder, "plan.dxf"))
    print("ezdxf read back the drawings")


if __name__ == "__main__":
    main()
