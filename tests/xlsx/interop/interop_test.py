"""Commands on workbooks that other programs saved: our template filled with
the demo road and saved again by openpyxl, by LibreOffice (headless
conversion) and by libxlsxwriter, each with a formula, a merged range, a
comment, a chart, a second style and a hidden sheet. `vialtrak run …
CalcOnePoint` runs on each; then
  - the cells it wrote (B13, B15, B17) hold the point that the same road gives
    in our own template, read back by openpyxl and by LibreOffice;
  - every other cell, style, merge, comment, chart and sheet is unchanged;
  - LibreOffice opens the saved file: its conversion to .ods succeeds and the
    values it shows agree with what openpyxl reads.
Run by /usr/bin/python3 (Debian's openpyxl)."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

import openpyxl

import fixtures

WRITTEN = ("B13", "B15", "B17")
OPTIONS = None


def shown_delta(value):
    """LibreOffice keeps 15 significant digits of a number it writes out."""
    return max(1e-9, abs(value) * 1e-14)


def cell_record(cell):
    """What a reader sees of one cell: value (a formula's text) and style."""
    return (cell.value, cell.number_format, cell.font.b, cell.font.i, cell.fill.fgColor.rgb,
            cell.alignment.horizontal, cell.border.left.style)


def workbook_record(path, leave_out=()):
    """Sheets with their state, cells, merges and comments, as openpyxl reads them."""
    book = openpyxl.load_workbook(path)
    record = []
    for sheet in book.worksheets:
        cells = {c.coordinate: cell_record(c) for row in sheet.iter_rows() for c in row
                 if (sheet.title, c.coordinate) not in leave_out and (c.value is not None or c.has_style)}
        comments = {c.coordinate: (c.comment.text, c.comment.author) for row in sheet.iter_rows() for c in row
                    if c.comment}
        record.append((sheet.title, sheet.sheet_state, cells, sorted(str(r) for r in sheet.merged_cells.ranges),
                       comments))
    return record


def chart_parts(path):
    """The bytes of the chart and drawing parts, by name."""
    with zipfile.ZipFile(path) as package:
        return {name: package.read(name) for name in package.namelist()
                if name.startswith(("xl/charts/", "xl/drawings/"))}


def values(path):
    """Every cell's value as a spreadsheet shows it (cached results of formulas)."""
    book = openpyxl.load_workbook(path, data_only=True)
    return {(s.title, c.coordinate): c.value for s in book.worksheets for row in s.iter_rows() for c in row
            if c.value is not None}


class CommandsOnWorkbooksOfOtherPrograms(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="vialtrak_interop_")
        made = os.path.join(cls.folder, "made")
        os.makedirs(made)
        cls.fixtures = fixtures.make_all(OPTIONS.vialtrak, OPTIONS.xlsxwriter_maker, OPTIONS.road, OPTIONS.office,
                                         made)
        cls.runs = {}
        for producer, path in cls.fixtures.items():
            run = os.path.join(cls.folder, producer + ".xlsx")
            shutil.copy(path, run)
            done = subprocess.run([OPTIONS.vialtrak, "run", run, "CalcOnePoint"], capture_output=True, text=True)
            assert done.returncode == 0, (producer, done.stdout, done.stderr)
            cls.runs[producer] = run
        # LibreOffice opens each saved file: to .ods, and back to .xlsx for openpyxl to read.
        ods = os.path.join(cls.folder, "ods")
        os.makedirs(ods)
        cls.ods = fixtures.convert(OPTIONS.office, sorted(cls.runs.values()), "ods", ods)
        shown = os.path.join(cls.folder, "shown")
        os.makedirs(shown)
        cls.shown = dict(zip(sorted(cls.runs), fixtures.convert(OPTIONS.office, cls.ods, "xlsx", shown)))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def expected_point(self):
        book = openpyxl.load_workbook(self.runs["template"], data_only=True)
        return [book[fixtures.CURVE_SHEET][a].value for a in WRITTEN]

    def test_written_cells_read_back_in_openpyxl_and_libreoffice(self):
        expected = self.expected_point()
        for value in expected:
            self.assertIsInstance(value, float)
        for producer in self.runs:
            for reader, path in (("openpyxl", self.runs[producer]), ("LibreOffice", self.shown[producer])):
                sheet = openpyxl.load_workbook(path, data_only=True)[fixtures.CURVE_SHEET]
                for address, value in zip(WRITTEN, expected):
                    with self.subTest(producer=producer, reader=reader, cell=address):
                        self.assertAlmostEqual(sheet[address].value, value, delta=shown_delta(value))

    def test_everything_else_is_unchanged(self):
        leave_out = {(fixtures.CURVE_SHEET, a) for a in WRITTEN}
        for producer, fixture in self.fixtures.items():
            with self.subTest(producer=producer):
                before = workbook_record(fixture, leave_out)
                after = workbook_record(self.runs[producer], leave_out)
                self.assertEqual([s[0] for s in after], [s[0] for s in before])
                for old, new in zip(before, after):
                    self.assertEqual(new, old, "sheet " + old[0])
                self.assertEqual(chart_parts(self.runs[producer]), chart_parts(fixture))
                # The written cells keep their number format.
                old_style = openpyxl.load_workbook(fixture)[fixtures.CURVE_SHEET]["B13"].number_format
                new_style = openpyxl.load_workbook(self.runs[producer])[fixtures.CURVE_SHEET]["B13"].number_format
                self.assertEqual(new_style, old_style)
        for producer in ("openpyxl", "libreoffice", "xlsxwriter"):
            with self.subTest(producer=producer):
                self.assertTrue(chart_parts(self.runs[producer]), "the fixture holds a chart")
                book = openpyxl.load_workbook(self.runs[producer])
                self.assertEqual(book["隐藏"].sheet_state, "hidden")

    def test_libreoffice_shows_the_values_openpyxl_reads(self):
        for producer in self.runs:
            with self.subTest(producer=producer):
                ours = values(self.runs[producer])
                shown = values(self.shown[producer])
                for key, value in ours.items():
                    if isinstance(value, str) and value.startswith("="):
                        continue
                    if isinstance(value, float):
                        self.assertAlmostEqual(shown.get(key), value, delta=shown_delta(value), msg=str(key))
                    else:
                        self.assertEqual(shown.get(key), value, str(key))
                if producer != "template":
                    # The formula K20 = SUM(F3:F9), worked out here from the lengths.
                    sheet = openpyxl.load_workbook(self.runs[producer], data_only=True)[fixtures.CURVE_SHEET]
                    lengths = sum(sheet["F%d" % r].value for r in range(3, 10))
                    self.assertAlmostEqual(shown[(fixtures.CURVE_SHEET, "K20")], lengths, delta=1e-9)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("vialtrak", "xlsxwriter-maker", "road", "office"):
        parser.add_argument("--" + name, required=True)
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
