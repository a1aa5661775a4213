/*
 * Holds two Python scripts as string constants for xlsx tests, each taking a workbook path as its
 * first argument. The first script saves a workbook with openpyxl, then reopens the zip, rewrites
 * chosen cells of the first sheet, adds shared strings and a calculation chain with their
 * relationships and content-type overrides, and writes the package again. The second loads a
 * workbook and prints its part names, whether full calculation on load is set, whether the
 * calculation chain is listed, sheet names, every non-empty cell value, merged ranges, column A
 * widths and B13/B15 formatting as key=value lines.
 */
#pragma once
// A workbook made by openpyxl, then given the parts openpyxl does not write
// itself: shared strings with rich text, an error value, formulas with
// cached values, a shared formula, a date and a calculation chain.
#include <string>

namespace vialtrak::testing {

// Each of C3 to C10, D3 and D4 first gets a value so openpyxl writes an element for it. The regex
// then replaces that element, up to its first closing tag, with the hand-written XML, and the
// assert stops the script if a ref matches zero or several times. The lambda returns the XML
// unchanged, so backslashes or group markers in it are not read as replacement syntax. The final
// write replaces the archive with every collected part, including the edited sheet, the new shared
// strings, the calculation chain, and the workbook part with its fullCalcOnLoad attribute removed.
inline constexpr const char* kMakeWorkbook = R"PY(
import re, sys, zipfile, openpyxl
from openpyxl.styles import Font

path = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "曲线要素表"
ws["A1"] = "线路名称"
ws.merge_cells("A1:A2")
ws.merge_cells("C1:E1")
ws.column_dimensions["A"].width = 19.38
ws.column_dimensions["B"].width = 15.38
ws["B3"] = 3500.125
ws["B4"] = -0.5
ws["B5"] = True
ws["B6"] = False
for ref in ("C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10", "D3", "D4"):
    ws[ref] = "@"   # stand-ins, replaced by hand-written cells below
ws["B13"] = 1
ws["B13"].font = Font(bold=True)
ws["B13"].number_format = "0.000"
ws["B15"] = "=B3+1"
ws["B17"] = "旧文本"
ws["F3"] = 100
ws["F4"] = 200
ws["G3"] = "=F3*2"
ws["A30"] = "末行"
s2 = wb.create_sheet("结构物计算")
s2["F3"] = 6
s2["H3"] = "=F3"
s2["H4"] = "='曲线要素表'!$B$3"
s2.column_dimensions["A"].width = 15.62
s3 = wb.create_sheet("隧道断面计算")
s3["A1"] = "隧道断面计算"
s3.merge_cells("A1:J1")
wb.save(path)

main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
cells = {
    "C3": '<c r="C3" t="s"><v>0</v></c>',
    "C4": '<c r="C4" t="s"><v>1</v></c>',
    "C5": '<c r="C5" t="e"><v>#DIV/0!</v></c>',
    "C6": '<c r="C6"><f>B3*2</f><v>7000.25</v></c>',
    "C7": '<c r="C7" t="str"><f>"a"&amp;"b"</f><v>ab</v></c>',
    "C8": '<c r="C8" t="inlineStr"><is><r><t>多</t></r><r><t xml:space="preserve"> 段</t></r></is></c>',
    "C9": '<c r="C9" t="str"><v>行_x000D_尾 &amp; &lt;x&gt;</v></c>',
    "C10": '<c r="C10" t="d"><v>2024-03-01T12:00:00</v></c>',
    "D3": '<c r="D3"><f t="shared" ref="D3:D4" si="0">F3+1</f><v>101</v></c>',
    "D4": '<c r="D4"><f t="shared" si="0"/><v>201</v></c>',
}
parts = {}
with zipfile.ZipFile(path) as z:
    for name in z.namelist():
        parts[name] = z.read(name)
sheet = parts["xl/worksheets/sheet1.xml"].decode()
for ref, xml in cells.items():
    sheet, n = re.subn(r'<c r="%s"[^>]*>.*?</c>' % ref, lambda m: xml, sheet)
    assert n == 1, ref
parts["xl/worksheets/sheet1.xml"] = sheet.encode()
parts["xl/sharedStrings.xml"] = (
    '<sst xmlns="%s" count="2" uniqueCount="2"><si><t>共享文本</t></si>'
    '<si><r><t>富</t></r><r><rPr><b/></rPr><t>文本</t></r><rPh sb="0" eb="1"><t>フ</t></rPh></si></sst>' % main
).encode()
parts["xl/calcChain.xml"] = ('<calcChain xmlns="%s"><c r="C6" i="1"/><c r="G3"/></calcChain>' % main).encode()
def append(part, closing, xml):
    parts[part] = parts[part].decode().replace(closing, xml + closing).encode()
relationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
append("xl/_rels/workbook.xml.rels", "</Relationships>",
    '<Relationship Id="rId90" Type="%ssharedStrings" Target="sharedStrings.xml"/>'
    '<Relationship Id="rId91" Type="%scalcChain" Target="calcChain.xml"/>' % (relationship, relationship))
content = "application/vnd.openxmlformats-officedocument.spreadsheetml."
append("[Content_Types].xml", "</Types>",
    '<Override PartName="/xl/sharedStrings.xml" ContentType="%ssharedStrings+xml"/>'
    '<Override PartName="/xl/calcChain.xml" ContentType="%scalcChain+xml"/>' % (content, content))
book = parts["xl/workbook.xml"].decode()
parts["xl/workbook.xml"] = book.replace(' fullCalcOnLoad="1"', "").encode()
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in parts.items():
        z.writestr(name, data)
)PY";

// Prints what a saved workbook holds, as key=value lines, read by openpyxl
// and by looking into the package.
inline constexpr const char* kDescribeWorkbook = R"PY(
import sys, zipfile, openpyxl
path = sys.argv[1]
z = zipfile.ZipFile(path)
names = z.namelist()
print("parts=" + "|".join(sorted(names)))
print("workbook.calcPr=" + ("full" if 'fullCalcOnLoad="1"' in z.read("xl/workbook.xml").decode() else "no"))
print("types.calcChain=" + str("calcChain" in z.read("[Content_Types].xml").decode()))
print("rels.calcChain=" + str("calcChain" in z.read("xl/_rels/workbook.xml.rels").decode()))
wb = openpyxl.load_workbook(path)
print("sheets=" + "|".join(wb.sheetnames))
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is not None:
                print("%s!%s=%r" % (ws.title, cell.coordinate, cell.value))
    print("%s.merged=%s" % (ws.title, " ".join(sorted(str(r) for r in ws.merged_cells.ranges))))
    print("%s.widthA=%s" % (ws.title, ws.column_dimensions["A"].width))
ws = wb["曲线要素表"]
print("B13.bold=%s" % ws["B13"].font.b)
print("B13.format=%s" % ws["B13"].number_format)
print("B15.bold=%s" % ws["B15"].font.b)
)PY";

}  // namespace vialtrak::testing
