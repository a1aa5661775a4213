// Parts deflated on several threads: checked by inflating them with zlib as
// any reader of the archive would, and the archive written with them by
// reading it back through libzip.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "engine/failure.hpp"
#include "xlsx/parallel_deflate.hpp"
#include "xlsx/zip.hpp"

namespace vialtrak::host::xlsx {
namespace {

// Sheet-like XML: repetitive enough that matches reach back across chunk
// boundaries, varied enough that every chunk holds literals.
std::string SheetLikeText(std::size_t size) {
  // The fixed seed makes the text, and so the compressed bytes, the same on every run.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> value(-500, 500);
  std::string text;
  for (int row = 1; text.size() < size; ++row) {
    text += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>" +
            std::to_string(value(random)) + "</v></c></row>";
  }
  // Cuts the text to exactly `size`, even partway through a tag, so each listed size is hit
  // exactly.
  text.resize(size);
  return text;
}

// A source that hands out its bytes in small, uneven pieces, as the sheet
// writer does.
class PieceSource : public ByteSource {
 public:
  // Only a reference to `bytes` is kept, so the string must outlive the source; the default
  // `failAt` of npos makes it never fail.
  explicit PieceSource(const std::string& bytes, std::size_t failAt = std::string::npos)
      : bytes_(bytes), failAt_(failAt) {}
  std::size_t Read(char* out, std::size_t size) override {
    // Throws on the first Read at or past `failAt`.
    if (position_ >= failAt_) throw Failure("源数据损坏");
    // Each piece is at most 777 plus position modulo 1000 bytes, so between 777 and 1776: 777 at
    // position 0, 1554 at position 777.
    const std::size_t n = std::min({size, bytes_.size() - position_, std::size_t{777} + position_ % 1000});
    std::copy_n(bytes_.data() + position_, n, out);
    position_ += n;
    return n;
  }

 private:
  const std::string& bytes_;
  std::size_t failAt_;
  std::size_t position_ = 0;
};

std::string Inflated(const DeflatedPart& part) {
  std::string compressed;
  for (const std::string& run : part.runs) compressed += run;
  EXPECT_EQ(compressed.size(), part.compressedSize);
  z_stream stream{};
  // Negative window bits select a raw deflate stream with no zlib header or trailer, which is how
  // zip stores deflated data.
  EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
  // One byte more than the expected size, so any extra output would show up as a length mismatch
  // and not be cut off.
  std::string out(part.size + 1, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  EXPECT_EQ(result, Z_STREAM_END) << "the runs must join into one complete deflate stream";
  // Unread input here means trailing bytes after the final block.
  EXPECT_EQ(stream.avail_in, 0u) << "nothing may follow the final block";
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

TEST(ParallelDeflate, GivesOneStreamOfTheSameBytesWhateverTheChunksAndThreads) {
  // Sizes around the chunk boundaries: empty, short, exactly one and two
  // chunks, a byte more, several chunks with a short last one.
  const std::size_t sizes[] = {0, 1, 1000, kDeflateChunk - 1, kDeflateChunk, kDeflateChunk + 1, 2 * kDeflateChunk,
                               3 * kDeflateChunk + 12345};
  for (std::size_t size : sizes) {
    const std::string text = SheetLikeText(size);
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    std::string firstCompressed;
    // The loop starts with one thread, so that run's bytes become the reference the later runs
    // must match.
    for (unsigned threads : {1u, 2u, 5u}) {
      SCOPED_TRACE("size " + std::to_string(size) + ", threads " + std::to_string(threads));
      PieceSource source(text);
      const DeflatedPart part = DeflateInParallel(source, threads);
      EXPECT_EQ(part.size, size);
      EXPECT_EQ(part.crc, crc);
      EXPECT_EQ(Inflated(part), text);
      std::string compressed;
      for (const std::string& run : part.runs) compressed += run;
      if (threads == 1) firstCompressed = compressed;
      EXPECT_EQ(compressed, firstCompressed) << "the bytes must not depend on the threads";
    }
  }
}

TEST(ParallelDeflate, CompressesAboutAsWellAsZlibInOneStream) {
  const std::string text = SheetLikeText(4 * kDeflateChunk);
  const uLong bound = compressBound(static_cast<uLong>(text.size()));
  std::string single(bound, '\0');
  uLongf singleSize = bound;
  // Level 1 is zlib's fastest setting; the comparison is against one stream at that level.
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(single.data()), &singleSize,
                      reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 1),
            Z_OK);
  PieceSource source(text);
  const DeflatedPart part = DeflateInParallel(source, 2);
  // Splitting into chunks may cost at most 1% over the single stream.
  EXPECT_LT(static_cast<double>(part.compressedSize), 1.01 * static_cast<double>(singleSize));
}

TEST(ParallelDeflate, AFailingSourceStopsTheWorkAndIsReported) {
  const std::string text = SheetLikeText(5 * kDeflateChunk);
  // Fails at the very start, in the middle of the first chunk, and inside the fourth chunk.
  for (std::size_t failAt : {std::size_t{0}, kDeflateChunk / 2, 3 * kDeflateChunk + 5}) {
    PieceSource source(text, failAt);
    EXPECT_THROW(DeflateInParallel(source, 2), Failure) << "failing at " << failAt;
  }
}

TEST(ZipWriterStream, WritesTheMadePartOnceAndAsItWasMade) {
  const std::string text = SheetLikeText(2 * kDeflateChunk + 99);
  std::string archive;
  int opened = 0;
  {
    ZipWriter writer(archive);
    writer.AddStream("xl/worksheets/sheet1.xml", [&] {
      // Counts how often the writer calls the factory; it must be exactly once.
      ++opened;
      return std::make_unique<PieceSource>(text);
    });
    writer.AddBytes("small.xml", "<a/>");
    writer.Close();
  }
  EXPECT_EQ(opened, 1) << "the part is made once";
  ZipReader reader(ZipReader::InMemory{archive, "in memory"}, InflateLimits{});
  const auto sheet = reader.Find("xl/worksheets/sheet1.xml");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(reader.DeclaredSize(*sheet), text.size());
  EXPECT_EQ(reader.ReadAll(*sheet), text);  // libzip checks the CRC as it reads
  EXPECT_EQ(reader.ReadAll(*reader.Find("small.xml")), "<a/>");
}

// The source fails at offset kDeflateChunk, at the start of the second chunk; the test expects its
// Failure to come out of Close with its message unchanged.
TEST(ZipWriterStream, AFailureWhileMakingThePartComesOutOfClose) {
  const std::string text = SheetLikeText(3 * kDeflateChunk);
  std::string archive;
  ZipWriter writer(archive);
  writer.AddStream("xl/worksheets/sheet1.xml", [&] { return std::make_unique<PieceSource>(text, kDeflateChunk); });
  try {
    writer.Close();
    FAIL() << "Close must fail";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "源数据损坏");
  }
}

}  // namespace
}  // namespace vialtrak::host::xlsx
