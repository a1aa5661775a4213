"""Draws the sections of the demo tunnel with vialtrak and reads the drawing
back with ezdxf, a DXF reader of its own: one frame per row of the sheet's
section table, four a row; in each frame the filled over- and under-break
covering the areas the sheet states, the net of the two agreeing with the
measured polygon less the design region (Green's theorem over the drawn
arcs), the caption, and a label at a point for every deviation of the
sheet. With --libreoffice, LibreOffice Draw converts the drawing to PNG.

Usage: tunnel_drawing_with_ezdxf.py VIALTRAK DATA_FOLDER WORK_FOLDER [--libreoffice]
"""
import collections
import math
import os
import re
import shutil
import subprocess
import sys

import ezdxf


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def run(*args):
    done = subprocess.run(args, capture_output=True, text=True)
    check(done.returncode == 0, "%s: %s %s" % (args, done.stdout, done.stderr))
    return done.stdout


def shoelace(points):
    twice = 0.0
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        twice += x1 * y2 - x2 * y1
    return abs(twice) / 2


def arc_integral(arc):
    """(x dy - y dx) / 2 along a counter-clockwise arc."""
    cx, cy = arc.dxf.center.x, arc.dxf.center.y
    r = arc.dxf.radius
    a1 = math.radians(arc.dxf.start_angle)
    a2 = math.radians(arc.dxf.end_angle)
    while a2 < a1:
        a2 += 2 * math.pi
    return 0.5 * (r * r * (a2 - a1) + r * (cx * (math.sin(a2) - math.sin(a1)) - cy * (math.cos(a2) - math.cos(a1))))


