#!/usr/bin/python3
"""The add-in end to end in a headless Calc.

One office for the whole run: the add-in is registered into a throw-away
profile through the library's own entry (twice, as a second start of the
launcher would), the workbook template is opened, a road is typed into it,
and every command is run through its command URL, as a toolbar button runs
it. The checks read the cells back through UNO and the status texts and
message boxes from the record the add-in writes (VIALTRAK_RECORD).
Each click holds the status bar for two seconds, so clicks are few.

Road: start (3000000, 500000), station 1000, heading north; 100 m straight,
a quarter circle of radius 100 to the right, 100 m straight heading east.
"""
import glob
import math
import os
import random
import re
import shutil
import string
import sys
import unittest
import zipfile
import zlib

import uno

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import calc_office  # noqa: E402

X0, Y0, S0 = 3000000.0, 500000.0, 1000.0
ARC = 50 * math.pi  # length of the quarter circle
CURVE = "曲线要素表"
RESULTS = "成果表"
BATCH = "批量XYZ计算"
INVERSE = "批量反算"
STRUCTURE = "结构物计算"
TRAVERSE = "导线计算"
TUNNEL = "隧道断面计算"
SLOPE = "边坡放样"
PI_TABLE = "交点法"
# The hold counts two seconds on a millisecond tick; the wall clock of the
# driver may see a millisecond less.
HOLD = 1.99
CALCULATORS = ["gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"]

OPTIONS = None
SANDBOX = None
OFFICE = None


def arc_point(s, offset=0.0):
    """Point s metres into the arc and `offset` metres right of it."""
    theta = s / 100.0
    centre = (X0 + 100, Y0 + 100)
    radius = 100.0 - offset  # the right side of a right turn is its inside
    return centre[0] + radius * math.sin(theta), centre[1] - radius * math.cos(theta)


def type_road(book):
    values = {"B3": X0, "B4": Y0, "B5": S0, "B6": 0.0, "B9": 0.5, "B10": 50.0,
              "F3": 100.0, "G3": 0.0, "H3": 0.0,
              "F4": ARC, "G4": 0.01, "H4": 0.01,
              "F5": 100.0, "G5": 0.0, "H5": 0.0,
              "I3": 1000.0, "J3": 100.0, "I4": 1200.0, "J4": 104.0, "K4": 2000.0, "I5": 1400.0, "J5": 100.0,
              "L3": 1000.0, "M3": -2.0, "N3": -2.0, "L4": 1400.0, "M4": -2.0, "N4": -2.0}
    for address, value in values.items():
        book.put(CURVE, address, value)
    book.put(CURVE, "B1", "测试路线")


def status_and_boxes(lines):
    return [line for line in lines if line.startswith(("status: ", "msgbox[", "open: ", "save: "))]


def elapsed_pattern(prefix):
    return re.compile(re.escape("status: " + prefix) + r"\d+\)毫秒$")


