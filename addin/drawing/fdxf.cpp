#include "drawing/fdxf.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "engine/failure.hpp"
#include "engine/number_format.hpp"
#include "host/gbk.hpp"

namespace vialtrak::drawing {
namespace {

// Lines are collected and handed to the file in pieces of about this size:
// a route drawing has tens of thousands of entities.
constexpr std::size_t kFlushSize = std::size_t{1} << 20;

constexpr std::string_view kLineEnd = "\r\n";

// An integer line: a blank (or the minus sign), the digits, a blank.
void IntegerLine(std::string& out, int32_t value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  if (value >= 0) out += ' ';
  out.append(digits, end);
  out += ' ';
  out += kLineEnd;
}

// A real line: like an integer line around the general number format without
// the 0 before the point (".5", "-.5").
void RealLine(std::string& out, double value) {
  if (!std::isfinite(value)) throw Failure("图形数据中有无效的数值(溢出或无意义的计算结果),无法写入图形文件");
  const std::string text = FormatGeneral(value, /*leadingZero=*/false);
  if (text.front() != '-') out += ' ';
  out += text;
  out += ' ';
  out += kLineEnd;
}

// A text line: the characters as they are, nothing added.
void TextLine(std::string& out, std::string_view text) {
  out += text;
  out += kLineEnd;
}

void IntegerPair(std::string& out, int32_t code, int32_t value) {
  IntegerLine(out, code);
  IntegerLine(out, value);
}

void RealPair(std::string& out, int32_t code, double value) {
  IntegerLine(out, code);
  RealLine(out, value);
}

void TextPair(std::string& out, int32_t code, std::string_view text) {
  IntegerLine(out, code);
  TextLine(out, text);
}

// Every entity lies on layer "0", except LINE; no layer table defines them.
constexpr std::string_view kLayer0 = "0";
constexpr std::string_view kLineLayer = "a";

// Entity name, layer and colour (an AutoCAD Colour Index, passed through).
void EntityHead(std::string& out, std::string_view name, std::string_view layer, int32_t colour) {
  TextPair(out, 0, name);
  TextPair(out, 8, layer);
  IntegerPair(out, 62, colour);
}

// A point as the three groups code, code + 10, code + 20 (10/20/30, 11/21/31).
void PointPairs(std::string& out, int32_t code, double x, double y, double z) {
  RealPair(out, code, x);
  RealPair(out, code + 10, y);
  RealPair(out, code + 20, z);
}

// The text of a TEXT entity in GBK, on one line: a line break inside it
// would end the value early and break the group structure of the file, so
// CR and LF become blanks.
std::string EntityText(std::string_view utf8) {
  std::string line(utf8);
  bool ascii = true;
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  }
  return ascii ? line : host::Utf8ToGbk(line);  // GBK keeps ASCII as it is
}

// The drawing limits, the default text height, style and polyline width, and
// the one text style STANDARD with its font; then the entity section opens.
void HeaderSection(std::string& out, bool codePage) {
  TextPair(out, 0, "SECTION");
  TextPair(out, 2, "HEADER");
  if (codePage) {
    TextPair(out, 9, "$DWGCODEPAGE");
    TextPair(out, 3, "ANSI_936");  // GBK
  }
  TextPair(out, 9, "$LIMMIN");
  IntegerPair(out, 10, -10);
  IntegerPair(out, 20, -9);
  TextPair(out, 9, "$LIMMAX");
  IntegerPair(out, 10, 410);
  IntegerPair(out, 20, 288);
  TextPair(out, 9, "$TEXTSIZE");
  IntegerPair(out, 40, 10);
  TextPair(out, 9, "$TEXTSTYLE");
  TextPair(out, 7, "STANDARD");
  TextPair(out, 9, "$PLINEWID");
  IntegerPair(out, 40, 1);
  TextPair(out, 0, "ENDSEC");
}

void TablesSection(std::string& out) {
  TextPair(out, 0, "SECTION");
  TextPair(out, 2, "TABLES");
  TextPair(out, 0, "TABLE");
  TextPair(out, 2, "STYLE");
  IntegerPair(out, 70, 1);
  TextPair(out, 0, "STYLE");
  TextPair(out, 2, "STANDARD");
  IntegerPair(out, 70, 0);
  IntegerPair(out, 40, 10);
  IntegerPair(out, 41, 1);
  IntegerPair(out, 50, 0);
  IntegerPair(out, 71, 0);
  IntegerPair(out, 42, 10);
  TextPair(out, 3, host::Utf8ToGbk("仿宋_GB2312"));
  TextPair(out, 4, "");  // no big-font file
  TextPair(out, 0, "ENDTAB");
  TextPair(out, 0, "ENDSEC");
}

void EntitiesSectionStart(std::string& out) {
  TextPair(out, 0, "SECTION");
  TextPair(out, 2, "ENTITIES");
}

// Removes an unfinished drawing. Only a regular file is removed: a path such
// as a device that a user chose as target must never be deleted.
void RemoveUnfinished(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) std::filesystem::remove(path, error);
}

}  // namespace

Fdxf::~Fdxf() { Abandon(); }

int32_t Fdxf::Begin_Dxf(const std::string& FileName) { return Begin(FileName, false); }

int32_t Fdxf::BeginWithCodePage(const std::string& FileName) { return Begin(FileName, true); }

