/*
 * Loads a LandXML file into a pugixml tree, reads its Units, and offers lookups by local name that
 * ignore namespace prefixes. Construction reads every byte and inspects the first 4096 to settle
 * the encoding. Files that look 16-bit, or that declare UTF-8, UTF-16 or nothing, go to pugixml's
 * automatic detection; any other declared encoding is converted to UTF-8 first. A parse error or a
 * root other than LandXML throws UnreadableDesign. The units read here serve the element readers,
 * and AngleInDegrees turns a direction into degrees.
 */
#include "exchange/landxml_document.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/gbk.hpp"

namespace vialtrak::exchange {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative char values,
  // which non-ASCII bytes would otherwise be.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

bool Has16BitLayout(const std::string& bytes) {
  if (bytes.size() < 2) return false;
  const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
  // A byte-order mark in either order, or a zero in either of the first two bytes as UTF-16 text
  // gives, marks the file as 16-bit. Its declaration cannot be read byte by byte, so the caller
  // leaves it to pugixml.
  return (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF) || b0 == 0 || b1 == 0;
}

// The encoding named in the XML declaration of an 8-bit file, lower case;
// empty when there is none.
std::string DeclaredEncoding(const std::string& bytes) {
  // Only a declaration at the very first byte counts; leading blanks or a UTF-8 byte-order mark
  // give empty here, which means automatic detection.
  if (bytes.rfind("<?xml", 0) != 0) return {};
  const std::size_t end = bytes.find("?>");
  // Without "?>" end is npos and substr takes the whole head, so the search stays within the bytes
  // passed in.
  const std::string declaration = bytes.substr(0, end);
  const std::size_t key = declaration.find("encoding");
  if (key == std::string::npos) return {};
  const std::size_t open = declaration.find_first_of("\"'", key);
  if (open == std::string::npos) return {};
  // The closing quote must match the opening one: encoding='ISO-8859-1' gives "iso-8859-1".
  const std::size_t close = declaration.find(declaration[open], open + 1);
  if (close == std::string::npos) return {};
  return Lower(declaration.substr(open + 1, close - open - 1));
}

double MetresPerUnit(std::string_view unit) {
  static constexpr struct {
    std::string_view name;
    double metres;
  } kLengths[] = {
      {"meter", 1},          {"metre", 1},          {"millimeter", 0.001},     {"centimeter", 0.01},
      {"kilometer", 1000},   {"foot", 0.3048},      {"internationalfoot", 0.3048},
      {"ussurveyfoot", 1200.0 / 3937.0},             {"inch", 0.0254},           {"mile", 1609.344},
  };
  // Matched on the lower-cased name, so "Meter" gives 1. An unknown unit throws rather than
  // falling back to metres.
  const std::string lower = Lower(unit);
  for (const auto& length : kLengths)
    if (length.name == lower) return length.metres;
  throw UnreadableDesign("文件的长度单位 linearUnit=\"" + std::string(unit) + "\" 无法识别");
}

// Lower case, runs of blanks as one: "decimal  dd.mm.ss" is "decimal dd.mm.ss".
std::optional<AngleUnit> AngleUnitOf(std::string_view unit) {
  std::string words;
  for (char c : Lower(unit)) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    // Skips a blank at the start or after another blank and writes every other blank as a space: "
    // Decimal\tDegrees" becomes "decimal degrees".
    if (blank && (words.empty() || words.back() == ' ')) continue;
    words += blank ? ' ' : c;
  }
  if (!words.empty() && words.back() == ' ') words.pop_back();
  // An empty or missing unit means degrees. An unknown one gives no value, which matters only
  // where a direction comes from an attribute.
  if (words.empty() || words == "decimal degrees" || words == "degrees") return AngleUnit::Degrees;
  if (words == "radians") return AngleUnit::Radians;
  if (words == "grads" || words == "gons") return AngleUnit::Grads;
  if (words == "decimal dd.mm.ss" || words == "dd.mmss") return AngleUnit::DegreesMinutesSeconds;
  return std::nullopt;
}

// The length unit is used for every number; the direction unit only where a
// direction comes from an attribute, and the angular unit nowhere.
DesignUnits ReadUnits(const pugi::xml_node& root) {
  DesignUnits units;
  const pugi::xml_node system = Child(root, "Units").first_child();
  // Without a Units element, Child gives an empty node and so does its first child, which leaves
  // the defaults.
  if (!system) return units;  // without Units: metres and decimal degrees
  // A missing linearUnit keeps 1 metre per unit; one that is present but unknown throws from
  // MetresPerUnit.
  if (const auto linear = Attribute(system, "linearUnit")) units.metresPerUnit = MetresPerUnit(linear.value());
  units.directionUnit = Attribute(system, "directionUnit").value();
  units.directions = AngleUnitOf(units.directionUnit);
  return units;
}

}  // namespace