class ClickTest(unittest.TestCase):
    """Clicks on one workbook opened from the template, in order."""

    @classmethod
    def setUpClass(cls):
        cls.folder = os.path.join(SANDBOX.folder, "documents")
        os.makedirs(cls.folder, exist_ok=True)
        copy = os.path.join(cls.folder, "道路.xlsx")
        shutil.copy(OPTIONS.template, copy)
        cls.book = OFFICE.open(copy)
        type_road(cls.book)

    @classmethod
    def tearDownClass(cls):
        cls.book.close()

    def click(self, tag):
        SANDBOX.clear_record()
        seconds = self.book.click(tag)
        return seconds, SANDBOX.recorded()

    def assertTimedCommand(self, lines, texts, final_prefix):
        shown = status_and_boxes(lines)
        statuses = [line for line in shown if line.startswith("status: ")]
        self.assertEqual(statuses[:len(texts)], ["status: " + t for t in texts], lines)
        self.assertRegex(statuses[len(texts)], elapsed_pattern(final_prefix))
        self.assertEqual(statuses[len(texts) + 1:], ["status: False"], lines)

    def assertNumber(self, sheet, address, expected, places=6):
        self.assertTrue(self.book.is_number(sheet, address), "%s!%s is not a number" % (sheet, address))
        self.assertAlmostEqual(self.book.value(sheet, address), expected, places=places, msg=address)

    def test_01_single_point_on_the_arc(self):
        self.book.put(CURVE, "A13", S0 + 100 + ARC / 2)
        self.book.put(CURVE, "A15", 5.0)
        self.book.put(CURVE, "A17", 90.0)
        seconds, lines = self.click("CalcOnePoint")
        x, y = arc_point(ARC / 2, 5.0)
        self.assertNumber(CURVE, "B13", x)
        self.assertNumber(CURVE, "B15", y)
        self.assertNumber(CURVE, "B17", 45.0)
        self.assertTimedCommand(lines, ["[1/2]计算数据和处理数据过程......"], "[2/2]计算完成,用时(")
        self.assertGreaterEqual(seconds, HOLD, "the click holds the status bar for two seconds")

    def test_02_batch_xyz_in_three_steps(self):
        rows = [(S0 + 50, 3.5, 90.0), (S0 + 100 + ARC / 2, 0.0, 90.0), (2000.0, 3.5, 90.0)]
        for i, row in enumerate(rows):
            for column, value in zip("ABC", row):
                self.book.put(BATCH, "%s%d" % (column, 4 + i), value)
        seconds, lines = self.click("CalcPoints")
        self.assertTimedCommand(lines, ["[1/3]计算数据和处理数据过程,需要花费1到2分钟时间,请等待......",
                                        "[2/3]计算数据和处理数据过程,需要花费1到2分钟时间,请等待......"],
                                "[3/3]计算完成,用时(")
        # On the first straight: 2 % grade from 100 m, -2 % beyond the 0.5 m median.
        for column, expected in zip("DEFGH", (X0 + 50, Y0 + 3.5, 100.94, -2.0, 0.0)):
            self.assertNumber(BATCH, column + "4", expected, places=9)
        x, y = arc_point(ARC / 2)
        self.assertNumber(BATCH, "D5", round(x, 3), places=9)
        self.assertNumber(BATCH, "E5", round(y, 3), places=9)
        self.assertNumber(BATCH, "H5", 45.0)
        # Beyond the end of the road: no point.
        self.assertNumber(BATCH, "D6", -1.0)
        self.assertNumber(BATCH, "E6", -1.0)

    def test_03_batch_inverse(self):
        x, y = arc_point(ARC / 2, -5.0)
        self.book.put(INVERSE, "A3", X0 + 50)
        self.book.put(INVERSE, "B3", Y0 + 3)
        self.book.put(INVERSE, "A4", x)
        self.book.put(INVERSE, "B4", y)
        _, lines = self.click("FClalpoints")
        self.assertTimedCommand(lines, ["[1/2]计算数据和处理数据过程,需要花费0到2分钟时间,请等待......"],
                                "[2/2]计算完成,用时(")
        self.assertNumber(INVERSE, "C3", S0 + 50, places=9)
        self.assertNumber(INVERSE, "D3", 3.0, places=9)
        self.assertNumber(INVERSE, "C4", round(S0 + 100 + ARC / 2, 3), places=9)
        self.assertNumber(INVERSE, "D4", -5.0, places=9)

    def test_04_structure_setout_with_the_templates_formula(self):
        for address, value in {"B2": S0 + 50, "D2": 90.0, "F2": 90.0, "B3": -25.0, "D3": 25.0, "F3": 6.0}.items():
            self.book.put(STRUCTURE, address, value)
        self.book.put(STRUCTURE, "B7", "旧标注")
        _, lines = self.click("Clacobject")
        self.assertTimedCommand(lines, ["[1/2]计算数据和处理数据过程,需要花费0到2分钟时间,请等待......"],
                                "[2/2]计算完成,用时(")
        self.assertNumber(STRUCTURE, "A5", S0 + 50)
        # D4 is the template's formula =F3: the far side is 6 m away as well.
        expected = {"C6": X0 + 56, "D6": Y0 - 25, "E6": X0 + 56, "F6": Y0, "G6": X0 + 56, "H6": Y0 + 25,
                    "C7": X0 + 50, "D7": Y0 - 25, "E7": X0 + 50, "F7": Y0, "G7": X0 + 50, "H7": Y0 + 25,
                    "C8": X0 + 44, "D8": Y0 - 25, "E8": X0 + 44, "F8": Y0, "G8": X0 + 44, "H8": Y0 + 25}
        for address, value in expected.items():
            self.assertNumber(STRUCTURE, address, value, places=9)
        # Labels are written as texts, a cleared label leaves its cell blank.
        self.assertEqual(self.book.cell(STRUCTURE, "B6").getType().value, "TEXT")
        self.assertEqual(self.book.value(STRUCTURE, "B6"), "D3=6")
        self.assertEqual(self.book.value(STRUCTURE, "C5"), "D1=-25(X/Y)")
        self.assertIsNone(self.book.value(STRUCTURE, "B7"))

    def test_05_route_table_and_drawing_beside_the_saved_document(self):
        saved = os.path.join(self.folder, "已保存.xlsx")
        self.book.save_as(saved)
        drawing = os.path.join(self.folder, "163.dxf")
        # A half-width that a formula computes from its row's station; the
        # other rows' half-widths are numbers, read in blocks.
        self.book.sheet(CURVE).getCellRangeByName("C4").setFormula("=D4/100")
        self.book.put(CURVE, "E5", 2.5)
        _, lines = self.click("AutoCalcZh")
        self.assertTimedCommand(lines, ["[1/2]计算数据和处理数据过程,需要花费0到2分钟时间,请等待......"],
                                "[2/2]计算完成,用时(")
        self.assertTrue(os.path.exists(drawing), lines)
        self.assertTrue(any(drawing in line for line in lines if line.startswith("msgbox[")), lines)
        self.assertNumber(RESULTS, "A3", S0)
        self.assertNumber(RESULTS, "D3", X0)
        self.assertNumber(RESULTS, "E3", Y0)
        stations = []
        row = 3
        while self.book.value(RESULTS, "A%d" % row) is not None:
            stations.append((row, self.book.value(RESULTS, "A%d" % row)))
            row += 1
        last_row, last_station = stations[-1]
        self.assertAlmostEqual(last_station, round(S0 + 200 + ARC, 3), places=9)
        self.assertAlmostEqual(self.book.value(RESULTS, "D%d" % last_row), X0 + 200, places=3)
        self.assertAlmostEqual(self.book.value(RESULTS, "E%d" % last_row), Y0 + 200, places=3)
        self.assertAlmostEqual(self.book.value(RESULTS, "H%d" % last_row), 90.0, places=9)
        self.assertEqual(self.book.value(CURVE, "D3"), S0)
        edge = {c: self.book.value(RESULTS, c + "4") for c in "BCDE"}
        self.assertAlmostEqual(math.hypot(edge["B"] - edge["D"], edge["C"] - edge["E"]),
                               self.book.value(CURVE, "D4") / 100, places=2)
        edge = {c: self.book.value(RESULTS, c + "5") for c in "DEFG"}
        self.assertAlmostEqual(math.hypot(edge["F"] - edge["D"], edge["G"] - edge["E"]), 2.5, places=2)
        for address in ("C4", "E5"):
            self.book.sheet(CURVE).getCellRangeByName(address).clearContents(1 | 16)  # VALUE, FORMULA

    def test_06_file_dialogs_cancelled_end_their_commands(self):
        # A headless office cancels every dialog at once.
        _, lines = self.click("AutoDrawPlan")
        self.assertIn("save: *.dxf | 保存为CAD图形", lines)
        self.assertEqual([l for l in lines if l.startswith("msgbox[")], [])
        # The status bar says the command was cancelled, never that it finished.
        self.assertEqual([l for l in lines if l.startswith("status: ")],
                         ["status: [1/2]计算数据和处理数据绘图过程,需要花费0到2分钟时间,请等待......",
                          "status: 已取消", "status: False"])
        _, lines = self.click("OpenDateBase")
        self.assertIn("open: 打开数据库文件", lines)
        self.assertEqual(self.book.value(CURVE, "B3"), X0, "a cancelled open changes nothing")
        self.assertEqual([l for l in lines if l.startswith("status: ")][-2:], ["status: 已取消", "status: False"])
        _, lines = self.click("CloseDateBase")
        self.assertTrue(any(l.startswith("save: ") and l.endswith(" | 保存数据库文件") for l in lines), lines)
        self.assertEqual([l for l in lines if l.startswith("status: ")][-2:], ["status: 已取消", "status: False"])

    def test_07_reload_about_and_buttons_without_a_command(self):
        _, lines = self.click("ReloadData")
        self.assertEqual(status_and_boxes(lines), ["msgbox[%s]: 采集数据成功" % calc_office.APP_TITLE,
                                                   "status: False"])
        _, lines = self.click("AboutMe")
        self.assertEqual(status_and_boxes(lines), ["msgbox[About...]: Version: 2.1\tRC4618", "status: False"])
        for tag in ("calcpoints",):
            seconds, lines = self.click(tag)
            self.assertEqual(status_and_boxes(lines), ["status: False", "status: False"], tag)
            self.assertGreaterEqual(seconds, HOLD)

    def test_08_notepad_and_calculator(self):
        for _ in range(2):
            _, lines = self.click("StartNotepad")
            self.assertEqual(lines, ["textwindow", "status: False"])
        _, lines = self.click("StartCALC")
        boxes = [l for l in lines if l.startswith("msgbox[")]
        if any(shutil.which(c) for c in CALCULATORS):
            self.assertEqual(boxes, [])
        else:
            self.assertEqual(len(boxes), 1, lines)
            self.assertIn("没有找到计算器程序", boxes[0])

    def test_09_clear_sheet_keeps_inputs_and_formats(self):
        self.book.put(BATCH, "J4", 123.0)
        self.book.cell(BATCH, "D4").CellBackColor = 0xFFFF00
        _, lines = self.click("ClearSheet")
        self.assertEqual(status_and_boxes(lines), ["status: False"])
        for sheet, address in ((CURVE, "D3"), (CURVE, "B13"), (CURVE, "B15"), (CURVE, "B17"), (RESULTS, "A3"),
                               (RESULTS, "H3"), (BATCH, "D4"), (BATCH, "I5"), (BATCH, "J4"), (INVERSE, "C3"),
                               (INVERSE, "D4")):
            self.assertIsNone(self.book.value(sheet, address), "%s!%s" % (sheet, address))
        self.assertEqual(self.book.value(BATCH, "A4"), S0 + 50)
        self.assertEqual(self.book.value(BATCH, "C4"), 90.0, "the skew angle is the user's input")
        self.assertEqual(self.book.value(INVERSE, "A3"), X0 + 50)
        self.assertEqual(self.book.cell(BATCH, "D4").CellBackColor, 0xFFFF00)

    def test_09b_tunnel_right_on_the_first_straight(self):
        # Arch R1 5.5 about (0, 1.5), walls R2 8 about (+-2, 0), H 1.5, the
        # tunnel centre 3 m right of the centre line; no support rows. The
        # grade rises 2 % from station 1000 at elevation 100.
        section = {"K3": 5.5, "L3": 8.0, "M3": 3.0, "N3": 1.5, "L4": 0.0, "L5": 1.5,
                   "N4": 2.0, "N5": 0.0, "O4": -2.0, "O5": 0.0}
        for address, value in section.items():
            self.book.put(TUNNEL, address, value)
        wall = math.radians(10)
        wall_x, wall_y = -2 + 7.9 * math.cos(wall), 7.9 * math.sin(wall)  # 0.1 m inside the right wall
        points = [(S0 + 50, 0.0, 7.1), (S0 + 60, wall_x, wall_y)]  # 0.1 m outside the crown
        for i, (station, x, y) in enumerate(points):
            row = 3 + i
            self.book.put(TUNNEL, "A%d" % row, X0 + station - S0)
            self.book.put(TUNNEL, "B%d" % row, Y0 + 3 + x)
            self.book.put(TUNNEL, "C%d" % row, 100 + 0.02 * (station - S0) + 1.5 + y)
        _, lines = self.click("TunnelRight")
        self.assertTimedCommand(lines, ["[1/2]计算隧道断面,需要花费0到2分钟时间,请等待......"], "[2/2]计算完成,用时(")
        for column, expected in zip("DEFGHI", (S0 + 50, 0.0, 7.1, 5.6, 5.5, 10.0)):
            self.assertNumber(TUNNEL, column + "3", expected, places=9)
        for column, expected in zip("DEFGHI", (S0 + 60, round(wall_x, 3), round(wall_y, 3), 7.9, 8.0, -10.0)):
            self.assertNumber(TUNNEL, column + "4", expected, places=9)
        self.assertIsNone(self.book.value(TUNNEL, "J3"))

    def test_10_a_failure_is_shown_and_hands_the_bar_back_without_the_hold(self):
        sheets = self.book.document.Sheets
        self.book.put(CURVE, "B13", 1.0)
        sheets.getByName(INVERSE).setName("改名")
        try:
            seconds, lines = self.click("ClearSheet")
        finally:
            sheets.getByName("改名").setName(INVERSE)
        self.assertEqual(status_and_boxes(lines),
                         ["msgbox[%s]: 下标越界: 找不到工作表\"%s\"" % (calc_office.APP_TITLE, INVERSE),
                          "status: False"])
        self.assertLess(seconds, 1.5)
        self.assertIsNone(self.book.value(CURVE, "B13"), "ranges before the failure stay cleared")


    def test_11_a_formula_error_in_an_input_fails_the_load_and_says_why(self):
        # Calc gives no value for an error cell; the host reads its name.
        self.book.cell(CURVE, "B3").setFormula("=1/0")
        try:
            _, reload_lines = self.click("ReloadData")
            _, calc_lines = self.click("CalcPoints")
        finally:
            self.book.put(CURVE, "B3", X0)
        box = "msgbox[%s]: " % calc_office.APP_TITLE
        reload_shown = status_and_boxes(reload_lines)
        self.assertEqual(len(reload_shown), 2, reload_lines)
        self.assertTrue(reload_shown[0].startswith(box + "采集数据失败\\n曲线要素表的数据无法载入: "), reload_shown)
        self.assertIn("B3", reload_shown[0])
        self.assertEqual(reload_shown[1], "status: False")
        # The status text stays up through the box and the hold.
        calc_shown = status_and_boxes(calc_lines)
        self.assertEqual(len(calc_shown), 3, calc_lines)
        self.assertEqual(calc_shown[0], "status: 请检查数据库正确性")
        self.assertTrue(calc_shown[1].startswith(box + "曲线要素表的数据无法载入: "), calc_shown)
        self.assertEqual(calc_shown[2], "status: False")

    def test_12_traverse_adjusted_from_the_toolbar(self):
        # A (2000, 1000) behind B (2100, 1000); P1 and P2 turn right and left
        # by a right angle; C and D go on north. Observations without error.
        rows = [("A", None, None, 2000.0, 1000.0), ("B", 180.0, 100.0, 2100.0, 1000.0),
                ("P1", 270.0, 100.0, None, None), ("P2", 90.0, 100.0, None, None),
                ("C", 180.0, None, 2300.0, 1100.0), ("D", None, None, 2400.0, 1100.0)]
        for row, values in enumerate(rows, start=3):
            for column, value in zip("ABCDE", values):
                if value is not None:
                    self.book.put(TRAVERSE, "%s%d" % (column, row), value)
        _, lines = self.click("PATB")
        self.assertTimedCommand(lines, ["[1/2]导线计算过程,请等待......"], "[2/2]计算完成,用时(")
        for address, value in {"G5": 2200.0, "H5": 1000.0, "G6": 2200.0, "H6": 1100.0, "O9": 0.0}.items():
            self.assertNumber(TRAVERSE, address, value, places=4)
        self.assertEqual(self.book.value(TRAVERSE, "O8"), "附合导线")
        self.assertEqual(self.book.value(TRAVERSE, "O16"), "合格")

    def test_13_the_menu_commands_ask_for_their_files(self):
        # The menu "Vialtrak" sends the same command URLs; a headless office
        # cancels their dialogs, and a cancelled dialog does nothing.
        for tag, dialog in (("ImportLandXml", "open: 导入 LandXML"),
                            ("ExportLandXml", "save: alignment.xml | 导出 LandXML"),
                            ("ExportSetoutPoints", "save: points.csv | 导出放样点")):
            _, lines = self.click(tag)
            self.assertEqual(status_and_boxes(lines), [dialog], tag)
        self.assertEqual(self.book.value(CURVE, "B3"), X0)

    def test_14_slope_staked_from_the_menu(self):
        # K1+050, 12 m right, 2 m below the roadbed edge: the edge 5 m out
        # at 101 - 0.02 x 4.5 = 100.91, the toe 1.5 x 2 beyond it.
        for address, value in {"A4": X0 + 50, "B4": Y0 + 12, "C4": 98.91, "N4": 1000.0, "O4": 1100.0,
                               "Q4": 5.0, "S4": 1.5, "W4": 1.0}.items():
            self.book.put(SLOPE, address, value)
        _, lines = self.click("SlopeStake")
        self.assertTimedCommand(lines, ["[1/2]计算边坡放样,请等待......"], "[2/2]计算完成,用时(")
        self.assertEqual(self.book.value(SLOPE, "F4"), "填方")
        expected = {"D4": S0 + 50, "E4": 12.0, "G4": 96.243, "H4": 2.667, "I4": -4.0, "J4": 8.0,
                    "K4": X0 + 50, "L4": Y0 + 8}
        for address, value in expected.items():
            self.assertNumber(SLOPE, address, value, places=6)


    def test_15_the_pi_table_from_the_menu_gives_the_same_road(self):
        # The typed road as intersection points: its quarter circle of radius
        # 100 turns at (X0 + 200, Y0), 100 m beyond the first straight's end.
        rows = [("QD", X0, Y0, None), ("JD1", X0 + 200, Y0, 100.0), ("ZD", X0 + 200, Y0 + 200, None)]
        for row, values in enumerate(rows, start=3):
            for column, value in zip("ABCD", values):
                if value is not None:
                    self.book.put(PI_TABLE, "%s%d" % (column, row), value)
        self.book.put(PI_TABLE, "U2", S0)
        _, lines = self.click("PiToElements")
        self.assertTimedCommand(lines, ["[1/2]交点法转线元,请等待......"], "[2/2]计算完成,用时(")
        self.assertIn("msgbox[%s]: 交点法转线元完成: 1 个交点, 3 个线元已写入曲线要素表" % calc_office.APP_TITLE, lines)
        for address, value in {"F3": 100.0, "F4": ARC, "G4": 0.01, "H4": 0.01, "F5": 100.0, "B6": 0.0}.items():
            self.assertNumber(CURVE, address, value, places=9)
        self.assertIsNone(self.book.value(CURVE, "F6"))
        for address, value in {"G4": 90.0, "H4": S0 + 200, "I4": 100.0, "K4": ARC, "L4": 100 * math.sqrt(2) - 100,
                               "Q4": S0 + 100 + ARC, "H5": S0 + 200 + ARC}.items():
            self.assertNumber(PI_TABLE, address, value, places=3)

    def test_16_the_tunnel_drawing_asks_for_the_bore_layout_first(self):
        # A headless office cancels the list at once: nothing is asked after it.
        _, lines = self.click("TunnelDrawing")
        self.assertIn("list: 隧道断面图", lines)
        self.assertFalse(any(l.startswith("save: ") for l in lines), lines)
        self.assertEqual([l for l in lines if l.startswith("status: ")][-2:], ["status: 已取消", "status: False"])


