// write_manual TEMPLATE OUTPUT: the manual page of vialtrak, its synopsis,
// the headings and options of its forms and the tags beside the command
// bar written from the form table. The template is roff with comment lines
// that say what goes where:
//
//   .\" vialtrak:synopsis        every form's synopsis
//   .\" vialtrak:form NAME       the heading of the form NAME (.TP)
//   .\" vialtrak:options NAME    the options of the form NAME
//   .\" vialtrak:tags            the tags `vialtrak run` takes beside the bar
//
// Every form needs its heading, and its options when it has any, exactly
// once: a form left out of the page stops the build.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "cli/form_table.hpp"
#include "shell/menu_bar.hpp"

namespace vialtrak::cli {
namespace {

constexpr std::string_view kMarker = ".\\\" vialtrak:";

std::string Escaped(std::string_view text) {
  std::string roff;
  for (const char c : text) {
    if (c == '-')
      roff += "\\-";
    else if (c == '\\')
      roff += "\\e";
    else
      roff += c;
  }
  return roff;
}

// A placeholder is written in capitals before any extension: FILE.xlsx,
// CELL=VALUE, #N. Everything else in a synopsis is typed as it stands.
bool IsPlaceholder(std::string_view word) {
  const std::size_t dot = word.find('.', 1);
  const std::string_view stem = word.substr(0, dot);
  bool capital = false;
  for (const char c : stem) {
    if (std::islower(static_cast<unsigned char>(c))) return false;
    capital = capital || std::isupper(static_cast<unsigned char>(c));
  }
  return capital;
}

// A synopsis in roff: what is typed in bold, placeholders in italics,
// brackets, bars and ellipses upright. A plain text line, so that every
// blank stays where it is.
std::string RoffSynopsis(std::string_view synopsis) {
  std::string roff;
  std::size_t i = 0;
  while (i < synopsis.size()) {
    const char c = synopsis[i];
    if (c == ' ' || c == '[' || c == ']' || c == '|') {
      roff += c;
      ++i;
      continue;
    }
    if (synopsis.substr(i, 3) == "...") {
      roff += "...";
      i += 3;
      continue;
    }
    std::size_t end = i;
    while (end < synopsis.size() && std::string_view(" []|").find(synopsis[end]) == std::string_view::npos &&
           synopsis.substr(end, 3) != "...")
      ++end;
    const std::string_view word = synopsis.substr(i, end - i);
    roff += (IsPlaceholder(word) ? "\\fI" : "\\fB") + Escaped(word) + "\\fR";
    i = end;
  }
  return roff;
}

std::string SynopsisSection() {
  std::string roff;
  for (const FormSpec& form : kForms) roff += RoffSynopsis("vialtrak " + Synopsis(form)) + "\n.br\n";
  return roff + RoffSynopsis("vialtrak [--help | --version]") + "\n";
}

std::string OptionsOf(const FormSpec& form) {
  std::string roff = ".RS\n";
  for (const FormOption& option : form.options) {
    std::string heading = "--" + std::string(option.name);
    if (!option.value.empty()) heading += " " + std::string(option.value);
    roff += ".TP\n" + RoffSynopsis(heading) + "\n" + Escaped(option.text) + "\n";
  }
  return roff + ".RE\n";
}

std::string OtherTags() {
  std::string plain;
  std::string menu;
  for (const OtherTag& tag : TagsBesideTheBar()) {
    if (tag.menuCaption.empty())
      plain += (plain.empty() ? "" : ", ") + ("\\fB" + Escaped(tag.tag) + "\\fR");
    else
      menu += ".TP\n.B " + Escaped(tag.tag) + "\n" + Escaped(tag.menuCaption) + "\n";
  }
  std::string roff = "另有 " + plain + "; 菜单 " + std::string(kMenuTitle) + " 的命令:\n";
  return roff + ".RS\n" + menu + ".RE\n";
}

const FormSpec* FormOf(std::string_view name) {
  for (const FormSpec& form : kForms)
    if (form.name == name) return &form;
  return nullptr;
}

int Write(const char* templatePath, const char* outputPath) {
  std::ifstream in(templatePath);
  if (!in) {
    std::cerr << "write_manual: cannot read " << templatePath << "\n";
    return 1;
  }
  std::string page;
  std::map<std::string, int> seen;
  std::string line;
  bool failed = false;
  while (std::getline(in, line)) {
    if (line.rfind(kMarker, 0) != 0) {
      page += line + "\n";
      continue;
    }
    const std::string what = line.substr(kMarker.size());
    const std::size_t blank = what.find(' ');
    const std::string kind = what.substr(0, blank);
    const std::string name = blank == std::string::npos ? std::string() : what.substr(blank + 1);
    const FormSpec* form = FormOf(name);
    ++seen[what];
    if (kind == "synopsis" && name.empty()) {
      page += SynopsisSection();
    } else if (kind == "tags" && name.empty()) {
      page += OtherTags();
    } else if (kind == "form" && form) {
      page += ".TP\n" + RoffSynopsis(Synopsis(*form)) + "\n";
    } else if (kind == "options" && form && !form->options.empty()) {
      page += OptionsOf(*form);
    } else {
      std::cerr << "write_manual: " << templatePath << ": not a form with that part: " << line << "\n";
      failed = true;
    }
  }
  auto expectOnce = [&](const std::string& what) {
    if (seen[what] == 1) return;
    std::cerr << "write_manual: " << templatePath << " needs the line \"" << kMarker << what << "\" once\n";
    failed = true;
  };
  expectOnce("synopsis");
  expectOnce("tags");
  for (const FormSpec& form : kForms) {
    expectOnce("form " + std::string(form.name));
    if (!form.options.empty()) expectOnce("options " + std::string(form.name));
  }
  if (failed) return 1;
  std::ofstream out(outputPath, std::ios::binary);
  out << page;
  out.close();
  if (!out) {
    std::cerr << "write_manual: cannot write " << outputPath << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace vialtrak::cli

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_manual TEMPLATE OUTPUT\n";
    return 2;
  }
  return vialtrak::cli::Write(argv[1], argv[2]);
}
