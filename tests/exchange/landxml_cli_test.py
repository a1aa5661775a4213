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
        if name == "right_12_utf8.xml":
            # The grade from 1200 to 1500 (internal) runs across the equation
            # at internal 1462.5, ahead 1450: the sheet's grade over the user
            # stations 1200 to 1487.5 misses the file's elevation there.
            file_z = 104 + (98 - 104) * (1462.5 - 1200) / 300
            sheet_z = 104 + (98 - 104) * (1450 - 1200) / 287.5
            note = "纵断面第 2–3 行的坡段跨过断链: 曲线要素表按用户桩号计坡, 在断链处的设计高程与文件相差 %.1f mm" % (
                abs(sheet_z - file_z) * 1000)
            expect(note in out, "%s: the grade across the equation is named: %s" % (name, out))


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
    # The last line moved 8 mm north, whole: its start leaves the spiral's end
    # by more than the 5 mm allowed.
    line = re.search(r"<Line length=\"200.0\"><Start>(\S+) (\S+)</Start><End>(\S+) (\S+)</End>", base)
    moved = '<Line length="200.0"><Start>%r %s</Start><End>%r %s</End>' % (
        float(line.group(1)) + 0.008, line.group(2), float(line.group(3)) + 0.008, line.group(4))
    refusal("gap", base.replace(line.group(0), moved), 1,
            "第 5 个平面线元 Line 的起点与前一线元的终点不相接, 相差 8.0 mm, 超过容许的 5.0 mm")
    refusal("two_equations", xml([R], equations=[(1450.0, 1462.5), (1600.0, 1590.0)]), 1, "2 个断链")
    refusal("curve_first_row",
            xml([R], profile_xml='<Profile><ProfAlign><ParaCurve length="20">1000 100</ParaCurve>'
                                 '<PVI>1200 104</PVI><PVI>1700 101</PVI></ProfAlign></Profile>'), 1, "第一行")
    refusal("curve_last_row",
            xml([R], profile_xml='<Profile><ProfAlign><PVI>1000 100</PVI><PVI>1200 104</PVI>'
                                 '<CircCurve length="20" radius="500">1700 101</CircCurve></ProfAlign></Profile>'),
            1, "最后一行")
    refusal("several", xml([R, landxml_fixtures.LEFT]), 2, "#2 \"Left road\" 9 个平面线元")
    refusal("unknown_name", base, 2, "没有名为")
    refusal("no_such_number", base, 2, "没有第 2 个线形")
    refusal("same_names", xml([R, R]), 2, "2 个名为 \"右转曲线\" 的线形, 请用 #序号 指定")
    refusal("long_chain_profile",
            xml([R], profile_xml='<Profile><ProfAlign><PVI>1000 100</PVI><PVI>1455 104</PVI><PVI>1700 101</PVI>'
                                 '</ProfAlign></Profile>'), 1, "长链重复的一段")
    refusal("not_xml", "this is not < xml", 2, "不是有效的 XML")
    refusal("not_landxml", '<?xml version="1.0"?><Road/>', 2, "不是 LandXML")
    refusal("unknown_encoding", '<?xml version="1.0" encoding="x-no-such-code"?><LandXML/>', 2, "编码")
    refusal("no_alignment", '<LandXML xmlns="%s"/>' % landxml_fixtures.LANDXML_12, 1, "没有线形")
    # A kink: the last line turned by 10″ about its start, its end moved along:
    # the sheet's straight runs on, 200 m * 10″ = 9.7 mm from the file's end.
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
    # The end of the fourth straight lies 1000 m * (0.9″ + 1.8″ + 2.7″) off.
    off = 1000 * math.radians(5.4 / 3600) * 1000
    refusal("drift", drift, 1, "按导入的线元算出的坐标与文件中的坐标相差 %.1f mm (第 4 个平面线元 Line), 超过容许的 5.0 mm"
            % off)
    refusal("kink", base.replace("<End>%r %r</End></Line>" % e, "<End>%r %r</End></Line>" % kinked), 1,
            "相差 9.7 mm (第 5 个平面线元 Line), 超过容许的 5.0 mm")


