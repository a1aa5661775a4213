// Writes the toolbar's configuration for the Calc extension from the
// command-bar table: Addons.xcu (the buttons, their commands and icons, and
// the menu "Vialtrak" from the menu table) and
// CalcWindowState.xcu (the toolbar's name, docked at the top).
// Usage: generate_addons OUTPUT_FOLDER
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "calc/toolbar_names.hpp"
#include "shell/command_bar.hpp"
#include "shell/menu_bar.hpp"

namespace {

using vialtrak::CommandBarButton;
using vialtrak::kCommandBar;

std::string XmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void WriteProp(std::ostream& out, std::string_view indent, std::string_view name, std::string_view value) {
  out << indent << "<prop oor:name=\"" << name << "\" oor:type=\"xs:string\"><value>" << XmlEscaped(value)
      << "</value></prop>\n";
}

// Toolbar nodes are ordered by name, so the names carry the position.
std::string NodeName(int position) {
  const std::string digits = std::to_string(position);
  return "m" + std::string(digits.size() < 2 ? 2 - digits.size() : 0, '0') + digits;
}

void WriteSeparator(std::ostream& out, int position) {
  out << "        <node oor:name=\"" << NodeName(position) << "\" oor:op=\"replace\">\n";
  WriteProp(out, "          ", "URL", "private:separator");
  out << "        </node>\n";
}

// One button: its command URL, the tooltip (LibreOffice shows the title as
// tooltip of an icon-only button), and the spreadsheet context.
void WriteButton(std::ostream& out, int position, const CommandBarButton& button) {
  out << "        <node oor:name=\"" << NodeName(position) << "\" oor:op=\"replace\">\n";
  WriteProp(out, "          ", "URL", vialtrak::calc::CommandUrl(button.tag));
  WriteProp(out, "          ", "Title", button.Tooltip());
  WriteProp(out, "          ", "Target", "_self");
  WriteProp(out, "          ", "Context", "com.sun.star.sheet.SpreadsheetDocument");
  out << "        </node>\n";
}

// The icon of one button, from the extension's own folder.
void WriteImage(std::ostream& out, const CommandBarButton& button) {
  const std::string tag(button.tag);
  out << "      <node oor:name=\"" << XmlEscaped(tag) << "\" oor:op=\"replace\">\n";
  WriteProp(out, "        ", "URL", vialtrak::calc::CommandUrl(button.tag));
  out << "        <node oor:name=\"UserDefinedImages\">\n";
  WriteProp(out, "          ", "ImageSmallURL", "%origin%/icons/" + tag + "_16.png");
  WriteProp(out, "          ", "ImageBigURL", "%origin%/icons/" + tag + "_26.png");
  out << "        </node>\n";
  out << "      </node>\n";
}

// The menu "Vialtrak" on Calc's menu bar, one item per row of the menu table.
void WriteMenu(std::ostream& out) {
  out << "    <node oor:name=\"OfficeMenuBar\">\n";
  out << "      <node oor:name=\"org.vialtrak.menu\" oor:op=\"replace\">\n";
  WriteProp(out, "        ", "Title", vialtrak::kMenuTitle);
  WriteProp(out, "        ", "Target", "_self");
  WriteProp(out, "        ", "Context", "com.sun.star.sheet.SpreadsheetDocument");
  out << "        <node oor:name=\"Submenu\">\n";
  int position = 1;
  for (const vialtrak::MenuEntry& entry : vialtrak::kMenu) {
    out << "          <node oor:name=\"" << NodeName(position++) << "\" oor:op=\"replace\">\n";
    WriteProp(out, "            ", "URL", vialtrak::calc::CommandUrl(entry.tag));
    WriteProp(out, "            ", "Title", entry.caption);
    WriteProp(out, "            ", "Target", "_self");
    WriteProp(out, "            ", "Context", "com.sun.star.sheet.SpreadsheetDocument");
    out << "          </node>\n";
  }
  out << "        </node>\n";
  out << "      </node>\n";
  out << "    </node>\n";
}

constexpr std::string_view kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- Generated from the command-bar table; do not edit. -->\n";
constexpr std::string_view kNamespaces =
    "xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"";

void WriteAddons(std::ostream& out) {
  out << kHeader;
  out << "<oor:component-data oor:name=\"Addons\" oor:package=\"org.openoffice.Office\" " << kNamespaces << ">\n";
  out << "  <node oor:name=\"AddonUI\">\n";
  out << "    <node oor:name=\"OfficeToolBar\">\n";
  out << "      <node oor:name=\"" << vialtrak::calc::kToolbarNode << "\" oor:op=\"replace\">\n";
  int position = 1;
  for (const CommandBarButton& button : kCommandBar) {
    if (button.beginGroup) WriteSeparator(out, position++);
    WriteButton(out, position++, button);
  }
  out << "      </node>\n";
  out << "    </node>\n";
  out << "    <node oor:name=\"Images\">\n";
  for (const CommandBarButton& button : kCommandBar) WriteImage(out, button);
  out << "    </node>\n";
  WriteMenu(out);
  out << "  </node>\n";
  out << "</oor:component-data>\n";
}

// The toolbar's name, docked in the top area and shown.
void WriteWindowState(std::ostream& out) {
  out << kHeader;
  out << "<oor:component-data oor:name=\"CalcWindowState\" oor:package=\"org.openoffice.Office.UI\" "
      << kNamespaces << ">\n";
  out << "  <node oor:name=\"UIElements\">\n";
  out << "    <node oor:name=\"States\">\n";
  out << "      <node oor:name=\"" << vialtrak::calc::ToolbarResourceUrl() << "\" oor:op=\"replace\">\n";
  WriteProp(out, "        ", "UIName", vialtrak::kCommandBarName);
  out << "        <prop oor:name=\"Docked\" oor:type=\"xs:boolean\"><value>true</value></prop>\n";
  out << "        <prop oor:name=\"DockingArea\" oor:type=\"xs:int\"><value>0</value></prop>\n";
  out << "        <prop oor:name=\"Visible\" oor:type=\"xs:boolean\"><value>true</value></prop>\n";
  out << "        <prop oor:name=\"Locked\" oor:type=\"xs:boolean\"><value>false</value></prop>\n";
  out << "      </node>\n";
  out << "    </node>\n";
  out << "  </node>\n";
  out << "</oor:component-data>\n";
}

bool WriteFile(const std::string& path, void (*write)(std::ostream&)) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  write(out);
  out.close();
  if (!out) {
    std::cerr << "generate_addons: cannot write " << path << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: generate_addons OUTPUT_FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = WriteFile(folder + "/Addons.xcu", WriteAddons) &&
                  WriteFile(folder + "/CalcWindowState.xcu", WriteWindowState);
  return ok ? 0 : 1;
}
