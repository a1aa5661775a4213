#pragma once
// Writes LandXML 1.2: the alignment (CoordGeom with Line, Curve and Spiral,
// the chain break as a StaEquation, the profile as PVI and ParaCurve) and the
// shared frame of every file (root, Units in metres and decimal degrees).
#include <string>

#include <pugixml.hpp>

#include "engine/alignment.hpp"

namespace vialtrak::exchange {

// A number as the shortest text without exponent that reads back as the
// same double.
std::string ExactNumber(double value);

// The root LandXML element with its namespace and Units; the caller adds the rest.
pugi::xml_node StartLandXml(pugi::xml_document& document);
// Writes the document as UTF-8, atomically; throws Failure when it cannot.
void SaveLandXml(const pugi::xml_document& document, const std::string& path);

// The loaded alignment under the route name. Throws Failure for what LandXML
// cannot carry (a negative vertical-curve radius).
void WriteAlignment(const Alignment& alignment, const std::string& name, const std::string& path);

}  // namespace vialtrak::exchange
