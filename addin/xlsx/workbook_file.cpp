/*
 * Opens an .xlsx package through a ZipReader, loads each worksheet into a MemoryWorkbook, and
 * writes the package back with only the changed sheets rewritten. Open and FromBytes build a State
 * and call Load, which finds the workbook part, its relationships, the shared strings and each
 * worksheet, recording in sheetParts the part behind each sheet in book order. Save and
 * SaveToBytes both go through WriteParts, which walks the entries of the reader that was opened,
 * so that reader stays in State for the life of the WorkbookFile. After Save the reader is
 * reopened on the new file, so the next save copies from what was just written.
 */
#include "xlsx/workbook_file.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "engine/failure.hpp"
#include "host/atomic_file.hpp"
#include "xlsx/package.hpp"
#include "xlsx/sheet_reader.hpp"
#include "xlsx/sheet_writer.hpp"

namespace vialtrak::host {
namespace {

bool SamePart(std::string_view a, std::string_view b) {
  // Part names compare without regard to ASCII case.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Passes progress on in steps of a hundredth, so that a large sheet does
// not call the host thousands of times.
class ProgressSteps {
 public:
  // A total of zero is raised to 1, so the division in operator() never divides by zero.
  ProgressSteps(WorkbookProgress progress, std::string task, uint64_t total)
      : progress_(std::move(progress)), task_(std::move(task)), total_(std::max<uint64_t>(total, 1)) {}
  void operator()(uint64_t done) {
    done = std::min(done, total_);
    // For total 1000: done 5 and done 9 both give step 0, and only the first of them reports; done
    // 10 gives step 1 and reports again. Clamping done first keeps the step at 100 or below.
    const uint64_t step = done * 100 / total_;
    if (step == lastStep_) return;
    lastStep_ = step;
    progress_(task_, static_cast<int64_t>(done), static_cast<int64_t>(total_));
  }

 private:
  WorkbookProgress progress_;
  std::string task_;
  uint64_t total_;
  // A value no step can take, so the first call always reports, even at step 0.
  uint64_t lastStep_ = UINT64_MAX;
};

// Runs `work`; its failure, or memory running out, is thrown again after
// `context` ("无法打开工作簿 NAME: ").
template <typename Work>
void InContext(const std::string& context, Work work) {
  // Exceptions of any other type pass through without the context.
  try {
    work();
  } catch (const Failure& failure) {
    throw Failure(context + failure.what());
  } catch (const std::bad_alloc&) {
    throw Failure(context + "内存不足");
  }
}

}  // namespace

struct WorkbookFile::State {
  std::string path;
  bool inMemory = false;  // read from bytes, not from the file `path`
  WorkbookLimits limits;
  std::unique_ptr<xlsx::ZipReader> package;
  MemoryWorkbook book;
  std::vector<std::string> sheetParts;  // the part of each sheet of `book`
  std::string workbookPart;             // "xl/workbook.xml"
  std::string calcChainPart;            // "" when the workbook has none

  // Throws Failure naming the part when the package has no entry of that name; otherwise inflates
  // the whole entry into a string.
  std::string ReadPart(std::string_view name) {
    const auto index = package->Find(name);
    if (!index) throw Failure("缺少部件 " + std::string(name));
    return package->ReadAll(*index);
  }

  // The part the package's relationships name as the workbook.
  std::string FindWorkbookPart() {
    // The first internal officeDocument relationship of the package wins, resolved against the
    // package root.
    if (package->Find("_rels/.rels")) {
      for (const auto& relationship : xlsx::ReadRelationships(ReadPart("_rels/.rels")))
        if (xlsx::TypeIs(relationship.type, "officeDocument") && !relationship.external)
          return xlsx::ResolveTarget("", relationship.target);
    }
    if (package->Find("xl/workbook.xml")) return "xl/workbook.xml";
    throw Failure("不是 .xlsx 工作簿 (找不到工作簿部件 xl/workbook.xml)");
  }

  // Reports the progress of inflating the entries that `holds` picks.
  template <typename Holds>
  void ReportProgress(const WorkbookProgress& progress, const std::string& task, Holds holds) {
    if (!progress) return;
    uint64_t total = 0;
    // Sums the sizes the zip directory declares for the chosen entries, so the total is known
    // before inflating starts.
    for (int64_t index = 0; index < package->EntryCount(); ++index)
      if (holds(package->EntryName(index))) total += package->DeclaredSize(index);
    // The callback keeps its own copy of the steps and the reader's inflate count at this moment,
    // so it counts only bytes inflated from here on; Load and Write clear it with OnInflate({})
    // when they finish.
    ProgressSteps steps(progress, task, total);
    package->OnInflate([steps, start = package->Inflated()](uint64_t inflated) mutable { steps(inflated - start); });
  }

