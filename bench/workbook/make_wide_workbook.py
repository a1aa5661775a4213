#!/usr/bin/python3
"""Workbooks that are small on disk but wide or long once unpacked, made from
a workbook of ours (vialtrak new, filled or not):

  wide    SOURCE OUT [ROWS] [KIND]  every row of the curve-element sheet, down
          to ROWS (default 1,048,576, the last row there is), gets one cell in
          the last column, XFD. KIND "styled" (default) writes the formatted
          blank cell a row formatted to the end holds, <c r="XFD5" s="1"/>;
          "numbers" writes a number in it.
  textrun SOURCE OUT [MIB]            the curve-element sheet's cell B10 holds a
          number written with MIB mebibytes of digits (default 1536): one XML
          text run of gigabytes, a few MiB packed.

The sheet is streamed into the new package, so even the largest of them is
made in a few seconds with little memory.
"""
import re
import sys
import zipfile

CURVE_SHEET = "曲线要素表"
LAST_ROW = 1048576


def curve_sheet_part(package):
    """The part of the curve-element sheet, through the workbook's relationships."""
    workbook = package.read("xl/workbook.xml").decode("utf-8")
    match = re.search(r'<sheet [^>]*name="%s"[^>]*r:id="([^"]+)"' % CURVE_SHEET, workbook)
    if not match:
        sys.exit("no sheet %s in the source workbook" % CURVE_SHEET)
    relationships = package.read("xl/_rels/workbook.xml.rels").decode("utf-8")
    target = re.search(r'Id="%s"[^>]*Target="([^"]+)"' % match.group(1), relationships)
    if not target:
        target = re.search(r'Target="([^"]+)"[^>]*Id="%s"' % match.group(1), relationships)
    name = target.group(1)
    return name.lstrip("/") if name.startswith("/") else "xl/" + name


def wide_rows(sheet_xml, rows, kind):
    """The sheet with one cell in column XFD on every row down to `rows`."""
    head, rest = sheet_xml.split("<sheetData>", 1)
    body, tail = rest.split("</sheetData>", 1)
    head = re.sub(r'<dimension ref="[^"]*"/>', '<dimension ref="A1:XFD%d"/>' % rows, head)

    def cell(r):
        return '<c r="XFD%d" s="1"/>' % r if kind == "styled" else '<c r="XFD%d"><v>%d</v></c>' % (r, r)

    yield head + "<sheetData>"
    last = 0
    for match in re.finditer(r'<row r="(\d+)"[^>]*>(.*?)</row>', body, re.S):
        last = int(match.group(1))
        start = match.group(0)[: match.start(2) - match.start(0)]
        yield start + match.group(2) + cell(last) + "</row>"
    chunk = []
    for r in range(last + 1, rows + 1):
        chunk.append('<row r="%d">%s</row>' % (r, cell(r)))
        if len(chunk) == 10000:
            yield "".join(chunk)
            chunk = []
    yield "".join(chunk)
    yield "</sheetData>" + tail


def text_run(sheet_xml, mebibytes):
    """The sheet with B10 written as a number of `mebibytes` MiB of digits."""
    match = re.search(r'<c r="B10"[^>]*>.*?</c>|<c r="B10"[^>]*/>', sheet_xml)
    if not match:
        sys.exit("no cell B10 in the curve-element sheet")
    yield sheet_xml[: match.start()] + '<c r="B10"><v>'
    block = "1" * (1 << 20)
    for _ in range(mebibytes):
        yield block
    yield "</v></c>" + sheet_xml[match.end():]


def write(source, out, make_sheet):
    with zipfile.ZipFile(source) as package, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as new:
        part = curve_sheet_part(package)
        for info in package.infolist():
            if info.filename != part:
                new.writestr(info, package.read(info))
                continue
            entry = zipfile.ZipInfo(part, date_time=info.date_time)
            entry.compress_type = zipfile.ZIP_DEFLATED
            with new.open(entry, "w", force_zip64=True) as stream:
                for piece in make_sheet(package.read(part).decode("utf-8")):
                    stream.write(piece.encode("utf-8"))


def main(argv):
    if len(argv) < 4 or argv[1] not in ("wide", "textrun"):
        sys.exit(__doc__)
    mode, source, out = argv[1:4]
    if mode == "wide":
        rows = int(argv[4]) if len(argv) > 4 else LAST_ROW
        kind = argv[5] if len(argv) > 5 else "styled"
        if kind not in ("styled", "numbers") or not 1 <= rows <= LAST_ROW:
            sys.exit(__doc__)
        write(source, out, lambda xml: wide_rows(xml, rows, kind))
    else:
        mebibytes = int(argv[4]) if len(argv) > 4 else 1536
        write(source, out, lambda xml: text_run(xml, mebibytes))


if __name__ == "__main__":
    main(sys.argv)
