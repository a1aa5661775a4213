#pragma once
// A LandXML file read into memory: the XML tree in whatever encoding the
// file declares, and the helpers that read it by local names, so that the
// namespaces of LandXML 1.1, 1.2 and national profiles of it read alike.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "engine/failure.hpp"

namespace vialtrak::exchange {

// A file that cannot be read as LandXML at all: missing, not XML, another
// root, an encoding nobody knows. Nothing has been changed.
class UnreadableDesign : public Failure {
 public:
  using Failure::Failure;
};

// The local part of an element or attribute name: "lx:Curve" -> "Curve".
std::string_view LocalName(const pugi::xml_node& node);
// The first child element with that local name, or an empty node.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view localName);
// Every child element with that local name, in document order.
std::vector<pugi::xml_node> Children(const pugi::xml_node& node, std::string_view localName);
// The attribute of that local name, or an empty attribute.
pugi::xml_attribute Attribute(const pugi::xml_node& node, std::string_view localName);

// How many metres one unit of length of the file is, and how its angles
// and directions are written.
enum class AngleUnit { Degrees, Radians, Grads, DegreesMinutesSeconds };

struct DesignUnits {
  double metresPerUnit = 1;
  // Unknown when the file names a unit nobody knows: only a direction that
  // has to be read from an attribute then refuses the file.
  std::optional<AngleUnit> directions = AngleUnit::Degrees;
  std::string directionUnit;  // as the file writes it
};

class LandXmlDocument {
 public:
  // Throws UnreadableDesign when the file cannot be read or is not LandXML.
  explicit LandXmlDocument(const std::string& path);
  // The same from the file's bytes; `name` names it in messages.
  struct Bytes {
    std::string_view bytes;
    std::string name;
  };
  explicit LandXmlDocument(const Bytes& file);

  pugi::xml_node Root() const { return document_.document_element(); }
  const DesignUnits& Units() const { return units_; }
  // The coordinates or station text of a CgPoint by its name; empty when
  // there is none. Elements may refer to points by pntRef.
  std::string PointText(std::string_view name) const;

 private:
  void Parse(std::string_view bytes, const std::string& name);

  pugi::xml_document document_;
  DesignUnits units_;
};

// Degrees of an angle as the file writes it.
double AngleInDegrees(double value, AngleUnit unit);

}  // namespace vialtrak::exchange