class UnsavedWorkbookTest(unittest.TestCase):
    """Workbooks the user has not saved: a new one made from a template, as
    the launcher opens it, and one lying in a launcher's private folder."""

    def route_drawing_of(self, book):
        try:
            type_road(book)
            SANDBOX.clear_record()
            book.click("AutoCalcZh")
            return SANDBOX.recorded()
        finally:
            book.close()

    def assertDrawingAtHome(self, lines):
        drawing = os.path.join(SANDBOX.home, "163.dxf")
        self.assertTrue(os.path.exists(drawing), lines)
        self.assertIn("msgbox[%s]: 文件已经成功保存到 %s " % (calc_office.APP_TITLE, drawing), lines)
        os.remove(drawing)

    def test_the_route_drawing_of_a_new_workbook_goes_to_the_home_folder(self):
        document = OFFICE.desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(os.path.abspath(OPTIONS.template)), "_blank", 0,
            (calc_office.property_value("AsTemplate", True), calc_office.property_value("Hidden", True)))
        self.assertFalse(document.hasLocation())
        self.assertDrawingAtHome(self.route_drawing_of(calc_office.Workbook(OFFICE, document)))

    def test_the_route_drawing_of_a_workbook_in_a_launcher_folder_goes_to_the_home_folder(self):
        folder = os.path.join(os.environ.get("TMPDIR") or "/tmp",
                              "vialtrak-" + "".join(random.choice(string.ascii_letters) for _ in range(6)))
        os.mkdir(folder, 0o700)
        try:
            copy = os.path.join(folder, "RoadData.xlsx")
            shutil.copy(OPTIONS.template, copy)
            self.assertDrawingAtHome(self.route_drawing_of(OFFICE.open(copy, hidden=True)))
            self.assertEqual(sorted(os.listdir(folder)), ["RoadData.xlsx"])
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def fingerprint_of(path):
    """The extension's length and CRC-32, as the installation stamps it."""
    with open(path, "rb") as f:
        data = f.read()
    return "%d %08x" % (len(data), zlib.crc32(data))