int32_t Fdxf::Begin(const std::string& FileName, bool codePage) {
  // A drawing is still being written through this writer (a command that
  // runs nested inside another): its file must not lose its handle.
  if (file_ != nullptr) return 1;
  try {
    std::FILE* file = std::fopen(FileName.c_str(), "wb");
    if (file == nullptr) return 1;
    file_ = file;
    path_ = FileName;
    pending_.clear();
    pending_.reserve(kFlushSize + 4096);
    HeaderSection(pending_, codePage);
    TablesSection(pending_);
    EntitiesSectionStart(pending_);
    Flush();
    return 0;
  } catch (...) {
    Abandon();
    return 1;
  }
}

std::string& Fdxf::Out() {
  if (file_ == nullptr) throw Failure("没有打开的图形文件,无法绘图");
  if (pending_.size() >= kFlushSize) Flush();
  return pending_;
}

void Fdxf::Flush() {
  if (pending_.empty()) return;
  if (std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size()) {
    const std::string path = path_;
    Abandon();
    throw Failure("写入图形文件 " + path + " 失败");
  }
  pending_.clear();
}

void Fdxf::Pline_Start(int32_t LineWeidth, int32_t LineColor) {
  std::string& out = Out();
  EntityHead(out, "POLYLINE", kLayer0, LineColor);
  IntegerPair(out, 66, 1);  // vertices follow
  IntegerPair(out, 40, LineWeidth);
  IntegerPair(out, 41, LineWeidth);
}

void Fdxf::Pline_Continue(double X, double Y) {
  std::string& out = Out();
  TextPair(out, 0, "VERTEX");
  TextPair(out, 8, kLayer0);
  RealPair(out, 10, X);
  RealPair(out, 20, Y);
}

void Fdxf::Pline_End() {
  std::string& out = Out();
  TextPair(out, 0, "SEQEND");
  TextPair(out, 8, kLayer0);
}

void Fdxf::DrawPoint(double X, double Y, double Z, int32_t LineColor) {
  std::string& out = Out();
  EntityHead(out, "Point", kLayer0, LineColor);
  PointPairs(out, 10, X, Y, Z);
}

void Fdxf::Drawline(double X1, double Y1, double Z1, double X2, double Y2, double Z2, int32_t LineColor) {
  std::string& out = Out();
  EntityHead(out, "LINE", kLineLayer, LineColor);
  PointPairs(out, 10, X1, Y1, Z1);
  PointPairs(out, 11, X2, Y2, Z2);
}

void Fdxf::DrawText(double X, double Y, double Z, double Height, double W, const std::string& Text,
                    int32_t LineColor) {
  std::string& out = Out();
  EntityHead(out, "TEXT", kLayer0, LineColor);
  PointPairs(out, 10, X, Y, Z);
  RealPair(out, 40, Height);
  TextPair(out, 1, EntityText(Text));
  RealPair(out, 50, W);  // rotation
}

void Fdxf::DrawCircle(double CenterX, double CenterY, double CenterZ, double R, int32_t LineColor) {
  std::string& out = Out();
  EntityHead(out, "circle", kLayer0, LineColor);
  PointPairs(out, 10, CenterX, CenterY, CenterZ);
  RealPair(out, 40, R);
}

void Fdxf::DrawArc(double CenterX, double CenterY, double CenterZ, double aR, double asW, double aeW,
                   int32_t LineColor) {
  std::string& out = Out();
  EntityHead(out, "arc", kLayer0, LineColor);
  PointPairs(out, 10, CenterX, CenterY, CenterZ);
  RealPair(out, 40, aR);
  RealPair(out, 50, asW);
  RealPair(out, 51, aeW);
}

void Fdxf::Circle(double centreX, double centreY, double radius, int32_t colour) {
  std::string& out = Out();
  EntityHead(out, "CIRCLE", kLayer0, colour);
  PointPairs(out, 10, centreX, centreY, 0);
  RealPair(out, 40, radius);
}

void Fdxf::Arc(double centreX, double centreY, double radius, double startDegrees, double endDegrees, int32_t colour) {
  std::string& out = Out();
  EntityHead(out, "ARC", kLayer0, colour);
  PointPairs(out, 10, centreX, centreY, 0);
  RealPair(out, 40, radius);
  RealPair(out, 50, startDegrees);
  RealPair(out, 51, endDegrees);
}

void Fdxf::DrawSolid(const double (&X)[4], const double (&Y)[4], int32_t LineColor) {
  std::string& out = Out();
  EntityHead(out, "SOLID", kLayer0, LineColor);
  // A SOLID fills 1-2-4-3: its third corner is the outline's fourth.
  constexpr int kCorner[4] = {0, 1, 3, 2};
  for (int i = 0; i < 4; ++i) PointPairs(out, 10 + i, X[kCorner[i]], Y[kCorner[i]], 0);
}

int32_t Fdxf::End_Dxf() {
  if (file_ == nullptr) return 0;
  TextPair(pending_, 0, "ENDSEC");
  TextPair(pending_, 0, "EOF");
  Flush();
  // A drawing whose last bytes did not reach the disk is not complete: it
  // is removed and the failure reported, never taken for a finished file.
  const bool flushed = std::fflush(file_) == 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  const std::string path = std::move(path_);
  path_.clear();
  if (!flushed || !closed) {
    RemoveUnfinished(path);
    throw Failure("写入图形文件 " + path + " 失败");
  }
  return 0;
}

void Fdxf::Abandon() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  RemoveUnfinished(path_);
  path_.clear();
  pending_.clear();
}

}  // namespace vialtrak::drawing
