"""Every alignment of a folder of LandXML files written by other design
programs, imported by the built vialtrak one by one. An import that succeeds
must give a sheet whose road, walked here from B3, B4, B6 and F–H
(road_geometry), passes every element end of the file within the tolerance;
an import may be refused only for a deviation beyond the tolerance or for more
than one station equation.

Usage: landxml_corpus_test.py VIALTRAK CORPUS_FOLDER SCRATCH_FOLDER
Exits 77 (skipped) when the corpus folder is absent.
"""
import glob
import math
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

import openpyxl

from road_geometry import from_dms, walk

VIALTRAK, CORPUS, SCRATCH = sys.argv[1:4]
TOLERANCE = 0.005  # metres, the default of the import
METRES = {"meter": 1.0, "metre": 1.0, "foot": 0.3048, "internationalfoot": 0.3048, "ussurveyfoot": 1200 / 3937}
ALLOWED_REFUSALS = ("超过容许的", "个断链 (StaEquation)")


def local(tag):
    return tag.rsplit("}", 1)[-1]


def file_elements(root, alignment):
    """(start, end) of every element the import keeps (1 mm or longer), in
    metres, north and east."""
    units = next((u for u in root.iter() if local(u.tag) in ("Metric", "Imperial")), None)
    scale = METRES[units.get("linearUnit").lower()] if units is not None else 1.0
    points = {p.get("name"): p.text for p in root.iter() if local(p.tag) == "CgPoint"}

    def point(element, name):
        node = next(c for c in element if local(c.tag) == name)
        text = node.text if node.text and node.text.split() else points[node.get("pntRef")]
        n, e = text.split()[:2]
        return float(n) * scale, float(e) * scale

    geometry = next(c for c in alignment if local(c.tag) == "CoordGeom")
    kept = []
    for element in geometry:
        if local(element.tag) not in ("Line", "Curve", "Spiral"):
            continue
        start, end = point(element, "Start"), point(element, "End")
        length = float(element.get("length")) * scale if element.get("length") else math.dist(start, end)
        if abs(length) >= 0.001:
            kept.append((start, end))
    return kept


def sheet_road(book):
    ws = openpyxl.load_workbook(book)["曲线要素表"]
    rows, r = [], 3
    while ws["F%d" % r].value not in (None, ""):
        rows.append((float(ws["F%d" % r].value), float(ws["G%d" % r].value or 0), float(ws["H%d" % r].value or 0)))
        r += 1
    return walk(ws["B3"].value, ws["B4"].value, math.radians(from_dms(ws["B6"].value)), rows)


def main():
    if not os.path.isdir(CORPUS):
        print("no LandXML corpus at %s: skipped" % CORPUS)
        sys.exit(77)
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    book = os.path.join(SCRATCH, "corpus.xlsx")
    failures, imported, refused = [], 0, 0
    for path in sorted(glob.glob(os.path.join(CORPUS, "*.xml"))):
        root = ET.parse(path).getroot()
        alignments = [a for a in root.iter() if local(a.tag) == "Alignment"]
        for number, alignment in enumerate(alignments, 1):
            what = "%s #%d" % (os.path.basename(path), number)
            subprocess.run([VIALTRAK, "new", book, "--force"], check=True, capture_output=True)
            done = subprocess.run([VIALTRAK, "landxml-import", book, path, "--alignment", "#%d" % number],
                                  capture_output=True, text=True)
            if done.returncode != 0:
                refused += 1
                if not any(reason in done.stderr for reason in ALLOWED_REFUSALS):
                    failures.append("%s refused: %s" % (what, done.stderr.strip()))
                continue
            imported += 1
            design = file_elements(root, alignment)
            road = sheet_road(book)
            if len(road) != len(design):
                failures.append("%s: %d rows for %d elements" % (what, len(road), len(design)))
                continue
            worst = max(max(math.dist(s, fs), math.dist(e, fe)) for (s, e, _, _), (fs, fe) in zip(road, design))
            print("%s: imported, largest deviation %.3f mm" % (what, worst * 1000))
            if worst > TOLERANCE + 1e-6:
                failures.append("%s: imported %.1f mm off the file's coordinates" % (what, worst * 1000))
    print("%d imported, %d refused" % (imported, refused))
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
