#!/usr/bin/python3
"""Reads the generated workbook template with openpyxl, a reader independent
of the writer, and checks every sheet against the layout the commands rely
on: sheet names and order, every fixed text, merged ranges, column widths,
the label font, the example inputs of the structure sheet and its formula.

Usage: check_template.py TEMPLATE.xlsx
"""
import math
import sys

import openpyxl
from openpyxl.utils import get_column_letter, column_index_from_string

LABEL_FONT = "宋体"

# Column widths in character units, as the sheets list them ("B:C" is a run).
# Labels by cell, example numbers by cell, formulas by cell with the value
# they show before the first recalculation.
SHEETS = [
    {
        "name": "曲线要素表",
        "widths": {"A": 19.38, "B": 15.38, "C": 6.50, "D": 9.62, "E": 7.25, "F": 10.25, "G": 12.62,
                   "H": 12.75, "I": 10.88, "J": 9.75, "K": 9.75, "L": 12.88, "M": 8.12, "N": 7.75},
        "merges": ["A1:A2", "C1:E1", "F1:H1", "I1:K1", "L1:N1", "A11:B11"],
        "labels": {
            "A1": "线路名称", "C1": "计算绘制线路图",
            "C2": "左幅", "D2": "桩号", "E2": "右幅",
            "F1": "平曲线要素", "F2": "线元长L（m）", "G2": "起点曲率k1", "H2": "终点曲率k2",
            "I1": "纵断面数据", "I2": "变坡点桩号", "J2": "变坡点高程", "K2": "竖曲线半径",
            "L1": "横坡数据", "L2": "横坡变化点桩号", "M2": "左幅横坡", "N2": "右幅横坡",
            "A3": "起点X", "A4": "起点Y", "A5": "起点桩号", "A6": "起点方位角(度.分秒)",
            "A7": "断链桩号", "A8": "断链长度（m）", "A9": "中央分隔带半宽", "A10": "桩号间距d（m）",
            "A11": "单点XYZ计算",
            "A12": "已知桩号", "B12": "计算点X",
            "A14": "已知偏距", "B14": "计算点Y",
            "A16": "已知偏角（度.分秒）", "B16": "计算点切线W",
        },
    },
    {
        "name": "成果表",
        "widths": {c: 15.12 for c in "ABCDEFGH"},
        "merges": ["A1:A2", "B1:C1", "D1:E1", "F1:G1", "H1:H2"],
        "labels": {
            "A1": "桩号",
            "B1": "左边线", "B2": "X", "C2": "Y",
            "D1": "中线", "D2": "X", "E2": "Y",
            "F1": "右边线", "F2": "X", "G2": "Y",
            "H1": "计算点切线W(度.分秒)",
        },
    },
    {
        "name": "批量XYZ计算",
        "widths": {"A": 11.62, "B": 10.12, "C": 10.12, "D": 14.00, "E": 13.38, "F": 10.38,
                   "G": 7.88, "H": 12.12, "I": 15.00, "J": 14.00},
        "merges": ["A1:J1", "A2:C2", "D2:E2", "F2:H2"],
        "labels": {
            "A1": "批量XYZ计算",
            "A2": "测站点（x,y）→", "I2": "距路面顶高±Δh→",
            "A3": "桩号", "B3": "偏距（m)", "C3": "偏角(a)", "D3": "X", "E3": "Y",
            "F3": "设计Z", "G3": "横坡(%)", "H3": "方位角W(度)", "I3": "距离", "J3": "方位角",
        },
    },
    {
        "name": "批量反算",
        "widths": {"A": 14.25, "B": 15.38, "C": 14.38, "D": 14.38},
        "merges": ["A1:D1"],
        "labels": {"A1": "批量反算", "A2": "实测X", "B2": "实测Y", "C2": "桩号", "D2": "偏距（m)"},
    },
    {
        "name": "结构物计算",
        "widths": {c: 15.62 for c in "ABCDEFGH"},
        "merges": ["A1:H1", "A5:B5", "C5:D5", "E5:F5", "G5:H5"],
        "labels": {
            "A1": "结构物计算",
            "A2": "桩  号", "C2": "夹角α", "E2": "夹角β", "G2": "切线方位角",
            "A3": "距离D1", "C3": "距离D2", "E3": "距离D3", "G3": "距离D4",
            "C5": "左侧(X/Y)", "E5": "中间(X/Y)", "G5": "右侧(X/Y)",
            "A6": "大桩号(C G D)", "A7": "中  线(A O B)", "A8": "小桩号(E H F)",
        },
        "numbers": {"B2": 30000, "D2": 60, "F2": 90, "B3": -25.01, "D3": 24.99, "F3": 6},
        "formulas": {"H3": ("=F3", 6)},
    },
    {
        "name": "隧道断面计算",
        # Station, section coordinates and radii to the millimetre, deviation in centimetres.
        "formats": {"D": "0.000", "E": "0.000", "F": "0.000", "G": "0.000", "H": "0.000", "I": "0.0"},
        "widths": {"A": 10.88, "B": 10.62, "C": 8.62, "D": 10.38, "E": 8.12, "F": 9.00, "G": 7.38,
                   "H": 7.00, "I": 9.00, "J": 8.88, "K": 11.12, "L": 11.12, "M": 14.50, "N": 11.12,
                   "O": 11.25},
        "merges": ["A1:J1", "K1:O1", "N2:O2", "K11:O11"],
        "labels": {
            "A1": "隧道断面计算", "K1": "隧道设计参数",
            "A2": "实测X", "B2": "实测Y", "C2": "实测Z", "D2": "桩号(K)", "E2": "隧道（X）",
            "F2": "隧道（Y）", "G2": "R（实）", "H2": "R(设)", "I2": "偏差(cm)", "J2": "围岩类型",
            "K2": "拱部半径(R1)", "L2": "边墙半径(R2)", "M2": "测设中线至隧中横向距离(D1)",
            "N2": "坐标原点至设计高差",
            "K4": "R1（X坐标）", "M4": "R2 (X坐标左→右）",
            "K5": "R1(Y坐标)", "M5": "R2（Y坐标左→右）",
            "K6": "加宽段参数", "L6": "中线至隧中(D2)", "N6": "拱部半径(R3)",
            "K7": "R3（X坐标）", "M7": "R2 (X坐标左→右）",
            "K8": "R3（Y坐标）", "M8": "R2（Y坐标左→右）",
            "K9": "R1（X坐标）左", "M9": "加宽起点桩号", "O9": "R3转角（度）",
            "K10": "R1（Y坐标）左", "M10": "加宽止点桩号",
            "K11": "支护参数",
            "K12": "围岩类型", "L12": "起点桩号", "M12": "止点桩号", "N12": "二衬厚度(m)",
            "O12": "变形(m)",
        },
    },
    {
        "name": "导线计算",
        "widths": {"A": 10.00, "B": 17.00, "C": 10.00, "D": 13.00, "E": 13.00, "F": 15.00, "G": 13.00,
                   "H": 13.00, "I": 14.00, "J": 18.00, "K": 18.00, "L": 19.00, "M": 3.00, "N": 24.00,
                   "O": 13.00},
        "merges": ["A1:L1"],
        "labels": {
            "A1": "导线计算",
            "A2": "点名", "B2": "观测左角(度.分秒)", "C2": "边长(m)", "D2": "X", "E2": "Y",
            "F2": "方位角(度.分秒)", "G2": "平差后X", "H2": "平差后Y",
            "I2": "点位中误差(mm)", "J2": "误差椭圆长半轴(mm)", "K2": "误差椭圆短半轴(mm)",
            "L2": "长半轴方位(度.分秒)",
            "N2": "测角中误差(秒)", "N3": "测距固定误差(mm)", "N4": "测距比例误差(ppm)",
            "N5": "角度闭合差限差系数(秒)", "N6": "全长相对闭合差限差(1/K)",
            "N8": "导线类型", "N9": "角度闭合差(秒)", "N10": "角度闭合差限差(秒)",
            "N11": "fx(mm)", "N12": "fy(mm)", "N13": "全长闭合差(mm)", "N14": "全长相对闭合差",
            "N15": "单位权中误差", "N16": "结论",
        },
        "numbers": {"O2": 5, "O3": 2, "O4": 2, "O5": 10, "O6": 15000},
        # Adjusted coordinates to 0.1 mm, ellipses and closures in mm and seconds.
        "formats": {"G": "0.0000", "H": "0.0000", "I": "0.0", "J": "0.0", "K": "0.0",
                    "O9": "0.0", "O10": "0.0", "O11": "0.0", "O12": "0.0", "O13": "0.0", "O15": "0.00"},
    },
    {
        "name": "交点法",
        "widths": {"A": 8.00, "B": 14.00, "C": 14.00, "D": 10.00, "E": 21.00, "F": 21.00, "G": 14.00,
                   "H": 12.00, "I": 10.00, "J": 10.00, "K": 10.00, "L": 10.00, "M": 12.00, "N": 12.00,
                   "O": 12.00, "P": 12.00, "Q": 12.00, "R": 10.00, "S": 3.00, "T": 10.00, "U": 12.00},
        "merges": ["A1:R1"],
        "labels": {
            "A1": "交点法",
            "A2": "交点号", "B2": "X", "C2": "Y", "D2": "半径R(m)", "E2": "第一缓和曲线长Ls1(m)",
            "F2": "第二缓和曲线长Ls2(m)", "G2": "转角(度.分秒)", "H2": "交点桩号", "I2": "切线长T1",
            "J2": "切线长T2", "K2": "曲线长L", "L2": "外距E", "M2": "ZH桩号", "N2": "HY桩号", "O2": "QZ桩号",
            "P2": "YH桩号", "Q2": "HZ桩号", "R2": "直线段长", "T2": "起点桩号",
        },
        "formats": {"H": "0.000", "I": "0.000", "J": "0.000", "K": "0.000", "L": "0.000", "M": "0.000",
                    "N": "0.000", "O": "0.000", "P": "0.000", "Q": "0.000", "R": "0.000"},
    },
    {
        "name": "边坡放样",
        "widths": {"A": 12.00, "B": 12.00, "C": 12.00, "D": 11.00, "E": 9.00, "F": 7.00, "G": 10.00,
                   "H": 10.00, "I": 9.00, "J": 14.00, "K": 13.00, "L": 13.00, "M": 3.00, "N": 10.00,
                   "O": 10.00, "P": 5.00, "Q": 13.00, "R": 13.00, "S": 13.00, "T": 13.00, "U": 13.00,
                   "V": 13.00, "W": 13.00, "X": 13.00, "Y": 13.00, "Z": 13.00, "AA": 12.00, "AB": 12.00,
                   "AC": 12.00},
        "merges": ["A1:L1", "N1:AC1", "A2:C2", "D2:L2", "N2:P2", "Q2:R2", "S2:V2", "W2:Z2", "AA2:AC2"],
        "formats": {"D": "0.000", "E": "0.000", "G": "0.000", "H": "0.000", "I": "0.000", "J": "0.000",
                    "K": "0.000", "L": "0.000"},
        "labels": {
            "A1": "边坡放样", "N1": "边坡断面模板",
            "A2": "实测点", "D2": "放样结果", "N2": "桩号范围", "Q2": "路基", "S2": "填方边坡",
            "W2": "挖方边坡", "AA2": "边沟",
            "A3": "X", "B3": "Y", "C3": "Z", "D3": "桩号", "E3": "偏距", "F3": "类型", "G3": "设计高程",
            "H3": "高差", "I3": "移距(m)", "J3": "坡脚/坡顶偏距", "K3": "坡脚/坡顶X", "L3": "坡脚/坡顶Y",
            "N3": "起始桩号", "O3": "终止桩号", "P3": "侧", "Q3": "路基半宽(m)", "R3": "路基边缘高差(m)",
            "S3": "填方坡比1:m", "T3": "填方分级高度(m)", "U3": "填方平台宽(m)", "V3": "填方下级坡比1:m",
            "W3": "挖方坡比1:m", "X3": "挖方分级高度(m)", "Y3": "挖方平台宽(m)", "Z3": "挖方上级坡比1:m",
            "AA3": "边沟底宽(m)", "AB3": "边沟深(m)", "AC3": "边沟边坡1:m",
        },
    },
]