def test_refusals():
    build_refusals()
    for name, text, code, message in REFUSALS:
        book = new_book("refused_%s.xlsx" % name)
        run("fill", book, DEMO_TSV)
        before = open(book, "rb").read()
        design = os.path.join(SCRATCH, "refused_%s.xml" % name)
        with open(design, "w", encoding="utf-8") as f:
            f.write(text)
        choice = {"unknown_name": ["--alignment", "nobody"], "no_such_number": ["--alignment", "#2"],
                  "same_names": ["--alignment", "右转曲线"]}
        args = ["landxml-import", book, design] + choice.get(name, [])
        got, out, err = run(*args)
        expect(got == code, "%s: exit %d, want %d (%s)" % (name, got, code, err.strip()))
        expect(message in err, "%s: message %r lacks %r" % (name, err.strip(), message))
        expect(open(book, "rb").read() == before, "%s: a refused import leaves the workbook alone" % name)
    # The file's alignments are listed when none is chosen.
    _, _, err = run("landxml-import", new_book("several.xlsx"), os.path.join(SCRATCH, "refused_several.xml"))
    expect("Left road" in err and "右转曲线" in err, "several alignments are listed: " + err)


def test_choice_by_position():
    """--list numbers the alignments with their element counts and lengths;
    #N takes the N-th, also where names are empty or the same."""
    R, L = landxml_fixtures.RIGHT, landxml_fixtures.LEFT
    nameless = landxml_fixtures.Road("", L.x, L.y, L.azimuth, L.station, L.elements, L.profile)
    design = os.path.join(SCRATCH, "positions.xml")
    with open(design, "w", encoding="utf-8") as f:
        f.write(landxml_fixtures.design_xml([R, nameless, R]))
    code, out, err = run("landxml-import", "--list", design)
    right_length = sum(e[0] for e in R.elements)
    left_length = sum(e[0] for e in L.elements)
    expect(code == 0 and out.splitlines() == [
        '#1 "右转曲线" 5 个平面线元, 长 %.3f m' % right_length,
        '#2 "" 9 个平面线元, 长 %.3f m' % left_length,
        '#3 "右转曲线" 5 个平面线元, 长 %.3f m' % right_length], "--list: %r %s" % (out, err))
    left_sheet = L.expected_sheet(radii={1: landxml_fixtures.grade_radius(L, 1, 80.0)})
    left_sheet["name"] = None  # an empty name leaves B1 empty
    for choice in ("#2", ""):
        book = new_book("position.xlsx")
        code, out, err = run("landxml-import", book, design, "--alignment", choice)
        expect(code == 0, "--alignment %r: %s" % (choice, err))
        compare_sheet(sheet_of(book), left_sheet, "--alignment %r" % choice)
    book = new_book("third.xlsx")
    code, out, err = run("landxml-import", book, design, "--alignment", "#3")
    expect(code == 0 and '已导入线形 "右转曲线"' in out, "#3: %s" % err)