  // Reads the workbook from `opened`, its package just opened.
  void Load(std::unique_ptr<xlsx::ZipReader> opened, const WorkbookProgress& progress) {
    package = std::move(opened);
    workbookPart = FindWorkbookPart();
    // Checked again because the relationship may name a part the package does not hold.
    if (!package->Find(workbookPart)) throw Failure("不是 .xlsx 工作簿 (找不到工作簿部件 " + workbookPart + ")");
    const auto info = xlsx::ReadWorkbookInfo(ReadPart(workbookPart));
    const std::string relationshipsPart = xlsx::RelationshipsPartOf(workbookPart);
    const auto relationships = package->Find(relationshipsPart)
                                   ? xlsx::ReadRelationships(ReadPart(relationshipsPart))
                                   : std::vector<xlsx::Relationship>{};
    // Only an internal calcChain relationship is remembered, the last one if there are several;
    // WriteParts drops that part.
    calcChainPart.clear();
    for (const auto& relationship : relationships)
      if (!relationship.external && xlsx::TypeIs(relationship.type, "calcChain"))
        calcChainPart = xlsx::ResolveTarget(workbookPart, relationship.target);
    // Progress covers only the worksheets and shared strings, the parts read as streams below.
    ReportProgress(progress, "读取工作簿", [&](const std::string& name) {
      return std::any_of(relationships.begin(), relationships.end(), [&](const xlsx::Relationship& r) {
        return !r.external && (xlsx::TypeIs(r.type, "worksheet") || xlsx::TypeIs(r.type, "sharedStrings")) &&
               SamePart(xlsx::ResolveTarget(workbookPart, r.target), name);
      });
    });
    // Shared strings are read before any sheet because ReadWorksheet takes them to fill string
    // cells; without a sharedStrings part the table stays empty.
    xlsx::SharedStrings strings;
    for (const auto& relationship : relationships) {
      if (relationship.external) continue;
      const std::string part = xlsx::ResolveTarget(workbookPart, relationship.target);
      if (xlsx::TypeIs(relationship.type, "sharedStrings")) {
        if (const auto index = package->Find(part)) strings = xlsx::ReadSharedStrings(*package->Stream(*index));
      }
    }
    std::vector<std::vector<xlsx::PendingReference>> pending;
    for (const auto& sheet : info.sheets) {
      const auto relationship = std::find_if(relationships.begin(), relationships.end(),
                                             [&](const auto& r) { return r.id == sheet.relationshipId; });
      // Sheets are taken in workbook order; a sheet whose relationship id is unknown fails the
      // whole load.
      if (relationship == relationships.end()) throw Failure("工作表\"" + sheet.name + "\"的部件不存在");
      // Chart sheets and the like hold no cells: commands never see them.
      if (!xlsx::TypeIs(relationship->type, "worksheet")) continue;
      const std::string part = xlsx::ResolveTarget(workbookPart, relationship->target);
      const auto index = package->Find(part);
      if (!index) throw Failure("工作表\"" + sheet.name + "\"的部件 " + part + " 不存在");
      // book, sheetParts and pending grow together, so index i in each refers to the same sheet;
      // ChangedSheetIn relies on this.
      MemoryWorksheet& worksheet = book.Add(sheet.name);
      sheetParts.push_back(part);
      pending.emplace_back();
      xlsx::ReadWorksheet(*package->Stream(*index), strings, info.date1904, worksheet, pending.back());
    }
    // References are resolved only once every sheet is in book, each sheet with its own pending
    // list.
    xlsx::ResolveReferences(book, pending);
    // Loading set the cells, so the book is marked clean to let Changed report only later edits.
    book.MarkClean();
    package->OnInflate({});
  }

  // The changed sheet stored in `part`, if any.
  const MemoryWorksheet* ChangedSheetIn(std::string_view part) const {
    // An unchanged sheet counts as absent, so WriteParts copies its entry as it was.
    for (std::size_t i = 0; i < sheetParts.size(); ++i)
      if (SamePart(sheetParts[i], part) && book.Sheets()[i]->Changed()) return book.Sheets()[i].get();
    return nullptr;
  }

  void Write(const WorkbookProgress& progress) {
    // Only changed sheets are inflated while writing, so they alone make up the total.
    ReportProgress(progress, "保存工作簿", [&](const std::string& name) { return ChangedSheetIn(name) != nullptr; });
    // Everything goes to the AtomicFile's stream and becomes the file at path only at Commit; a
    // throw before that leaves the old file.
    AtomicFile file(path);
    xlsx::ZipWriter writer(file.Stream());
    WriteParts(writer);
    file.Commit();
    package->OnInflate({});
  }

