"""Road workbooks as other programs write them, for the interoperability
tests and the fuzz corpus: openpyxl, LibreOffice (headless conversion) and
libxlsxwriter (make_xlsxwriter_workbook). Each holds beside the road a
formula, a merged range, a comment, a chart, a second style and a hidden
sheet; the chain-break length B8 is a text that reads as a number.
Run by /usr/bin/python3, whose openpyxl is Debian's."""
import datetime
import os
import shutil
import subprocess
import tempfile

import openpyxl
from openpyxl.chart import LineChart, Reference
from openpyxl.comments import Comment
from openpyxl.styles import Font

CURVE_SHEET = "曲线要素表"


def with_extras(source, out):
    """`source` (a road workbook) saved by openpyxl with the extras added."""
    book = openpyxl.load_workbook(source)
    sheet = book[CURVE_SHEET]
    sheet["B8"] = "12.5"
    sheet["D20"] = True
    sheet["D21"] = datetime.date(2024, 3, 1)
    sheet["D21"].number_format = "yyyy-mm-dd"
    sheet["K20"] = "=SUM(F3:F9)"
    sheet["D22"] = "合并"
    sheet["D22"].font = Font(bold=True)
    sheet.merge_cells("D22:F22")
    sheet["B13"].number_format = "0.000"
    sheet["A13"].comment = Comment("里程", "vialtrak")
    chart = LineChart()
    chart.add_data(Reference(sheet, min_col=6, min_row=3, max_row=9))
    sheet.add_chart(chart, "D24")
    hidden = book.create_sheet("隐藏")
    hidden["A1"] = 42
    hidden.sheet_state = "hidden"
    book.save(out)


def convert(office, files, target, outdir):
    """Converts `files` with a headless LibreOffice on a throw-away profile,
    so that no lock or profile of a running office is touched; returns the
    paths written. `target` names the output format, such as "xlsx" or "ods"."""
    profile = tempfile.mkdtemp(prefix="vialtrak_lo_profile_")
    try:
        done = subprocess.run([office, "--headless", "--norestore", "-env:UserInstallation=file://" + profile,
                               "--convert-to", target, "--outdir", outdir] + list(files),
                              capture_output=True, text=True, timeout=300)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    extension = target.split(":")[0]
    written = [os.path.join(outdir, os.path.splitext(os.path.basename(f))[0] + "." + extension) for f in files]
    missing = [w for w in written if not os.path.exists(w)]
    if done.returncode != 0 or missing:
        raise RuntimeError("LibreOffice conversion failed (%d): %s %s" % (done.returncode, done.stdout, done.stderr))
    return written


def make_all(vialtrak, xlsxwriter_maker, road_cells, office, folder):
    """The road workbook of our template filled with `road_cells`, and the
    same road written by openpyxl, LibreOffice and libxlsxwriter: a dict from
    producer to path, all in `folder`."""
    ours = os.path.join(folder, "template.xlsx")
    subprocess.run([vialtrak, "new", ours, "--force"], check=True, capture_output=True)
    subprocess.run([vialtrak, "fill", ours, road_cells], check=True, capture_output=True)
    paths = {"template": ours}
    paths["openpyxl"] = os.path.join(folder, "openpyxl.xlsx")
    with_extras(ours, paths["openpyxl"])
    lo_folder = os.path.join(folder, "lo")
    os.makedirs(lo_folder, exist_ok=True)
    converted = convert(office, [paths["openpyxl"]], "xlsx", lo_folder)[0]
    paths["libreoffice"] = os.path.join(folder, "libreoffice.xlsx")
    shutil.move(converted, paths["libreoffice"])
    paths["xlsxwriter"] = os.path.join(folder, "xlsxwriter.xlsx")
    subprocess.run([xlsxwriter_maker, road_cells, paths["xlsxwriter"]], check=True, capture_output=True)
    return paths