def test_real_file_leniency():
    """Stubs shorter than 1 mm are left out and counted, attributes the import
    does not use never refuse, a kink within the tolerance is imported with
    the deviation it gives, and a file without profile keeps the sheet's."""
    R = landxml_fixtures.RIGHT
    text = landxml_fixtures.design_xml([R], units_extra=' rot="sideways"').replace(
        'directionUnit="decimal degrees"', 'directionUnit="decimal  dd.mm.ss (sexagesimal)"').replace(
        'angularUnit="decimal degrees"', 'angularUnit="furlongs"')
    walked = landxml_fixtures.walk(R.x, R.y, math.radians(R.azimuth), R.elements)
    end_of_first = "%r %r" % walked[0][1]
    stubs = ('<Line length="0.0004"><Start>%s</Start><End>%s</End></Line>'
             '<Curve rot="cw" radius="400" length="0"><Start>%s</Start><End>%s</End></Curve>'
             % ((end_of_first,) * 4))
    first_line_end = "<End>%s</End></Line>" % end_of_first
    text = text.replace(first_line_end, first_line_end + stubs, 1)
    text = text.replace('rot="cw"', 'rot="clockwise"')
    design = os.path.join(SCRATCH, "lenient.xml")
    with open(design, "w", encoding="utf-8") as f:
        f.write(text)
    book = new_book("lenient.xlsx")
    code, out, err = run("landxml-import", book, design)
    expect(code == 0 and "略去 2 个短于 1 mm 的线元" in out, "stubs and odd attributes: %s %s" % (out, err))
    compare_sheet(sheet_of(book), R.expected_sheet(radii={1: landxml_fixtures.grade_radius(R, 1, 120.0),
                                                          2: 3000.0}), "stubs left out")

    # The refused kink of 9.7 mm with a tolerance of 10 mm: 200 m * 10″.
    kinked = os.path.join(SCRATCH, "refused_kink.xml")
    book = new_book("kink.xlsx")
    code, out, err = run("landxml-import", book, kinked, "--tolerance", "10")
    want = "最大差 %.3f mm (第 5 个平面线元 Line)" % (200 * math.radians(10 / 3600) * 1000)
    expect(code == 0 and want in out, "a kink within 10 mm: %s %s (want %s)" % (out, err, want))
    for bad in ("0", "-1", "x", "nan"):
        code, _, _ = run("landxml-import", book, kinked, "--tolerance", bad)
        expect(code == 2, "--tolerance %s: exit %d" % (bad, code))

    # Without a profile: the horizontal part, the chain break, and I–K as they were.
    flat = os.path.join(SCRATCH, "no_profile.xml")
    with open(flat, "w", encoding="utf-8") as f:
        f.write(landxml_fixtures.design_xml([R], profile_xml=""))
    book = new_book("no_profile.xlsx")
    run("fill", book, DEMO_TSV)
    before = sheet_of(book)["profile"]
    code, out, err = run("landxml-import", book, flat)
    expect(code == 0 and "文件中没有纵断面: 请在 I–K 列输入纵断面后再计算" in out, "no profile: %s %s" % (out, err))
    got = sheet_of(book)
    expect(got["profile"] == before, "no profile: I–K stay")
    expect(got["elements"] == [tuple(e) for e in R.elements] and got["B7"] == 1450.0, "no profile: the rest comes in")
    book = new_book("no_profile_new.xlsx")
    code, out, err = run("landxml-import", book, flat)
    expect(code == 0 and sheet_of(book)["profile"] == [], "no profile, new workbook: I–K empty: %s" % err)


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

    # An element whose curvature passes through zero goes out as two spirals,
    # split where it is zero (s0 = L k1 / (k1 - k2)), and comes back as two rows.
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
    split = dict(sheet)
    s0 = 120 * -0.0025 / (-0.0025 - 0.002)
    split["elements"] = sheet["elements"][:9] + [(s0, -0.0025, 0.0), (120 - s0, 0.0, 0.002)] + sheet["elements"][10:]
    compare_sheet(sheet_of(back), split, "S-curve round trip", rel=1e-9)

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
    refused = "导入 LandXML 失败: 按导入的线元算出的坐标与文件中的坐标相差 9.7 mm"
    expect("消息框[澄垣线控(砾川弧衡)]: " + refused in out, "a refusal: %s" % out)
    expect(code == 1 and "ImportLandXml 没有完成: " + refused in err, "refusal exit: %s" % err)
    expect(open(book, "rb").read() == before, "a refused import changes nothing")
    # Several alignments: one list to pick from, the first preselected;
    # cancelled, nothing happens.
    two = os.path.join(folder, "two_alignments.xml")
    code, out, _ = run("run", book, "ImportLandXml", "--file", two, "--pick", "0")
    expect(code == 1 and "列表[导入 LandXML]: (取消)" in out and "已取消: 没有导入线形" in out
           and open(book, "rb").read() == before, "the list cancelled: %s" % out)
    code, out, _ = run("run", book, "ImportLandXml", "--file", two, "--pick", "2")
    expect(code == 0 and '列表[导入 LandXML]: #2 "Left road" 9 个平面线元, 长 610.000 m' in out
           and "已导入线形 \"Left road\"" in out, "the second picked: %s" % out)
    code, out, _ = run("run", book, "ImportLandXml", "--file", two)
    expect(code == 0 and '列表[导入 LandXML]: #1 "右转曲线" 5 个平面线元, 长 630.000 m' in out
           and "已导入线形 \"右转曲线\"" in out, "the preselected first: %s" % out)
    R = landxml_fixtures.RIGHT
    compare_sheet(sheet_of(book), R.expected_sheet(
        radii={1: landxml_fixtures.grade_radius(R, 1, 120.0), 2: 3000.0}), "menu import")

    # A workbook that is not one of ours says what to do, before any dialog.
    stranger = os.path.join(SCRATCH, "stranger.xlsx")
    openpyxl.Workbook().save(stranger)
    code, out, _ = run("run", stranger, "ImportLandXml", "--file", two)
    expect("导入 LandXML 失败: 当前工作簿不是本程序的模板工作簿 (缺少工作表\"曲线要素表\"): "
           "请先用启动程序或 vialtrak new 新建工作簿" in out and "打开文件" not in out, "not our workbook: %s" % out)
    code, _, err = run("landxml-import", stranger, two, "--alignment", "#1")
    expect(code == 1 and "当前工作簿不是本程序的模板工作簿" in err, "not our workbook, CLI: %s" % err)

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
    test_choice_by_position()
    test_real_file_leniency()
    test_export_and_round_trip()
    test_points()
    test_menu_commands()
    if failures:
        print("%d failures" % len(failures))
        sys.exit(1)
    print("all exchange checks passed")