def station_text(station):
    cents = round(station * 100)
    return "K%d+%03d.%02d" % (cents // 100000, cents // 100 % 1000, cents % 100)


def sheet_rows(vialtrak, book, cells):
    rows = run(vialtrak, "show", book, "隧道断面计算", cells).split("\n")
    return [row.split("\t") for row in rows if row.strip("\t")]


def main():
    vialtrak, data, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    book = os.path.join(work, "tunnel.xlsx")
    drawing = os.path.join(work, "sections.dxf")
    run(vialtrak, "new", book)
    run(vialtrak, "fill", book, os.path.join(data, "demo", "road.tsv"))
    run(vialtrak, "fill", book, os.path.join(data, "demo", "tunnel.tsv"))
    run(vialtrak, "run", book, "TunnelArch")  # the deviations in I, to compare the labels with
    out = run(vialtrak, "run", book, "TunnelDrawing", "--bore", "twin", "--file", drawing)
    check("列表[隧道断面图]: 连拱\n另存为[保存为CAD图形]: " + drawing in out, out)

    table = sheet_rows(vialtrak, book, "Q2:W200")
    check(table[0] == ["断面桩号", "点数", "最大超挖(cm)", "最大欠挖(cm)", "超挖面积(m²)", "欠挖面积(m²)", "洞别"],
          "header %s" % table[0])
    sections = [dict(station=float(r[0]), points=int(r[1]), over=float(r[2]), under=float(r[3]),
                     over_area=float(r[4]), under_area=float(r[5]), bore=r[6]) for r in table[1:]]
    check(len(sections) == 10, "sections %d" % len(sections))
    deviations = [float(r[5]) for r in sheet_rows(vialtrak, book, "D3:J400") if len(r) > 5 and r[5]]
    check(sum(s["points"] for s in sections) == len(deviations), "every point with a deviation in a section")

    doc = ezdxf.readfile(drawing, encoding="gbk")
    check(doc.header["$DWGCODEPAGE"] == "ANSI_936", "code page named")
    entities = list(doc.modelspace())

    # Frames: closed rectangles of colour 7, one size, four a row.
    frames = []
    for e in entities:
        if e.dxftype() == "POLYLINE" and e.dxf.color == 7:
            corners = [tuple(v)[:2] for v in e.points()]
            check(len(corners) == 5 and corners[0] == corners[-1], "frame outline %s" % corners)
            xs = [x for x, _ in corners]
            ys = [y for _, y in corners]
            frames.append((min(xs), min(ys), max(xs), max(ys)))
    check(len(frames) == len(sections), "frames %d" % len(frames))
    width, height = frames[0][2] - frames[0][0], frames[0][3] - frames[0][1]
    for i, (x0, y0, x1, y1) in enumerate(frames):
        check(abs(x0 - (i % 4) * width) < 1e-6 and abs(y1 - (-(i // 4) * height + height)) < 1e-6,
              "frame %d at %s" % (i, (x0, y0)))
        check(abs(x1 - x0 - width) < 1e-9 and abs(y1 - y0 - height) < 1e-9, "frame size")

    def inside(frame, x, y):
        return frame[0] < x < frame[2] and frame[1] < y < frame[3]

    def where(e):
        kind = e.dxftype()
        if kind == "SOLID":
            return e.dxf.vtx0.x, e.dxf.vtx0.y
        if kind in ("ARC", "CIRCLE"):
            return e.dxf.center.x, e.dxf.center.y
        if kind == "TEXT":
            return e.dxf.insert.x, e.dxf.insert.y
        if kind == "POLYLINE":
            first = next(iter(e.points()))
            return first[0], first[1]
        return e.dxf.start.x, e.dxf.start.y

    labels = []
    for frame, section in zip(frames, sections):
        mine = [e for e in entities if inside(frame, *where(e))]
        # The fill covers the areas stated, to the rounding of two decimals.
        red = sum(shoelace([tuple(v)[:2] for v in e.vertices()]) for e in mine
                  if e.dxftype() == "SOLID" and e.dxf.color == 1)
        blue = sum(shoelace([tuple(v)[:2] for v in e.vertices()]) for e in mine
                   if e.dxftype() == "SOLID" and e.dxf.color == 5)
        check(abs(red - section["over_area"]) <= 0.005 + 1e-9, "over-break fill %f %s" % (red, section))
        check(abs(blue - section["under_area"]) <= 0.005 + 1e-9, "under-break fill %f %s" % (blue, section))

        # Measured polygon (closed along the grade) less the design region.
        measured = [e for e in mine if e.dxftype() == "POLYLINE" and e.dxf.color == 4]
        check(len(measured) == 1, "one measured line")
        line = [tuple(v)[:2] for v in measured[0].points()]
        design_arcs = [e for e in mine if e.dxftype() == "ARC" and e.dxf.color == 7]
        check(len(design_arcs) >= 3, "design excavation arcs")
        (xl, yl), (xr, yr) = sorted([line[0], line[-1]])  # the feet on the grade, left and right
        design = sum(arc_integral(a) for a in design_arcs) + 0.5 * (xl * yr - xr * yl)
        check(abs((shoelace(line) - design) - (red - blue)) < 1e-6,
              "net area %f against fill %f" % (shoelace(line) - design, red - blue))

        # Caption.
        texts = [e.dxf.text for e in mine if e.dxftype() == "TEXT" and e.dxf.color == 7 and
                 not re.fullmatch(r"[+-]?\d+\.\d", e.dxf.text)]
        caption = " ".join(texts)
        shown = re.search(r"K(\d+)\+(\d{3}\.\d{2})", caption)
        check(shown and abs(int(shown.group(1)) * 1000 + float(shown.group(2)) - section["station"]) <= 0.0051,
              "station in %s" % caption)
        check(section["bore"] + " " in caption and "测点: %d" % section["points"] in caption, caption)
        check("最大超挖: %.1f cm" % section["over"] in caption and "最大欠挖: %.1f cm" % section["under"] in caption,
              caption)
        check("超挖面积: %.2f ㎡" % section["over_area"] in caption and
              "欠挖面积: %.2f ㎡" % section["under_area"] in caption, caption)

        # Labels, each beside a point of its section.
        circles = [e.dxf.center for e in mine if e.dxftype() == "CIRCLE" and e.dxf.color == 4]
        check(len(circles) == section["points"], "point circles %d" % len(circles))
        for e in mine:
            if e.dxftype() == "TEXT" and re.fullmatch(r"[+-]?\d+\.\d", e.dxf.text):
                value = float(e.dxf.text)
                check(e.dxf.color == (1 if value > 0 else 5 if value < 0 else 7), "label colour %s" % e.dxf.text)
                x, y = e.dxf.insert.x, e.dxf.insert.y
                check(min(math.hypot(c.x - x, c.y - y) for c in circles) < 1.0, "label %s by its point" % e.dxf.text)
                labels.append(value)
    check(collections.Counter(labels) == collections.Counter(deviations), "labels are the sheet's deviations")

    if "--libreoffice" in sys.argv:
        profile = "file://" + os.path.join(os.path.abspath(work), "office-profile")
        run("soffice", "--headless", "-env:UserInstallation=" + profile, "--convert-to", "png", "--outdir", work,
            drawing)
        png = os.path.join(work, "sections.png")
        check(os.path.getsize(png) > 10000, "LibreOffice Draw drew the sections")


main()
