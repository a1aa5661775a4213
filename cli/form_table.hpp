#pragma once
// The forms of `vialtrak` with their arguments and options. The parser of
// each form, its --help, the list of `vialtrak --help` and the manual page
// (written by write_manual) all read this one table, so none of them can
// miss a form or an option.
//
// A new option is a row in its form's option list; a new form is a row in
// kForms, its function in main.cpp's dispatch and its text in the manual
// page's template.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vialtrak::cli {

// How an option stands in the synopsis.
enum class OptionUse : unsigned char {
  Once,      // [--dxf PATH]
  Repeated,  // [--file PATH]...
  OrNext,    // [--yes | --no]: excludes the option after it
};

struct FormOption {
  std::string_view name;   // without the dashes
  std::string_view value;  // its value as the synopsis names it ("PATH"); empty for a switch
  std::string_view text;   // what it does, in one line
  OptionUse use = OptionUse::Once;
};

struct FormSpec {
  std::string_view name;
  // The positional words as the synopsis writes them: placeholders in
  // capitals (FILE.xlsx, TAG), optional parts in brackets.
  std::string_view arguments;
  std::string_view summary;             // one line, for the list of forms
  std::span<const FormOption> options;  // besides --help, which every form has
};

namespace form_options {
inline constexpr FormOption kNew[] = {
    {"force", "", "文件已存在时覆盖它; 不加时拒绝覆盖, 退出状态 1"},
};
inline constexpr FormOption kRun[] = {
    {"file", "PATH", "依次回答文件对话框(打开或另存为); 用完后对话框视为取消", OptionUse::Repeated},
    {"yes", "", "\"是/否\"消息框都回答\"是\"", OptionUse::OrNext},
    {"no", "", "\"是/否\"消息框都回答\"否\"(默认)"},
    {"dxf", "PATH", "计算桩号绘制路线(AutoCalcZh)写出的图形文件; 默认为工作簿所在目录的 163.dxf"},
    {"bore", "left|right|twin",
     "依次回答隧道断面图(TunnelDrawing)的隧道类型列表: 左线、右线、连拱; 用完后取列表预选的一项, 即本次运行中"
     "最后一个隧道命令的类型, 没有时为左线",
     OptionUse::Repeated},
    {"pick", "N",
     "依次回答 --bore 没有回答的列表对话框(如导入 LandXML 的线形列表): 选第 N 项(从 1 起), 0 为取消; 用完后取列表"
     "预选的一项",
     OptionUse::Repeated},
};
inline constexpr FormOption kLandXmlImport[] = {
    {"alignment", "NAME|#N", "文件中有多个线形时选其一: 按名称(须唯一)或第 N 个(从 1 起); 不给时文件只能有一个线形"},
    {"tolerance", "MM", "按曲线要素表重建的线路与文件坐标的容许差, 毫米(默认 5)"},
    {"list", "", "只列出文件中的线形(序号、名称、线元数、长度), 这时只给 DESIGN.xml"},
};
inline constexpr FormOption kExportPoints[] = {
    {"format", "csv|cass|landxml", "点文件的格式, 默认 csv"},
};
}  // namespace form_options

inline constexpr auto kForms = std::to_array<FormSpec>({
    {"new", "FILE.xlsx", "按模板新建工作簿", form_options::kNew},
    {"run", "FILE.xlsx TAG [TAG ...]", "依次点击命令栏按钮, 然后保存", form_options::kRun},
    {"buttons", "", "列出命令栏的按钮、菜单的命令和标签", {}},
    {"set", "FILE.xlsx SHEET CELL=VALUE [CELL=VALUE ...]", "写单元格", {}},
    {"fill", "FILE.xlsx CELLS.tsv", "从制表符分隔的文件写单元格", {}},
    {"show", "FILE.xlsx [SHEET RANGE]", "列出工作表, 或输出一个区域", {}},
    {"landxml-import", "FILE.xlsx DESIGN.xml", "从 LandXML 导入线形到曲线要素表", form_options::kLandXmlImport},
    {"landxml-export", "FILE.xlsx OUT.xml", "把线路导出为 LandXML", {}},
    {"export-points", "FILE.xlsx OUT", "导出批量XYZ计算的放样点", form_options::kExportPoints},
});

// The form of that name; a name not in kForms stops the build.
consteval const FormSpec& FormNamed(std::string_view name) {
  for (const FormSpec& form : kForms)
    if (form.name == name) return form;
  throw "no such form";
}

// "run FILE.xlsx TAG [TAG ...] [--file PATH]... [--yes | --no] [--dxf PATH]".
std::string Synopsis(const FormSpec& form);

// The list of `vialtrak --help`: a line for each form, "  vialtrak SYNOPSIS"
// and its summary beside it (below it when the synopsis is long).
std::string FormList();

// A form's --help: its synopsis, `about`, the options and `notes`.
std::string FormHelp(const FormSpec& form, std::string_view about, std::string_view notes = {});

// A tag that `vialtrak run` takes besides the buttons of the command bar.
struct OtherTag {
  std::string_view tag;
  std::string_view menuCaption;  // its entry in the menu; empty for a tag without one
};
// The command table's tags that no button carries, then the menu's, in the
// tables' order.
std::vector<OtherTag> TagsBesideTheBar();

// The tags of `vialtrak run --help`: where the bar's are listed, the others
// by name.
std::string TagHelp();

}  // namespace vialtrak::cli
