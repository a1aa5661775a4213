#!/usr/bin/python3
"""Writes the seed corpus of the workbook fuzz target: the road workbook of
our template and as openpyxl, LibreOffice and libxlsxwriter write it, each
as the .xlsx file and as the list of its parts ("=== NAME" lines before each
part's bytes, without the parts the reader only copies), in which mutations
reach the XML.
Usage: make_corpus.py VIALTRAK XLSXWRITER_MAKER ROAD_CELLS.tsv SOFFICE OUT_DIR"""
import os
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "interop"))
import fixtures  # noqa: E402


# Parts the reader only copies: left out of the listings, to keep them small.
SKIPPED = ("xl/theme/", "docProps/", "xl/styles.xml", "xl/printerSettings/")


def parts_listing(path):
    out = b""
    with zipfile.ZipFile(path) as package:
        for info in package.infolist():
            if info.filename.startswith(SKIPPED):
                continue
            out += b"=== " + info.filename.encode("utf-8") + b"\n" + package.read(info) + b"\n"
    return out


def main(argv):
    if len(argv) != 6:
        sys.exit(__doc__)
    vialtrak, maker, cells, office, out = argv[1:]
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as folder:
        for producer, path in fixtures.make_all(vialtrak, maker, cells, office, folder).items():
            with open(path, "rb") as f:
                data = f.read()
            with open(os.path.join(out, producer + ".xlsx"), "wb") as f:
                f.write(data)
            with open(os.path.join(out, producer + ".parts"), "wb") as f:
                f.write(parts_listing(path))


if __name__ == "__main__":
    main(sys.argv)
