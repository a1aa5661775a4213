#pragma once
// The small XML parts that tie a workbook package together: relationships,
// content types and the workbook part with its list of sheets. They are read
// and edited as document trees (pugixml); only what must change is touched.
#include <string>
#include <string_view>
#include <vector>

namespace vialtrak::host::xlsx {

struct Relationship {
  std::string id;
  std::string type;    // a URI; compare its last segment with TypeIs
  std::string target;  // as written: relative to the source part's folder, or absolute
  bool external = false;
};

// Throws Failure when the part is not XML.
std::vector<Relationship> ReadRelationships(std::string_view xml);
// Whether a relationship type URI ends in "/<name>" ("worksheet", "calcChain").
bool TypeIs(std::string_view type, std::string_view name);
// The part holding the relationships of `part`: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels", "" (the package) gives "_rels/.rels".
std::string RelationshipsPartOf(std::string_view part);
// The part name a relationship of `source` points to, without a leading "/".
std::string ResolveTarget(std::string_view source, std::string_view target);

struct SheetEntry {
  std::string name;
  std::string relationshipId;
};
struct WorkbookInfo {
  std::vector<SheetEntry> sheets;  // in the workbook's order
  bool date1904 = false;
};
WorkbookInfo ReadWorkbookInfo(std::string_view workbookXml);

// The workbook part asking for a full recalculation when it is next opened.
std::string WithFullCalculationOnLoad(std::string_view workbookXml);
// Relationships without those of type `name`.
std::string WithoutRelationshipsOfType(std::string_view relationshipsXml, std::string_view name);
// Content types without the override of `part` (a part name without "/").
std::string WithoutOverride(std::string_view contentTypesXml, std::string_view part);

}  // namespace vialtrak::host::xlsx
