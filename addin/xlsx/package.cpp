/*
 * Reads and edits the small XML parts of a workbook package (relationship lists, content types and
 * the workbook part) as pugixml trees. Every function parses its input through Parse, which throws
 * Failure naming the part when the text is no XML. Elements are matched by local name, so prefixed
 * and unprefixed namespaces read alike. Readers return plain structs; editors change only the
 * nodes they target and serialize the whole tree back with Serialize.
 */
#include "xlsx/package.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/failure.hpp"

namespace vialtrak::host::xlsx {
namespace {

// Declarations, comments and processing instructions stay in the tree, so an edited part is
// written back with them.
constexpr unsigned kParse =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi;

pugi::xml_document Parse(std::string_view xml, std::string_view what) {
  pugi::xml_document document;
  const auto result = document.load_buffer(xml.data(), xml.size(), kParse);
  // A document without a root element is rejected too, since every caller starts from
  // document_element().
  if (!result || !document.document_element()) {
    throw Failure(std::string(what) + " 不是有效的 XML (" + result.description() + ")");
  }
  return document;
}

std::string Serialize(const pugi::xml_document& document) {
  struct Writer : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
  } writer;
  // An empty indent with format_raw writes the tree without added whitespace.
  document.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
  return writer.text;
}

// "x:sheet" gives "sheet"; a name without a colon is returned whole.
std::string_view LocalName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The prefix keeps its colon: "x:workbook" gives "x:", "workbook" gives "", so prefix plus local
// name names a new element in the root's namespace.
std::string_view PrefixOf(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view{} : name.substr(0, colon + 1);
}

// With no match the result is an empty node, which tests false and has no children, so looping
// over a missing element's children does nothing.
pugi::xml_node Child(const pugi::xml_node& parent, std::string_view local) {
  for (auto child : parent.children())
    if (child.type() == pugi::node_element && LocalName(child) == local) return child;
  return {};
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::vector<Relationship> ReadRelationships(std::string_view xml) {
  const auto document = Parse(xml, "关系部件");
  std::vector<Relationship> relationships;
  for (auto node : document.document_element().children()) {
    if (node.type() != pugi::node_element || LocalName(node) != "Relationship") continue;
    // A missing attribute reads as an empty string; TargetMode counts as external in any letter
    // case.
    relationships.push_back({node.attribute("Id").value(), node.attribute("Type").value(),
                             node.attribute("Target").value(),
                             EqualNoCase(node.attribute("TargetMode").value(), "External")});
  }
  return relationships;
}

bool TypeIs(std::string_view type, std::string_view name) {
  // The type must be longer than the name so that a character precedes it, and that character must
  // be '/': ".../worksheet" matches "worksheet", but ".../chartsheet" does not match "sheet".
  return type.size() > name.size() && type.ends_with(name) && type[type.size() - name.size() - 1] == '/';
}

std::string RelationshipsPartOf(std::string_view part) {
  const auto slash = part.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? std::string_view{} : part.substr(0, slash + 1);
  const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
  return std::string(folder) + "_rels/" + std::string(file) + ".rels";
}

std::string ResolveTarget(std::string_view source, std::string_view target) {
  std::string path;
  // A leading "/" makes the target absolute from the package root; otherwise it is joined to the
  // source's folder, so "xl/workbook.xml" with "../docProps/app.xml" gives
  // "xl/../docProps/app.xml", folded below to "docProps/app.xml".
  if (!target.empty() && target.front() == '/') {
    path = target.substr(1);
  } else {
    const auto slash = source.rfind('/');
    path = std::string(slash == std::string_view::npos ? std::string_view{} : source.substr(0, slash + 1));
    path += target;
  }
  // Fold "." and ".." segments.
  std::vector<std::string> segments;
  std::size_t start = 0;
  // Empty segments (from "//" or a trailing "/") and "." are dropped; a ".." with nothing left to
  // remove is dropped as well.
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    const std::string segment = path.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string resolved;
  for (const auto& segment : segments) resolved += (resolved.empty() ? "" : "/") + segment;
  return resolved;
}

WorkbookInfo ReadWorkbookInfo(std::string_view workbookXml) {
  const auto document = Parse(workbookXml, "工作簿部件");
  const auto root = document.document_element();
  WorkbookInfo info;
  if (const auto properties = Child(root, "workbookPr")) {
    const std::string_view date1904 = properties.attribute("date1904").value();
    // Only "1" or "true" selects the 1904 system; a missing workbookPr keeps the 1900 one.
    info.date1904 = date1904 == "1" || date1904 == "true";
  }
  for (auto sheet : Child(root, "sheets").children()) {
    if (sheet.type() != pugi::node_element || LocalName(sheet) != "sheet") continue;
    SheetEntry entry{sheet.attribute("name").value(), {}};
    // The relationship id is r:id, whatever the prefix of its namespace.
    for (auto attribute : sheet.attributes()) {
      const std::string_view name = attribute.name();
      // At least one character must precede ":id", so a prefix is required; when several
      // attributes qualify, the last one wins.
      if (name.size() > 3 && name.ends_with(":id")) entry.relationshipId = attribute.value();
    }
    info.sheets.push_back(std::move(entry));
  }
  return info;
}

std::string WithFullCalculationOnLoad(std::string_view workbookXml) {
  auto document = Parse(workbookXml, "工作簿部件");
  auto root = document.document_element();
  auto calculation = Child(root, "calcPr");
  if (!calculation) {
    // calcPr has its place in the schema's sequence: before these.
    static constexpr std::array<std::string_view, 9> kAfter = {
        "oleSize",      "customWorkbookViews", "pivotCaches",       "smartTagPr", "smartTagTypes",
        "webPublishing", "fileRecoveryPr",     "webPublishObjects", "extLst"};
    // With none of the later elements present, before stays empty and calcPr is appended at the
    // end.
    pugi::xml_node before;
    for (auto child : root.children()) {
      if (child.type() == pugi::node_element &&
          std::find(kAfter.begin(), kAfter.end(), LocalName(child)) != kAfter.end()) {
        before = child;
        break;
      }
    }
    const std::string name = std::string(PrefixOf(root)) + "calcPr";
    calculation = before ? root.insert_child_before(name.c_str(), before) : root.append_child(name.c_str());
  }
  auto attribute = calculation.attribute("fullCalcOnLoad");
  // An existing fullCalcOnLoad is overwritten; the other calcPr attributes are kept.
  if (!attribute) attribute = calculation.append_attribute("fullCalcOnLoad");
  attribute.set_value("1");
  return Serialize(document);
}

std::string WithoutRelationshipsOfType(std::string_view relationshipsXml, std::string_view name) {
  auto document = Parse(relationshipsXml, "关系部件");
  auto root = document.document_element();
  for (auto node = root.first_child(); node;) {
    // The sibling is taken before removal, because a removed node no longer links to the rest of
    // the list.
    const auto next = node.next_sibling();
    if (node.type() == pugi::node_element && TypeIs(node.attribute("Type").value(), name)) root.remove_child(node);
    node = next;
  }
  return Serialize(document);
}

std::string WithoutOverride(std::string_view contentTypesXml, std::string_view part) {
  auto document = Parse(contentTypesXml, "内容类型部件");
  auto root = document.document_element();
  // Content-type part names start with "/"; every matching Override is removed, not only the
  // first.
  const std::string partName = "/" + std::string(part);
  for (auto node = root.first_child(); node;) {
    const auto next = node.next_sibling();
    if (node.type() == pugi::node_element && LocalName(node) == "Override" &&
        EqualNoCase(node.attribute("PartName").value(), partName)) {
      root.remove_child(node);
    }
    node = next;
  }
  return Serialize(document);
}

}  // namespace vialtrak::host::xlsx