# An .xlsx stores a column width as characters plus 5 pixels of padding, in
# whole pixels of the default font's widest digit (7 pixels for the default
# Calibri 11), truncated to 1/256: what Excel itself stores for a width typed
# in characters. The listed widths therefore come back to within half a pixel.
DIGIT_PIXELS = 7
PADDING_PIXELS = 5


def stored_width(characters):
    pixels = math.floor(characters * DIGIT_PIXELS + 0.5) + PADDING_PIXELS
    return math.floor(pixels / DIGIT_PIXELS * 256) / 256


class Checker:
    def __init__(self):
        self.faults = []

    def expect(self, condition, message):
        if not condition:
            self.faults.append(message)


def column_widths(sheet):
    """The custom width of every column, a run of columns spread out."""
    widths = {}
    for dimension in sheet.column_dimensions.values():
        if not dimension.customWidth:
            continue
        for index in range(dimension.min, dimension.max + 1):
            widths[get_column_letter(index)] = dimension.width
    return widths


def column_formats(sheet):
    """The number format of every column that has one other than General."""
    formats = {}
    for dimension in sheet.column_dimensions.values():
        if dimension.number_format == "General":
            continue
        for index in range(dimension.min, dimension.max + 1):
            formats[get_column_letter(index)] = dimension.number_format
    return formats


