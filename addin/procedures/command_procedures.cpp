// The add-in's own procedures behind the rows of the command table, and the
// click entry that dispatches to them.
#include <optional>
#include <utility>

#include "commands/commands.hpp"
#include "database/project_commands.hpp"
#include "exchange/exchange_commands.hpp"
#include "shell/dispatcher.hpp"
#include "shell/menu_bar.hpp"
#include "shell/utility_commands.hpp"

namespace vialtrak {
namespace {

int32_t LoadFromSheet(Addin& addin, std::string* why) {
  return commands::LoadAlignment(addin.host, addin.alignment, why);
}

Outcome RunAutoCalcZh(Addin& addin) {
  return commands::AutoCalcZh(addin.host, addin.alignment, addin.routeLists, addin.Dxf());
}
Outcome RunAutoDrawPlan(Addin& addin) { return commands::AutoDrawPlan(addin.host, addin.routeLists, addin.Dxf()); }
Outcome RunComputeBatchPoints(Addin& addin) {
  return commands::ComputeBatchPoints(addin.host, addin.alignment, addin.batchPoints);
}
Outcome RunWriteBatchPoints(Addin& addin) { return commands::WriteBatchPoints(addin.host, addin.batchPoints); }
Outcome RunStructureSetout(Addin& addin) { return commands::StructureSetout(addin.host, addin.alignment); }
Outcome RunOpenDateBase(Addin& addin) { return database::OpenDateBase(addin.host, addin.alignment); }
Outcome RunCloseDateBase(Addin& addin) { return database::CloseDateBase(addin.host, addin.alignment); }
Outcome RunBatchInverse(Addin& addin) { return commands::BatchInverse(addin.host, addin.alignment); }
// The point the single-point command returns is on its sheet already; its
// failures leave it as exceptions.
Outcome RunCalcOnePoint(Addin& addin) {
  static_cast<void>(commands::CalcOnePoint(addin.host, addin.alignment));
  return Outcome::Completed();
}
// The tunnel commands remember their bore layout for the section drawing.
Outcome RunTunnel(Addin& addin, commands::TunnelBore bore) {
  addin.lastTunnelBore[addin.host.WorkbookIdentity()] = bore;
  return commands::TunnelSection(addin.host, addin.alignment, bore);
}
Outcome RunTunnelLeft(Addin& addin) { return RunTunnel(addin, commands::TunnelBore::Left); }
Outcome RunTunnelArch(Addin& addin) { return RunTunnel(addin, commands::TunnelBore::TwinArch); }
Outcome RunTunnelRight(Addin& addin) { return RunTunnel(addin, commands::TunnelBore::Right); }
Outcome RunSlopeStake(Addin& addin) { return commands::SlopeStake(addin.host, addin.alignment); }
// The bore layouts of the section drawing's list, as the tunnel buttons name them.
struct BoreChoice {
  const char* caption;
  commands::TunnelBore bore;
};
constexpr BoreChoice kBoreChoices[] = {
    {"左线", commands::TunnelBore::Left}, {"连拱", commands::TunnelBore::TwinArch}, {"右线", commands::TunnelBore::Right}};

// The section drawing: the bore layout asked (the last tunnel command's on
// this workbook offered first), then the drawing.
Outcome RunTunnelDrawing(Addin& addin) {
  std::vector<std::string> captions;
  int32_t preselected = 0;
  const auto last = addin.lastTunnelBore.find(addin.host.WorkbookIdentity());
  for (const BoreChoice& choice : kBoreChoices) {
    if (last != addin.lastTunnelBore.end() && last->second == choice.bore)
      preselected = static_cast<int32_t>(captions.size());
    captions.emplace_back(choice.caption);
  }
  const int32_t chosen = addin.host.SelectFromList("隧道断面图", "隧道类型:", captions, preselected);
  if (chosen < 0 || chosen >= static_cast<int32_t>(captions.size())) return Outcome::Cancelled();
  return commands::TunnelDrawing(addin.host, addin.alignment, kBoreChoices[static_cast<std::size_t>(chosen)].bore, addin.Dxf());
}
// The utility commands have no refusal of their own.
template <void (*Utility)(host::Host&)>
Outcome RunUtility(Addin& addin) {
  Utility(addin.host);
  return Outcome::Completed();
}
Outcome RunGuideLine(Addin& addin) { return commands::GuideLine(addin.host); }
Outcome RunPATB(Addin& addin) { return commands::PATB(addin.host); }
Outcome RunDrawConnectPoint(Addin& addin) { return commands::DrawConnectPoint(addin.host, addin.Dxf()); }
Outcome RunPiToElements(Addin& addin) { return commands::PiToElements(addin.host); }

// The row of a tag that must be in the table; a misspelt tag stops the build.
consteval std::size_t Row(std::string_view tag) {
  const std::size_t row = CommandRowOf(tag);
  if (row == kCommandTable.size()) throw "tag not in the command table";
  return row;
}

CommandProcedures MakeAddinProcedures() {
  CommandProcedures procedures;
  procedures.load = LoadFromSheet;
  auto& steps = procedures.steps;
  steps[Row("AutoCalcZh")] = {RunAutoCalcZh};
  steps[Row("AutoDrawPlan")] = {RunAutoDrawPlan};
  steps[Row("CalcPoints")] = {RunComputeBatchPoints, RunWriteBatchPoints};
  steps[Row("Clacobject")] = {RunStructureSetout};
  steps[Row("OpenDateBase")] = {RunOpenDateBase};
  steps[Row("CloseDateBase")] = {RunCloseDateBase};
  steps[Row("FClalpoints")] = {RunBatchInverse};
  steps[Row("CalcOnePoint")] = {RunCalcOnePoint};
  steps[Row("ClearSheet")] = {RunUtility<utility::ClearSheet>};
  steps[Row("AboutMe")] = {RunUtility<utility::AboutMe>};
  steps[Row("StartNotepad")] = {RunUtility<utility::StartNotepad>};
  steps[Row("StartCALC")] = {RunUtility<utility::StartCALC>};
  steps[Row("GuideLine")] = {RunGuideLine};
  steps[Row("PATB")] = {RunPATB};
  steps[Row("DrawConnectPoint")] = {RunDrawConnectPoint};
  steps[Row("TunnelLeft")] = {RunTunnelLeft};
  steps[Row("TunnelArch")] = {RunTunnelArch};
  steps[Row("TunnelRight")] = {RunTunnelRight};
  steps[Row("SlopeStake")] = {RunSlopeStake};
  steps[Row("PiToElements")] = {RunPiToElements};
  steps[Row("TunnelDrawing")] = {RunTunnelDrawing};
  return procedures;
}

}  // namespace

const CommandProcedures& AddinProcedures() {
  static const CommandProcedures procedures = MakeAddinProcedures();
  return procedures;
}

namespace {

// The menu's commands choose their files and report in message boxes; they
// load what they need themselves and hold no status bar.
std::optional<Outcome> RunMenuCommand(Addin& addin, const std::string& tag) {
  if (tag == "ImportLandXml") return exchange::ImportLandXmlByDialog(addin.host);
  if (tag == "ExportLandXml") return exchange::ExportLandXmlByDialog(addin.host);
  if (tag == "ExportSetoutPoints") return exchange::ExportSetoutPointsByDialog(addin.host);
  return std::nullopt;
}

}  // namespace

Outcome Button_Click(Addin& addin, const std::string& tag) {
  if (IsMenuTag(tag)) {
    if (std::optional<Outcome> outcome = RunMenuCommand(addin, tag)) return *std::move(outcome);
  }
  return Dispatch(addin, tag, AddinProcedures());
}

}  // namespace vialtrak
