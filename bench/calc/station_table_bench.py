#!/usr/bin/python3
"""The station table of an 80 km road at a 5 m interval in a headless Calc.

The road has 400 elements (100 bends of a straight, a clothoid, an arc and a
clothoid), so the table holds some 16,400 stations. The half-widths C and E
are typed as numbers in every row, as a user fills them; --formulas N makes
every Nth row's left half-width a formula of its station instead. The
command AutoCalcZh runs as the toolbar button runs it (vnd.vialtrak:), with
the route drawing written into the sandbox. Prints the command time from the
status bar, the click without the 2 s hold, and checks the table's last row
and the formula rows.
"""
import argparse
import sys

import bench_session
import calc_office

CURVE = "曲线要素表"
RESULTS = "成果表"
BENDS = 100
STRAIGHT, TRANSITION, ARC = 300.0, 100.0, 300.0  # 800 m a bend
INTERVAL = 5.0
START_STATION = 0.0


def type_long_road(book, formulas):
    sheet = book.sheet(CURVE)
    for address, value in {"B3": 3000000.0, "B4": 500000.0, "B5": START_STATION, "B6": 30.1530, "B9": 0.5,
                           "B10": INTERVAL}.items():
        book.put(CURVE, address, value)
    rows = []
    for bend in range(BENDS):
        k = (1.0 if bend % 2 == 0 else -1.0) / (600 + 40 * (bend % 5))
        rows += [(STRAIGHT, 0.0, 0.0), (TRANSITION, 0.0, k), (ARC, k, k), (TRANSITION, k, 0.0)]
    sheet.getCellRangeByName("F3:H%d" % (2 + len(rows))).setDataArray(tuple(rows))
    length = BENDS * (STRAIGHT + 2 * TRANSITION + ARC)
    sheet.getCellRangeByName("I3:K5").setDataArray(
        ((START_STATION - 100, 100.0, 0.0), (length / 2, 250.0, 100000.0), (length + 100, 100.0, 0.0)))
    sheet.getCellRangeByName("L3:N4").setDataArray(((START_STATION, -2.0, -2.0), (length, -2.0, -2.0)))
    # The grid's m stations, the element starts and the end.
    stations = round(length / INTERVAL - 1) + len(rows) + 1
    last = 2 + stations
    sheet.getCellRangeByName("C3:C%d" % last).setDataArray(tuple((3.75,) for _ in range(stations)))
    sheet.getCellRangeByName("E3:E%d" % last).setDataArray(tuple((3.75 + (i % 3) * 0.5,) for i in range(stations)))
    formula_rows = []
    if formulas:
        for row in range(3, last + 1, formulas):
            sheet.getCellRangeByName("C%d" % row).setFormula("=D%d/10000+3" % row)
            formula_rows.append(row)
    return length, stations, formula_rows


def main():
    options, rest = calc_office.arguments()
    parser = argparse.ArgumentParser()
    parser.add_argument("--formulas", type=int, default=0, help="every Nth left half-width a formula (0: none)")
    formulas = parser.parse_args(rest).formulas
    with bench_session.template_in_office(options) as (sandbox, book):
        length, stations, formula_rows = type_long_road(book, formulas)

        sandbox.clear_record()
        click = book.click("AutoCalcZh")
        record = sandbox.recorded()
        command_ms = bench_session.command_milliseconds(record, "[2/2]")
        messages = [line for line in record if line.startswith("msgbox[")]

        last = 2 + stations
        ok = True
        end = book.value(RESULTS, "A%d" % last)
        if end is None or abs(end - (START_STATION + length)) > 1e-9 or book.value(RESULTS, "A%d" % (last + 1)):
            print("the table does not end with the end station in row %d: %r" % (last, end))
            ok = False
        # A formula row's left edge lies its formula's half-width from the
        # centre: the formula saw the station written into its row.
        for row in formula_rows:
            station = book.value(CURVE, "D%d" % row)
            left = [book.value(RESULTS, c + str(row)) for c in "BCDE"]
            if station is None or None in left:
                print("formula row %d has no result" % row)
                ok = False
                break
            half_width = ((left[0] - left[2]) ** 2 + (left[1] - left[3]) ** 2) ** 0.5
            if abs(half_width - (station / 10000 + 3)) > 0.002:
                print("formula row %d: half-width %.4f for station %.3f" % (row, half_width, station))
                ok = False
                break
        print("stations: %d (road %.0f m, interval %g m), formula rows: %d" %
              (stations, length, INTERVAL, len(formula_rows)))
        print("command time from the status bar: %s ms" % command_ms)
        print("click, end to end (with the 2 s hold): %.2f s" % click)
        print("click without the hold: %.2f s" % (click - 2.0))
        print("messages: %s" % "; ".join(messages))
        print("table complete: %s" % ("yes" if ok else "NO"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
