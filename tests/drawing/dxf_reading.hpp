#pragma once
// What the drawing tests need around a written DXF file: a scratch folder of
// their own, and the file's bytes and lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vialtrak::testing {

// A fresh folder under the temporary directory, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("vialtrak-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a DXF file. Every line must end with CR LF and hold no other
// CR or LF; a fault is reported as a test failure.
inline std::vector<std::string> DxfLines(const std::string& path) {
  const std::string bytes = FileBytes(path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "last line without CR LF";
    if (end == std::string::npos) break;
    std::string line = bytes.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare CR or LF in line " << lines.size() + 1;
    lines.push_back(std::move(line));
    start = end + 2;
  }
  return lines;
}

// The fixed start of every drawing: header, the one text style and the
// opening of the entity section (68 lines), and its end (4 lines).
inline const std::vector<std::string>& DxfHeaderLines() {
  static const std::vector<std::string> lines = {
      " 0 ",  "SECTION",    " 2 ",  "HEADER",                     //
      " 9 ",  "$LIMMIN",    " 10 ", "-10 ",     " 20 ", "-9 ",    //
      " 9 ",  "$LIMMAX",    " 10 ", " 410 ",    " 20 ", " 288 ",  //
      " 9 ",  "$TEXTSIZE",  " 40 ", " 10 ",                       //
      " 9 ",  "$TEXTSTYLE", " 7 ",  "STANDARD",                   //
      " 9 ",  "$PLINEWID",  " 40 ", " 1 ",                        //
      " 0 ",  "ENDSEC",                                           //
      " 0 ",  "SECTION",    " 2 ",  "TABLES",                     //
      " 0 ",  "TABLE",      " 2 ",  "STYLE",    " 70 ", " 1 ",    //
      " 0 ",  "STYLE",      " 2 ",  "STANDARD", " 70 ", " 0 ",    //
      " 40 ", " 10 ",       " 41 ", " 1 ",      " 50 ", " 0 ",
      " 71 ", " 0 ",        " 42 ", " 10 ",     " 3 ",  "\xB7\xC2\xCB\xCE_GB2312",  // 仿宋_GB2312 in GBK
      " 4 ",  "",                                                                   // no big-font file
      " 0 ",  "ENDTAB",     " 0 ",  "ENDSEC",                                       //
      " 0 ",  "SECTION",    " 2 ",  "ENTITIES"};
  return lines;
}

inline const std::vector<std::string>& DxfEndLines() {
  static const std::vector<std::string> lines = {" 0 ", "ENDSEC", " 0 ", "EOF"};
  return lines;
}

// The entity lines of a whole drawing, between its header and its end; the
// header and the end are checked on the way.
inline std::vector<std::string> DxfEntityLines(const std::string& path) {
  const auto lines = DxfLines(path);
  const auto& header = DxfHeaderLines();
  const auto& end = DxfEndLines();
  EXPECT_GE(lines.size(), header.size() + end.size()) << path;
  if (lines.size() < header.size() + end.size()) return {};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + header.size()), header);
  EXPECT_EQ(std::vector<std::string>(lines.end() - end.size(), lines.end()), end);
  return {lines.begin() + header.size(), lines.end() - end.size()};
}

}  // namespace vialtrak::testing