std::string_view LocalName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  // Only the part after the first colon is kept; a name without a colon comes back whole.
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& node, std::string_view localName) {
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element && LocalName(child) == localName) return child;
  return {};
}

std::vector<pugi::xml_node> Children(const pugi::xml_node& node, std::string_view localName) {
  std::vector<pugi::xml_node> found;
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element && LocalName(child) == localName) found.push_back(child);
  return found;
}

pugi::xml_attribute Attribute(const pugi::xml_node& node, std::string_view localName) {
  for (pugi::xml_attribute attribute : node.attributes()) {
    std::string_view name = attribute.name();
    const std::size_t colon = name.find(':');
    // Prefixed attributes are matched by their local part too; the first match in attribute order
    // wins.
    if (colon != std::string_view::npos) name = name.substr(colon + 1);
    if (name == localName) return attribute;
  }
  return {};
}

// UTF-16 and UTF-8 pugixml reads itself; any other 8-bit encoding the
// declaration names is turned into UTF-8 by iconv first.
LandXmlDocument::LandXmlDocument(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UnreadableDesign("无法打开 LandXML 文件: " + path);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end of the file is expected; only an error reported by bad() is refused.
  if (in.bad()) throw UnreadableDesign("读取 LandXML 文件时出错: " + path);
  Parse(bytes, path);
}

LandXmlDocument::LandXmlDocument(const Bytes& file) { Parse(file.bytes, file.name); }

void LandXmlDocument::Parse(std::string_view bytes, const std::string& path) {
  pugi::xml_parse_result parsed;
  const unsigned options = pugi::parse_default | pugi::parse_declaration;
  // Only the first 4096 bytes are inspected, for the byte layout and the declaration.
  const std::string head(bytes.substr(0, std::min<std::size_t>(bytes.size(), 4096)));
  const std::string encoding = Has16BitLayout(head) ? std::string() : DeclaredEncoding(head);
  // Any name starting with "utf-16", such as utf-16le, is left to pugixml's own detection, like
  // UTF-8 and an undeclared encoding.
  if (encoding.empty() || encoding == "utf-8" || encoding == "utf8" || encoding.rfind("utf-16", 0) == 0) {
    parsed = document_.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
  } else {
    std::string utf8;
    try {
      // A Failure from the conversion, such as an unknown encoding name, becomes UnreadableDesign
      // naming that encoding.
      utf8 = host::ToUtf8(std::string(bytes), encoding);
    } catch (const Failure&) {
      throw UnreadableDesign("LandXML 文件声明的编码 \"" + encoding + "\" 无法识别: " + path);
    }
    // The encoding is given as UTF-8 explicitly, so the declaration, which still names the old
    // encoding, is not consulted.
    parsed = document_.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
  }
  if (!parsed) {
    std::ostringstream why;
    // The offset counts into the buffer parsed, which for a converted file is the UTF-8 text
    // rather than the file's bytes.
    why << path << " 不是有效的 XML: " << parsed.description() << " (第 " << parsed.offset << " 字节)";
    throw UnreadableDesign(why.str());
  }
  // The root is compared by local name, so a prefixed root such as lx:LandXML is accepted.
  if (LocalName(Root()) != "LandXML") throw UnreadableDesign(path + " 不是 LandXML 文件 (根元素为 " + Root().name() + ")");
  units_ = ReadUnits(Root());
}

std::string LandXmlDocument::PointText(std::string_view name) const {
  // Searches every CgPoints group in document order; the first CgPoint whose name matches exactly
  // wins.
  for (pugi::xml_node points : Children(Root(), "CgPoints"))
    for (pugi::xml_node point : Children(points, "CgPoint"))
      if (Attribute(point, "name").value() == name) return point.child_value();
  return {};
}

double AngleInDegrees(double value, AngleUnit unit) {
  switch (unit) {
    case AngleUnit::Degrees:
      return value;
    case AngleUnit::Radians:
      return value * 180 / 3.14159265358979323846;
    case AngleUnit::Grads:
      // A grad is 0.9 degree: 100 grads give 90.
      return value * 0.9;
    case AngleUnit::DegreesMinutesSeconds: {
      // dd.mmss: minutes in the first two decimals, seconds with their
      // fraction in the rest.
      const double a = std::fabs(value);
      const double d = std::floor(a);
      // The 1e-9 keeps a whole minute whole: for 30.15 the product can come out as 14.99999…,
      // which would floor to 14. For 30.1530 this gives 15 minutes and 30 seconds, 30.2583
      // degrees.
      const double minutes = std::floor((a - d) * 100 + 1e-9);
      const double seconds = ((a - d) * 100 - minutes) * 100;
      // The sign is removed first and restored here, so -30.1530 gives -30.2583 rather than
      // flooring toward minus infinity.
      return std::copysign(d + minutes / 60 + seconds / 3600, value);
    }
  }
  // Reached only for a value outside the listed enumerators; it is returned unchanged.
  return value;
}

}  // namespace vialtrak::exchange