def check_formats(check, sheet, layout):
    """Result columns and cells carry their number formats; every other
    column and every label shows General."""
    name = layout["name"]
    expected = layout.get("formats", {})
    columns = {key: code for key, code in expected.items() if key.isalpha()}
    check.expect(column_formats(sheet) == columns,
                 f"{name} column formats {column_formats(sheet)}, expected {columns}")
    for cell, code in expected.items():
        if not cell.isalpha():
            check.expect(sheet[cell].number_format == code,
                         f"{name}!{cell} number format {sheet[cell].number_format!r}, expected {code!r}")
    for cell in layout["labels"]:
        check.expect(sheet[cell].number_format == "General", f"{name}!{cell} label is not General")


def written_cells(sheet):
    return {cell.coordinate: cell.value
            for row in sheet.iter_rows() for cell in row if cell.value is not None}


def check_sheet(check, sheet, cached, layout):
    name = layout["name"]
    labels = layout["labels"]
    numbers = layout.get("numbers", {})
    formulas = layout.get("formulas", {})

    # Every written cell, and nothing else: a stray text in an input cell
    # would be read by a command as data.
    expected = dict(labels)
    expected.update(numbers)
    expected.update({cell: formula for cell, (formula, _) in formulas.items()})
    actual = written_cells(sheet)
    for cell in sorted(set(expected) | set(actual), key=lambda c: (len(c), c)):
        check.expect(actual.get(cell) == expected.get(cell),
                     f"{name}!{cell}: {actual.get(cell)!r}, expected {expected.get(cell)!r}")
    for cell in numbers:
        check.expect(sheet[cell].data_type == "n", f"{name}!{cell} is not stored as a number")
    for cell, (_, value) in formulas.items():
        check.expect(cached[cell].value == value,
                     f"{name}!{cell} shows {cached[cell].value!r} before recalculation, expected {value!r}")

    for cell in labels:
        font = sheet[cell].font.name
        check.expect(font == LABEL_FONT, f"{name}!{cell} label font {font!r}, expected {LABEL_FONT!r}")

    merges = sorted(str(r) for r in sheet.merged_cells.ranges)
    check.expect(merges == sorted(layout["merges"]), f"{name} merged ranges {merges}, expected {sorted(layout['merges'])}")

    check_formats(check, sheet, layout)

    widths = column_widths(sheet)
    check.expect(sorted(widths, key=column_index_from_string) ==
                 sorted(layout["widths"], key=column_index_from_string),
                 f"{name} columns with a width {sorted(widths)}, expected {sorted(layout['widths'])}")
    for column, characters in layout["widths"].items():
        width = widths.get(column)
        check.expect(width is not None and abs(width - stored_width(characters)) < 1e-9,
                     f"{name} column {column} width {width}, expected {characters} characters "
                     f"(stored as {stored_width(characters)})")
        if width is not None:
            shown = width - PADDING_PIXELS / DIGIT_PIXELS
            check.expect(abs(shown - characters) <= 0.5 / DIGIT_PIXELS + 1e-9,
                         f"{name} column {column} shows {shown:.2f} characters, expected {characters}")


def main(path):
    formulas = openpyxl.load_workbook(path)
    values = openpyxl.load_workbook(path, data_only=True)
    check = Checker()
    names = [layout["name"] for layout in SHEETS]
    check.expect(formulas.sheetnames == names, f"sheets {formulas.sheetnames}, expected {names}")
    for layout in SHEETS:
        if layout["name"] in formulas.sheetnames:
            check_sheet(check, formulas[layout["name"]], values[layout["name"]], layout)
    for fault in check.faults:
        print(fault)
    print(f"{path}: {len(check.faults)} faults")
    return 1 if check.faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
