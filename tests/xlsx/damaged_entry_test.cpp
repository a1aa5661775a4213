// Deflated entries whose data is damaged, cut short or does not match its
// CRC are refused naming the part, never passed on as a sheet.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/failure.hpp"
#include "xlsx/zip.hpp"

namespace vialtrak::host::xlsx {
namespace {

const std::string kName = "xl/worksheets/sheet1.xml";

// Rows are appended until the text reaches at least 600,000 bytes, each row holding a different
// number.
std::string SheetText() {
  std::string text;
  for (int row = 1; text.size() < 600'000; ++row)
    text += "<row r=\"" + std::to_string(row) + "\"><c><v>" + std::to_string(row * 0.125) + "</v></c></row>";
  return text;
}

// Writes the text as the archive's only entry.
std::string ArchiveOf(const std::string& text) {
  std::string archive;
  ZipWriter writer(archive);
  writer.AddBytes(kName, text);
  writer.Close();
  return archive;
}

// Copies four bytes exactly as they lie in memory, the same order in which Put32 writes them back.
uint32_t Get32(const std::string& bytes, std::size_t at) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
void Put32(std::string& bytes, std::size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// Offsets of the one entry's local header and central directory record.
struct Headers {
  std::size_t local;
  std::size_t central;
};
Headers HeadersOf(const std::string& archive) {
  return {archive.find("PK\x03\x04"), archive.find(std::string("PK\x01\x02", 4))};
}

// The same 32-bit field in both headers: CRC (local 14, central 16),
// compressed size (18, 20).
void Patch(std::string& archive, std::size_t local, std::size_t central, const std::function<uint32_t(uint32_t)>& f) {
  const Headers h = HeadersOf(archive);
  Put32(archive, h.local + local, f(Get32(archive, h.local + local)));
  Put32(archive, h.central + central, f(Get32(archive, h.central + central)));
}

std::string ReadEntry(std::string archive) {
  // Default InflateLimits; the archive is read from memory under the name "damaged.xlsx".
  ZipReader reader(ZipReader::InMemory{std::move(archive), "damaged.xlsx"}, InflateLimits{});
  return reader.ReadAll(*reader.Find(kName));
}

TEST(DeflatedEntry, ReadsBackWhatWasWritten) { EXPECT_EQ(ReadEntry(ArchiveOf(SheetText())), SheetText()); }

TEST(DeflatedEntry, DamageIsRefusedNamingThePart) {
  const std::string good = ArchiveOf(SheetText());
  const Headers h = HeadersOf(good);
  // The data follows the 30-byte local header, the name (24 bytes here) and the extra field; the
  // word read at offset 26 holds the name length in its low half and the extra length in its high
  // half.
  const std::size_t data = h.local + 30 + kName.size() + (Get32(good, h.local + 26) >> 16);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"wrong CRC", [](std::string& a) { Patch(a, 14, 16, [](uint32_t crc) { return crc ^ 1; }); }},
      {"data cut short", [](std::string& a) { Patch(a, 18, 20, [](uint32_t size) { return size / 2; }); }},
      {"bytes changed", [data](std::string& a) {
         // Inverts 64 bytes taken 1000 bytes into the compressed data, so the headers stay intact
         // and only the stream is wrong.
         for (std::size_t i = 0; i < 64; ++i) a[data + 1000 + i] = static_cast<char>(~a[data + 1000 + i]);
       }},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy of the good archive.
    std::string archive = good;
    c.damage(archive);
    try {
      ReadEntry(archive);
      ADD_FAILURE() << c.what << ": read without complaint";
    } catch (const Failure& failure) {
      const std::string message = failure.what();
      // The message must name the entry and include the archive's damage phrase.
      EXPECT_NE(message.find(kName), std::string::npos) << c.what << ": " << message;
      EXPECT_NE(message.find("zip 数据不完整或已损坏"), std::string::npos) << c.what << ": " << message;
    }
  }
}

}  // namespace
}  // namespace vialtrak::host::xlsx