def installed_copies():
    """The copies of extensions the profile's extension manager holds."""
    return glob.glob(SANDBOX.profile_folder("user/uno_packages/cache/uno_packages/lu*.tmp_"))


def scratch_leftovers():
    """What installations left in the extension manager's staging folders."""
    return [path for folder in ("tmp", "bak")
            for path in glob.glob(SANDBOX.profile_folder("user/extensions", folder, "extensions", "lu*"))]


def installed_stamp():
    with open(SANDBOX.profile_folder("installed-extension")) as f:
        return f.read().strip()


class RegistrationTest(unittest.TestCase):
    """The add-in's installation in the running office's profile."""

    def test_registering_twice_left_one_installation(self):
        self.assertEqual(OFFICE.deployed_extensions().count(calc_office.EXTENSION_ID), 1)

    def test_registering_the_same_extension_again_installed_no_second_copy(self):
        self.assertEqual(len(installed_copies()), 1, installed_copies())
        self.assertEqual(scratch_leftovers(), [])
        oxt = os.path.join(os.path.dirname(OPTIONS.library), "Vialtrak.oxt")
        self.assertEqual(installed_stamp(), fingerprint_of(oxt))

    def test_unregistering_while_the_office_runs_leaves_the_add_in_in_use(self):
        code, output = SANDBOX.registration("unregister")
        self.assertEqual(code, 1, output)
        self.assertEqual(OFFICE.deployed_extensions().count(calc_office.EXTENSION_ID), 1)

    def test_the_profile_is_the_add_ins_own(self):
        self.assertEqual(SANDBOX.profile_url(), "file://" + SANDBOX.data_home + "/vialtrak/profile")


