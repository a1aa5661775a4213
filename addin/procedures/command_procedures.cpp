// The add-in's own procedures behind the rows of the command table, and the
// click entry that dispatches to them.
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

void RunAutoCalcZh(Addin& addin) { commands::AutoCalcZh(addin.host, addin.alignment, addin.routeLists, addin.Dxf()); }
void RunAutoDrawPlan(Addin& addin) { commands::AutoDrawPlan(addin.host, addin.routeLists, addin.Dxf()); }
void RunComputeBatchPoints(Addin& addin) {
  commands::ComputeBatchPoints(addin.host, addin.alignment, addin.batchPoints);
}
void RunWriteBatchPoints(Addin& addin) { commands::WriteBatchPoints(addin.host, addin.batchPoints); }
void RunStructureSetout(Addin& addin) { commands::StructureSetout(addin.host, addin.alignment); }
void RunOpenDateBase(Addin& addin) { database::OpenDateBase(addin.host, addin.alignment); }
void RunCloseDateBase(Addin& addin) { database::CloseDateBase(addin.host, addin.alignment); }
void RunBatchInverse(Addin& addin) { commands::BatchInverse(addin.host, addin.alignment); }
// The point the single-point command returns is on its sheet already.
void RunCalcOnePoint(Addin& addin) { static_cast<void>(commands::CalcOnePoint(addin.host, addin.alignment)); }
void RunTunnelLeft(Addin& addin) { commands::TunnelSection(addin.host, addin.alignment, commands::TunnelBore::Left); }
void RunTunnelArch(Addin& addin) {
  commands::TunnelSection(addin.host, addin.alignment, commands::TunnelBore::TwinArch);
}
void RunTunnelRight(Addin& addin) {
  commands::TunnelSection(addin.host, addin.alignment, commands::TunnelBore::Right);
}
void RunClearSheet(Addin& addin) { utility::ClearSheet(addin.host); }
void RunAboutMe(Addin& addin) { utility::AboutMe(addin.host); }
void RunStartNotepad(Addin& addin) { utility::StartNotepad(addin.host); }
void RunStartCALC(Addin& addin) { utility::StartCALC(addin.host); }
void RunGuideLine(Addin& addin) { commands::GuideLine(addin.host); }
void RunPATB(Addin& addin) { commands::PATB(addin.host); }
void RunDrawConnectPoint(Addin& addin) { commands::DrawConnectPoint(addin.host, addin.Dxf()); }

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
  steps[Row("ClearSheet")] = {RunClearSheet};
  steps[Row("AboutMe")] = {RunAboutMe};
  steps[Row("StartNotepad")] = {RunStartNotepad};
  steps[Row("StartCALC")] = {RunStartCALC};
  steps[Row("GuideLine")] = {RunGuideLine};
  steps[Row("PATB")] = {RunPATB};
  steps[Row("DrawConnectPoint")] = {RunDrawConnectPoint};
  steps[Row("TunnelLeft")] = {RunTunnelLeft};
  steps[Row("TunnelArch")] = {RunTunnelArch};
  steps[Row("TunnelRight")] = {RunTunnelRight};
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
bool RunMenuCommand(Addin& addin, const std::string& tag) {
  if (tag == "ImportLandXml")
    exchange::ImportLandXmlByDialog(addin.host);
  else if (tag == "ExportLandXml")
    exchange::ExportLandXmlByDialog(addin.host);
  else if (tag == "ExportSetoutPoints")
    exchange::ExportSetoutPointsByDialog(addin.host);
  else
    return false;
  return true;
}

}  // namespace

void Button_Click(Addin& addin, const std::string& tag) {
  if (IsMenuTag(tag)) {
    addin.lastLoadFailure.clear();
    if (RunMenuCommand(addin, tag)) return;
  }
  Dispatch(addin, tag, AddinProcedures());
}

}  // namespace vialtrak
