"""The exchange forms of the built vialtrak on fixtures made here: imports
checked against the tables the fixtures were written from, every refusal,
the export of the demo road read back by an independent reader, the round
trip, and the set-out point files.

Usage: landxml_cli_test.py VIALTRAK DEMO_ROAD_TSV SCRATCH_FOLDER
"""
import csv
import math
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

import openpyxl

import landxml_checker
import landxml_fixtures
from road_geometry import from_dms

VIALTRAK, DEMO_TSV, SCRATCH = sys.argv[1:4]
CURVE = "曲线要素表"
failures = []


def run(*args):
    done = subprocess.run([VIALTRAK, *args], capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def close(a, b, rel=1e-9, abs_=1e-9):
    return a is not None and b is not None and abs(a - b) <= max(abs_, rel * max(abs(a), abs(b)))


def new_book(name):
    path = os.path.join(SCRATCH, name)
    code, _, err = run("new", path, "--force")
    assert code == 0, err
    return path


def sheet_of(book):
    ws = openpyxl.load_workbook(book)[CURVE]

    def column(letters):
        rows = []
        r = 3
        while ws["%s%d" % (letters[0], r)].value not in (None, ""):
            rows.append(tuple(ws["%s%d" % (c, r)].value or 0.0 for c in letters))
            r += 1
        return rows

    return {
        "name": ws["B1"].value, "B3": ws["B3"].value, "B4": ws["B4"].value, "B5": ws["B5"].value,
        "B6": ws["B6"].value, "B7": ws["B7"].value, "B8": ws["B8"].value, "B9": ws["B9"].value,
        "elements": column("FGH"), "profile": column("IJK"), "L3": ws["L3"].value,
    }


def compare_sheet(got, want, what, rel=1e-9):
    expect(got["name"] == want["name"], "%s: name %r" % (what, got["name"]))
    for cell in ("B3", "B4", "B5", "B6", "B7", "B8"):
        if want[cell] in (None, 0):
            expect(got[cell] in (None, 0), "%s: %s empty, got %r" % (what, cell, got[cell]))
        else:
            expect(close(got[cell], want[cell], rel), "%s: %s %r, want %r" % (what, cell, got[cell], want[cell]))
    expect(len(got["elements"]) == len(want["elements"]),
           "%s: %d elements, want %d" % (what, len(got["elements"]), len(want["elements"])))
    for i, (g, w) in enumerate(zip(got["elements"], want["elements"])):
        expect(all(close(a, b, rel, 1e-15) for a, b in zip(g, w)), "%s: element %d %r, want %r" % (what, i, g, w))
    expect(len(got["profile"]) == len(want["profile"]), "%s: profile rows" % what)
    for i, (g, w) in enumerate(zip(got["profile"], want["profile"])):
        expect(all(close(a, b, rel) for a, b in zip(g, w)), "%s: profile row %d %r, want %r" % (what, i, g, w))


def test_fixture_imports():
    folder = os.path.join(SCRATCH, "fixtures")
    landxml_fixtures.write_all(folder)
    for name, _data, want, alignment in landxml_fixtures.fixtures():
        book = new_book(name + ".xlsx")
        run("set", book, CURVE, "L3=1000", "B9=1.5")  # cells the import leaves alone
        args = ["landxml-import", book, os.path.join(folder, name)] + (["--alignment", alignment] if alignment else [])
        code, out, err = run(*args)
        expect(code == 0, "%s: import exit %d: %s" % (name, code, err))
        got = sheet_of(book)
        compare_sheet(got, want, name, rel=1e-9)
        expect(got["L3"] == 1000 and got["B9"] == 1.5, "%s: cross slopes and B9 stay" % name)


REFUSALS = []


def refusal(name, text, code, message):
    REFUSALS.append((name, text, code, message))


def build_refusals():
    R = landxml_fixtures.RIGHT
    xml = landxml_fixtures.design_xml
    base = xml([R])
    refusal("cubic_parabola", xml([R], element_opts={1: {"spiType": "cubicParabola"}}), 1, "cubicParabola")
    refusal("sinusoid", xml([R], element_opts={3: {"spiType": "sinusoid"}}), 1, "sinusoid")
    refusal("chain", xml([R], extra_geometry="<Chain>1 2 3</Chain>"), 1, "Chain")
    refusal("irregular", xml([R], extra_geometry="<IrregularLine><PntList2D>1 2 3 4</PntList2D></IrregularLine>"),
            1, "IrregularLine")
    refusal("radius_off", xml([R], element_opts={2: {"radius": 400.01}}), 1, "第 3 个平面线元 Curve")
    refusal("length_off", base.replace('length="120.0"', 'length="120.01"'), 1, "第 3 个平面线元 Curve")
    # The last line moved 5 mm north, whole: its start leaves the spiral's end.
    line = re.search(r"<Line length=\"200.0\"><Start>(\S+) (\S+)</Start><End>(\S+) (\S+)</End>", base)
    moved = '<Line length="200.0"><Start>%r %s</Start><End>%r %s</End>' % (
        float(line.group(1)) + 0.005, line.group(2), float(line.group(3)) + 0.005, line.group(4))
    refusal("gap", base.replace(line.group(0), moved), 1, "第 5 个平面线元 Line 的起点与前一线元的终点不相接, 相差 5.0 mm")
    refusal("two_equations", xml([R], equations=[(1450.0, 1462.5), (1600.0, 1590.0)]), 1, "2 个断链")
    refusal("curve_first_row",
            xml([R], profile_xml='<Profile><ProfAlign><ParaCurve length="20">1000 100</ParaCurve>'
                                 '<PVI>1200 104</PVI><PVI>1700 101</PVI></ProfAlign></Profile>'), 1, "第一行")
    refusal("curve_last_row",
            xml([R], profile_xml='<Profile><ProfAlign><PVI>1000 100</PVI><PVI>1200 104</PVI>'
                                 '<CircCurve length="20" radius="500">1700 101</CircCurve></ProfAlign></Profile>'),
            1, "最后一行")
    refusal("no_profile", xml([R], profile_xml=""), 1, "纵断面")
    refusal("several", xml([R, landxml_fixtures.LEFT]), 2, "右转曲线")
    refusal("unknown_name", base, 2, "没有名为")
    refusal("not_xml", "this is not < xml", 2, "不是有效的 XML")
    refusal("not_landxml", '<?xml version="1.0"?><Road/>', 2, "不是 LandXML")
    refusal("unknown_encoding", '<?xml version="1.0" encoding="x-no-such-code"?><LandXML/>', 2, "编码")
    refusal("no_alignment", '<LandXML xmlns="%s"/>' % landxml_fixtures.LANDXML_12, 1, "没有线形")
    # A kink: the last line turned by 10″ about its start, its end moved along.
    walked = landxml_fixtures.walk(R.x, R.y, math.radians(R.azimuth), R.elements)
    s, e = walked[4][0], walked[4][1]
    a = math.atan2(e[1] - s[1], e[0] - s[0]) + math.radians(10 / 3600)
    kinked = (s[0] + 200 * math.cos(a), s[1] + 200 * math.sin(a))
    # Straights of 1 km, each turned 0.9″ from the one before: every joint
    # is within 1″, but the sheet's straights run on straight, and by the end
    # of the second one the engine is more than 1 mm off the design.
    lines, p, a = [], (1000.0, 2000.0), 0.3
    for i in range(4):
        q = (p[0] + 1000 * math.cos(a), p[1] + 1000 * math.sin(a))
        lines.append('<Line length="1000"><Start>%r %r</Start><End>%r %r</End></Line>' % (p + q))
        p, a = q, a + math.radians(0.9 / 3600)
    drift = base.replace(base[base.index("<CoordGeom>") + len("<CoordGeom>"):base.index("</CoordGeom>")],
                         "\n".join(lines))
    refusal("drift", drift, 1, "按导入的线元算出的坐标与文件中的坐标不符, 最大相差")
    refusal("kink", base.replace("<End>%r %r</End></Line>" % e, "<End>%r %r</End></Line>" % kinked), 1, "方向")


def test_refusals():
    build_refusals()
    for name, text, code, message in REFUSALS:
        book = new_book("refused_%s.xlsx" % name)
        run("fill", book, DEMO_TSV)
        before = open(book, "rb").read()
        design = os.path.join(SCRATCH, "refused_%s.xml" % name)
        with open(design, "w", encoding="utf-8") as f:
            f.write(text)
        args = ["landxml-import", book, design] + (["--alignment", "nobody"] if name == "unknown_name" else [])
        got, out, err = run(*args)
        expect(got == code, "%s: exit %d, want %d (%s)" % (name, got, code, err.strip()))
        expect(message in err, "%s: message %r lacks %r" % (name, err.strip(), message))
        expect(open(book, "rb").read() == before, "%s: a refused import leaves the workbook alone" % name)
    # The file's alignments are listed when none is chosen.
    _, _, err = run("landxml-import", new_book("several.xlsx"), os.path.join(SCRATCH, "refused_several.xml"))
    expect("Left road" in err and "右转曲线" in err, "several alignments are listed: " + err)


def demo_sheet(book):
    got = sheet_of(book)
    got["B6deg"] = from_dms(got["B6"])
    got["elements"] = [tuple(map(float, e)) for e in got["elements"]]
    return got


def test_export_and_round_trip():
    book = new_book("demo.xlsx")
    code, _, err = run("fill", book, DEMO_TSV)
    assert code == 0, err
    exported = os.path.join(SCRATCH, "demo.xml")
    code, out, err = run("landxml-export", book, exported)
    expect(code == 0, "export exit %d: %s" % (code, err))
    sheet = demo_sheet(book)
    try:
        landxml_checker.check_against_sheet(exported, sheet)
    except AssertionError as error:
        expect(False, "exported demo road: %s" % error)
    back = new_book("demo_back.xlsx")
    code, out, err = run("landxml-import", back, exported)
    expect(code == 0, "import of the export: %s" % err)
    want = dict(sheet)
    want["profile"] = [(s, z, r) for s, z, r in sheet["profile"]]
    compare_sheet(sheet_of(back), want, "round trip", rel=1e-9)

    # An element whose curvature passes through zero goes out as two spirals
    # and comes back as one.
    run("set", book, CURVE, "F12=120", "G12=-0.0025", "H12=0.002", "F13=50", "G13=0.002", "H13=0.002")
    code, _, err = run("landxml-export", book, exported)
    expect(code == 0, "export of the S-curve: %s" % err)
    sheet = demo_sheet(book)
    try:
        pieces = landxml_checker.check_against_sheet(exported, sheet)
        expect(len(pieces) == len(sheet["elements"]) + 1, "the S-curve is written as two spirals")
    except AssertionError as error:
        expect(False, "exported S-curve: %s" % error)
    code, _, err = run("landxml-import", back, exported)
    expect(code == 0, "import of the S-curve: %s" % err)
    compare_sheet(sheet_of(back), sheet, "S-curve round trip", rel=1e-9)

    code, _, err = run("landxml-export", new_book("empty.xlsx"), exported)
    expect(code == 1 and "载入" in err, "export of an empty sheet is refused: %s" % err)


def test_points():
    book = new_book("points.xlsx")
    run("fill", book, DEMO_TSV)
    code, _, err = run("export-points", book, os.path.join(SCRATCH, "none.csv"))
    expect(code == 1 and "没有算出的点" in err, "no computed points: %s" % err)
    run("run", book, "CalcPoints")
    # A row the batch command could not place: X is -1.
    run("set", book, "批量XYZ计算", "A12=1100", "B12=0", "C12=90", "D12=-1", "E12=-1", "F12=-1")
    ws = openpyxl.load_workbook(book)["批量XYZ计算"]
    rows = []
    r = 4
    while ws["A%d" % r].value is not None:
        if ws["D%d" % r].value != -1:
            rows.append([ws["%s%d" % (c, r)].value for c in "ABDEF"])
        r += 1
    names = []
    for station, offset, *_ in rows:
        km, m = divmod(round(station * 1000), 1000000)
        name = "K%d+%07.3f" % (km, m / 1000)
        if round(offset * 1000):
            name += ("R" if offset > 0 else "L") + "%.3f" % abs(offset)
        while name in names:
            name = name.split("-")[0] + "-%d" % (sum(n.split("-")[0] == name.split("-")[0] for n in names) + 1)
        names.append(name)

    outputs = {}
    for fmt in ("csv", "cass", "landxml"):
        path = os.path.join(SCRATCH, "points." + fmt)
        code, _, err = run("export-points", book, path, "--format", fmt)
        expect(code == 0, "export-points %s: %s" % (fmt, err))
        outputs[fmt] = path
    with open(outputs["csv"], newline="") as f:
        table = list(csv.reader(f))
    expect(table[0] == ["name", "station", "offset", "X", "Y", "Z"], "csv header")
    expect([r[0] for r in table[1:]] == names, "csv names %r, want %r" % ([r[0] for r in table[1:]], names))
    for got, (station, offset, x, y, z) in zip(table[1:], rows):
        expect([float(v) for v in got[1:]] == [station, offset, x, y, z], "csv row %r" % got)
    with open(outputs["cass"], newline="") as f:
        lines = f.read().split("\r\n")
    expect(lines[-1] == "" and len(lines) == len(rows) + 1, "cass lines end in CRLF")
    for line, name, (station, offset, x, y, z) in zip(lines, names, rows):
        fields = line.split(",")
        expect(fields[0] == name and fields[1] == "" and [float(v) for v in fields[2:]] == [y, x, z],
               "cass line %r" % line)
    points = [p for p in ET.parse(outputs["landxml"]).getroot().iter() if landxml_checker.local(p.tag) == "CgPoint"]
    expect([p.get("name") for p in points] == names, "CgPoint names")
    for p, (station, offset, x, y, z) in zip(points, rows):
        expect([float(v) for v in p.text.split()] == [x, y, z], "CgPoint %r" % p.text)
    expect(len(set(names)) == len(names), "names are unique")

    code, _, err = run("export-points", book, outputs["csv"], "--format", "gsi")
    expect(code == 2, "unknown format: exit %d" % code)


def test_menu_commands():
    """The menu "Vialtrak" through `vialtrak run`: the same commands behind a
    file dialog, every outcome in a message box, a cancelled dialog does nothing;
    a refusal or a cancelled dialog exits with 1 and says so on stderr."""
    folder = os.path.join(SCRATCH, "fixtures")
    book = new_book("menu.xlsx")
    run("fill", book, DEMO_TSV)
    before = open(book, "rb").read()
    code, out, err = run("run", book, "ImportLandXml")
    expect(code == 1 and "(取消)" in out and "消息框" not in out and "ImportLandXml 已取消" in err,
           "a cancelled import: %s %s" % (out, err))
    code, out, err = run("run", book, "ImportLandXml", "--file", os.path.join(SCRATCH, "refused_kink.xml"))
    expect("消息框[澄垣线控(砾川弧衡)]: 导入 LandXML 失败: 第 5 个平面线元 Line 的起点方向" in out, "a refusal: %s" % out)
    expect(code == 1 and "ImportLandXml 没有完成: 导入 LandXML 失败: 第 5 个平面线元" in err, "refusal exit: %s" % err)
    expect(open(book, "rb").read() == before, "a refused import changes nothing")
    # Several alignments: each is offered in turn; all declined, nothing happens.
    code, out, _ = run("run", book, "ImportLandXml", "--file", os.path.join(folder, "two_alignments.xml"))
    expect(code == 1 and out.count("[回答: 否]") == 2 and open(book, "rb").read() == before,
           "both declined: %s" % out)
    code, out, _ = run("run", book, "ImportLandXml", "--file", os.path.join(folder, "two_alignments.xml"), "--yes")
    expect("已导入线形 \"右转曲线\"" in out, "the first accepted: %s" % out)
    compare_sheet(sheet_of(book), landxml_fixtures.RIGHT.expected_sheet(
        radii={1: landxml_fixtures.grade_radius(landxml_fixtures.RIGHT_PROFILE, 1, 120.0), 2: 3000.0}), "menu import")

    exported = os.path.join(SCRATCH, "menu.xml")
    code, out, _ = run("run", book, "ExportLandXml", "--file", exported)
    expect("已导出 5 个平面线元到 " + exported in out and os.path.exists(exported), "menu export: %s" % out)
    code, out, _ = run("run", new_book("menu_empty.xlsx"), "ExportLandXml", "--file", exported)
    expect("导出 LandXML 失败: 曲线要素表的数据无法载入" in out, "menu export refused: %s" % out)

    points = os.path.join(SCRATCH, "menu.dat")
    code, out, _ = run("run", book, "ExportSetoutPoints", "--file", points)
    expect("导出放样点失败: \"批量XYZ计算\" 中没有算出的点" in out and not os.path.exists(points), "no points: %s" % out)
    run("run", book, "CalcPoints")
    code, out, _ = run("run", book, "ExportSetoutPoints", "--file", points)
    expect("已导出 " in out and open(points).read().count(",,") >= 1, "a .dat file is the cass format: %s" % out)


if __name__ == "__main__":
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    test_fixture_imports()
    test_refusals()
    test_export_and_round_trip()
    test_points()
    test_menu_commands()
    if failures:
        print("%d failures" % len(failures))
        sys.exit(1)
    print("all exchange checks passed")
