#pragma once
// The fresh copy of the workbook template that Calc opens, "RoadData" (Calc
// shows the name as the document's title).
//
// The file lies in a folder of its own, made for this copy alone inside the
// temporary folder (owner-only, unique name): a fixed name straight in a
// shared /tmp could be a link planted by someone else, which writing would
// follow. Calc opens the copy as a template, reading it once and writing
// nothing beside it, so the copy and its folder go once Calc has it.
#include <filesystem>
#include <string_view>

namespace vialtrak::launcher {

inline constexpr std::string_view kRoadDataFileName = "RoadData";

// $TMPDIR when it is set and not empty, else /tmp.
std::filesystem::path DefaultTemporaryFolder();

class RoadDataFile {
 public:
  // Writes the bytes; throws Failure when the folder or the file cannot be made.
  RoadDataFile(const std::filesystem::path& temp_folder, std::string_view bytes);
  // Removes what is left of the copy.
  ~RoadDataFile();
  RoadDataFile(const RoadDataFile&) = delete;
  RoadDataFile& operator=(const RoadDataFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Removes the file, and its folder when nothing else is in it (nothing of
  // the user's is ever removed with it). Never fails: a copy left behind
  // harms nothing.
  void Remove() noexcept;
  // Leaves the copy where it is when this object goes: for a copy that Calc
  // may still be reading.
  void Keep() noexcept { keep_ = true; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
  bool keep_ = false;
};

}  // namespace vialtrak::launcher
