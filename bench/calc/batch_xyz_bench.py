#!/usr/bin/python3
"""Batch XYZ of 65,536 rows in a headless Calc.

Side by side, on the same workbook:
1. the click: vnd.vialtrak:CalcPoints, as the toolbar button runs it; the
   add-in reads the rows and writes its results in blocks;
2. the same results written cell by cell through UNO (one setValue a cell,
   with the document's controllers and undo locked, as screen updating off
   would), from a UNO client. Writing all 65,536 rows that way takes the
   better part of an hour, so the first --cell-rows rows (4,096 unless
   told) are written and the time is scaled to the whole table.
The cells written either way must be identical. Prints the figures.
"""
import argparse
import sys
import time

import bench_session
import calc_office

ROWS = 65536
FIRST = 4  # first data row of the batch sheet
BATCH = "批量XYZ计算"
CURVE = "曲线要素表"


def type_long_road(book):
    values = {"B3": 3000000.0, "B4": 500000.0, "B5": 0.0, "B6": 30.1530, "B9": 0.5,
              "F3": 300000.0, "G3": 0.0, "H3": 0.0,
              "I3": 0.0, "J3": 100.0, "I4": 150000.0, "J4": 250.0, "K4": 100000.0, "I5": 300000.0, "J5": 100.0,
              "L3": 0.0, "M3": -2.0, "N3": -2.0, "L4": 300000.0, "M4": -2.0, "N4": -2.0}
    for address, value in values.items():
        book.put(CURVE, address, value)
    book.put(BATCH, "D2", 3000100.0)
    book.put(BATCH, "F2", 500100.0)


def main():
    options, rest = calc_office.arguments()
    parser = argparse.ArgumentParser()
    parser.add_argument("--cell-rows", type=int, default=4096)
    cell_rows = min(parser.parse_args(rest).cell_rows, ROWS)
    with bench_session.template_in_office(options) as (sandbox, book):
        type_long_road(book)
        sheet = book.sheet(BATCH)
        last = FIRST + ROWS - 1
        inputs = sheet.getCellRangeByName("A%d:C%d" % (FIRST, last))
        inputs.setDataArray(tuple((3.0 * i + 0.25, 3.5 if i % 2 else -3.5, 90.0) for i in range(ROWS)))

        sandbox.clear_record()
        click = book.click("CalcPoints")
        record = sandbox.recorded()
        command_ms = bench_session.command_milliseconds(record, "[3/3]")
        results_range = sheet.getCellRangeByName("D%d:J%d" % (FIRST, last))
        by_click = results_range.getDataArray()

        sample = sheet.getCellRangeByName("D%d:J%d" % (FIRST, FIRST + cell_rows - 1))
        sample.clearContents(1 | 2 | 4 | 16)  # VALUE, DATETIME, STRING, FORMULA
        model = book.document
        model.lockControllers()
        model.UndoManager.lock()
        start = time.monotonic()
        for r, row in enumerate(by_click[:cell_rows]):
            for c, value in enumerate(row):
                cell = sheet.getCellByPosition(3 + c, FIRST - 1 + r)
                if isinstance(value, float):
                    cell.setValue(value)
                elif value != "":
                    cell.setString(value)
        cells_seconds = time.monotonic() - start
        model.UndoManager.unlock()
        model.unlockControllers()
        by_cells = results_range.getDataArray()

        identical = by_click == by_cells
        written = sum(1 for row in by_click for v in row if v != "")
        whole = cells_seconds * ROWS / cell_rows
        print("rows: %d, cells written by the click: %d" % (ROWS, written))
        print("click, end to end (with the 2 s hold): %.2f s" % click)
        print("command time from the status bar: %s ms" % command_ms)
        print("click without the hold: %.2f s" % (click - 2.0))
        print("cell by cell through UNO: %.2f s for %d rows, %.1f s scaled to %d rows" %
              (cells_seconds, cell_rows, whole, ROWS))
        print("cell by cell / click without the hold: %.0f x" % (whole / max(click - 2.0, 1e-9)))
        print("cells identical either way: %s" % ("yes" if identical else "NO"))
    return 0 if identical else 1


if __name__ == "__main__":
    sys.exit(main())