class ToolbarTest(unittest.TestCase):
    def test_the_toolbar_has_the_eighteen_buttons_and_six_separators(self):
        book = OFFICE.open_copy(OPTIONS.template, hidden=False)
        try:
            element = book.frame.LayoutManager.getElement(calc_office.TOOLBAR)
            self.assertIsNotNone(element)
            context = element.RealInterface.getAccessibleContext()
            self.assertEqual(context.getAccessibleName(), "砾川弧衡-澄垣线控")
            items = []
            for i in range(context.getAccessibleChildCount()):
                child = context.getAccessibleChild(i).getAccessibleContext()
                items.append("|" if child.getAccessibleRole() == 53 else child.getAccessibleName())
            self.assertEqual(items, ["关于", "|", "打开数据库", "保存数据库", "清空计算数据", "|", "计算桩号绘制路线",
                                     "绘制平面图", "|", "单点XY计算", "批量XYZ计算", "批量反算", "结构物计算", "|",
                                     "左线隧道", "连拱隧道", "右线隧道", "|", "导线参数", "平差计算", "展点成图", "|",
                                     "计算器", "记事本"])
        finally:
            book.close()


class ReinstallTest(unittest.TestCase):
    """Registering while no office runs on the profile."""

    def test_a_changed_extension_replaces_the_installed_one_and_leftovers_go(self):
        # What a start of an earlier release left behind.
        leftover = SANDBOX.profile_folder("user/extensions/tmp/extensions/lu1234abcd.tmp_")
        os.makedirs(leftover)
        with open(os.path.join(leftover, "Vialtrak.oxt"), "wb") as f:
            f.write(b"copy")
        # The same version rebuilt: a library beside an extension that differs.
        folder = os.path.join(SANDBOX.folder, "rebuilt")
        os.mkdir(folder)
        library = os.path.join(folder, os.path.basename(OPTIONS.library))
        shutil.copy(OPTIONS.library, library)
        rebuilt = os.path.join(folder, "Vialtrak.oxt")
        shutil.copy(os.path.join(os.path.dirname(OPTIONS.library), "Vialtrak.oxt"), rebuilt)
        with zipfile.ZipFile(rebuilt, "a") as oxt:
            oxt.writestr("rebuilt.txt", "rebuilt")

        code, output = SANDBOX.registration("register", library)
        self.assertEqual(code, 0, output)
        self.assertEqual(installed_stamp(), fingerprint_of(rebuilt))
        self.assertEqual(scratch_leftovers(), [])
        office = calc_office.Office(SANDBOX)
        try:
            self.assertEqual(office.deployed_extensions().count(calc_office.EXTENSION_ID), 1)
        finally:
            office.stop()
        copies = installed_copies()
        self.assertEqual(len(copies), 1, copies)
        self.assertTrue(os.path.exists(os.path.join(copies[0], "Vialtrak.oxt", "rebuilt.txt")))