  // The parts of the package, the changed sheets rewritten, into `writer`.
  void WriteParts(xlsx::ZipWriter& writer) {
    const std::string relationshipsPart = xlsx::RelationshipsPartOf(workbookPart);
    const int64_t count = package->EntryCount();
    for (int64_t index = 0; index < count; ++index) {
      const std::string name = package->EntryName(index);
      // When the workbook had a calculation chain, that part, its relationship and its
      // content-type override are all left out, so nothing in the package points at a missing
      // part.
      const bool dropsCalcChain = !calcChainPart.empty();
      if (dropsCalcChain && SamePart(name, calcChainPart)) continue;
      // A changed sheet is streamed: the rewriter reads the old sheet XML from the package and
      // writes the book's cells into it.
      if (const MemoryWorksheet* sheet = ChangedSheetIn(name)) {
        writer.AddStream(name, [this, index, sheet] {
          return std::make_unique<xlsx::SheetRewriter>(package->Stream(index), *sheet);
        });
      } else if (SamePart(name, workbookPart)) {
        // The workbook part is always rewritten to ask for full recalculation on load, since
        // written cells may change formula results.
        writer.AddBytes(name, xlsx::WithFullCalculationOnLoad(package->ReadAll(index)));
      } else if (dropsCalcChain && SamePart(name, relationshipsPart)) {
        writer.AddBytes(name, xlsx::WithoutRelationshipsOfType(package->ReadAll(index), "calcChain"));
      } else if (dropsCalcChain && SamePart(name, "[Content_Types].xml")) {
        writer.AddBytes(name, xlsx::WithoutOverride(package->ReadAll(index), calcChainPart));
      } else {
        writer.Copy(*package, index);
      }
    }
    writer.Close();
  }
};

WorkbookFile::WorkbookFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
WorkbookFile::WorkbookFile(WorkbookFile&&) noexcept = default;
WorkbookFile& WorkbookFile::operator=(WorkbookFile&&) noexcept = default;
WorkbookFile::~WorkbookFile() = default;

WorkbookFile WorkbookFile::Open(const std::string& path, WorkbookLimits limits, WorkbookProgress progress) {
  auto state = std::make_unique<State>();
  state->path = path;
  state->limits = limits;
  // Any Failure or running out of memory while loading is rethrown with the path in front.
  InContext("无法打开工作簿 " + path + ": ",
            [&] { state->Load(std::make_unique<xlsx::ZipReader>(path, limits), progress); });
  return WorkbookFile(std::move(state));
}

const std::string& WorkbookFile::Path() const { return state_->path; }
MemoryWorkbook& WorkbookFile::Book() { return state_->book; }
const MemoryWorkbook& WorkbookFile::Book() const { return state_->book; }
bool WorkbookFile::Changed() const { return state_->book.Changed(); }

void WorkbookFile::Save(WorkbookProgress progress) {
  // With nothing changed the file is not touched at all.
  if (!Changed()) return;
  // A workbook from FromBytes has no file; its path is only the name given for messages.
  if (state_->inMemory) throw Failure("工作簿 " + state_->path + " 不在文件中, 无法保存");
  InContext("无法保存工作簿 " + state_->path + ": ", [&] { state_->Write(progress); });
  // Marked clean right after the commit, so a failed reopen below still leaves Changed false for
  // what was saved.
  state_->book.MarkClean();
  // Later saves start from the file as it now is.
  try {
    // The old reader still refers to the file as it was before the rename.
    state_->package = std::make_unique<xlsx::ZipReader>(state_->path, state_->limits);
  } catch (const Failure& failure) {
    throw Failure("工作簿 " + state_->path + " 已保存, 但无法重新打开: " + failure.what());
  }
  // The file just written holds no calculation chain, so later saves have none to drop.
  state_->calcChainPart.clear();
}

WorkbookFile WorkbookFile::FromBytes(std::string bytes, const std::string& name, WorkbookLimits limits) {
  auto state = std::make_unique<State>();
  state->path = name;
  state->inMemory = true;
  state->limits = limits;
  // No progress is reported for a workbook in memory.
  InContext("无法打开工作簿 " + name + ": ", [&] {
    // The reader keeps the bytes: the workbook is held once.
    state->Load(std::make_unique<xlsx::ZipReader>(xlsx::ZipReader::InMemory{std::move(bytes), name}, limits), {});
  });
  return WorkbookFile(std::move(state));
}

std::string WorkbookFile::SaveToBytes() {
  std::string bytes;
  // Writes the same parts Save writes, into a string; the book stays changed and the reader is not
  // replaced, so repeated calls start from the same package.
  InContext("无法保存工作簿 " + state_->path + ": ", [&] {
    xlsx::ZipWriter writer(bytes);
    state_->WriteParts(writer);
  });
  return bytes;
}

void WorkbookFile::WriteNew(const std::string& path, std::string_view bytes, bool force) {
  std::error_code error;
  // The error_code form of exists gives false instead of throwing when the check fails, so the
  // write is then attempted.
  if (!force && std::filesystem::exists(path, error)) throw Failure("文件 " + path + " 已存在");
  AtomicFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace vialtrak::host