class UnregisteredTest(unittest.TestCase):
    """After the office has ended."""

    def test_unregistering_removes_the_add_in(self):
        for _ in range(2):  # a second time finds nothing to remove and is done as well
            code, output = SANDBOX.registration("unregister")
            self.assertEqual(code, 0, output)
        office = calc_office.Office(SANDBOX)
        try:
            self.assertNotIn(calc_office.EXTENSION_ID, office.deployed_extensions())
        finally:
            office.stop()


def main():
    global OPTIONS, SANDBOX, OFFICE
    OPTIONS, _ = calc_office.arguments()
    SANDBOX = calc_office.Sandbox(OPTIONS)
    loader = unittest.TestLoader()
    try:
        for _ in range(2):
            code, output = SANDBOX.registration("register")
            if code != 0:
                print("registration failed:", output)
                print("0 passed, 1 failed")
                return 1
        tally = calc_office.Tally()
        OFFICE = calc_office.Office(SANDBOX)
        try:
            tally.run([loader.loadTestsFromTestCase(c) for c in (RegistrationTest, ToolbarTest, ClickTest,
                                                                   UnsavedWorkbookTest)])
        finally:
            OFFICE.stop()
        tally.run([loader.loadTestsFromTestCase(c) for c in (ReinstallTest, UnregisteredTest)])
        return tally.close()
    finally:
        shutil.rmtree(SANDBOX.folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
