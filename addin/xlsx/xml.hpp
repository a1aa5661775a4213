#pragma once
// A small pull scanner for the XML parts of a workbook that can be too big to
// hold as a document tree (worksheets, the shared strings). It hands out one
// tag or one run of text at a time, reading its input in chunks, and keeps
// each token's raw bytes so that a writer can copy what it does not change.
//
// It understands what these parts use: tags with attributes, text, CDATA,
// comments and processing instructions. Entities are the five predefined
// ones and character references; nothing else is ever expanded.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vialtrak::host::xlsx {

// Where the scanner's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `out`; 0 at the end. Throws Failure on error.
  virtual std::size_t Read(char* out, std::size_t size) = 0;
};

// Bytes already in memory.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* out, std::size_t size) override;

 private:
  std::string_view bytes_;
};

// The longest token (a tag, a run of text) and the longest text of one
// element that the scanner and the readers accept. A cell holds at most
// 32,767 characters; anything near this is a damaged or hostile part, which
// would otherwise be buffered whole.
constexpr std::size_t kMaxXmlText = std::size_t{16} << 20;
// Throws Failure when `size` bytes of one token or text exceed kMaxXmlText.
void CheckTextSize(std::size_t size, std::size_t offset);

struct XmlToken {
  enum class Kind { Start, End, Empty, Text, CData, Other };
  Kind kind = Kind::Other;
  // The token as it stands in the input: "<c r=\"A1\" s=\"2\">", "12.5", "</row>".
  std::string_view raw;
  // The qualified name of a tag ("x:row"); empty for other tokens.
  std::string_view name;
  // The name without a namespace prefix ("row").
  std::string_view LocalName() const;
  // The prefix with its colon ("x:"), or "".
  std::string_view Prefix() const;
  bool IsStart(std::string_view local) const { return kind == Kind::Start && LocalName() == local; }
  bool IsEmpty(std::string_view local) const { return kind == Kind::Empty && LocalName() == local; }
  bool Opens(std::string_view local) const { return IsStart(local) || IsEmpty(local); }
  bool IsEnd(std::string_view local) const { return kind == Kind::End && LocalName() == local; }
  // The text of a Text or CData token with entities decoded.
  std::string Text() const;
};

class XmlScanner {
 public:
  explicit XmlScanner(ByteSource& source) : source_(source) {}
  // The next token; false at the end of the input. The token's views stay
  // valid until the next call. Throws Failure on input that is not XML,
  // also when an end tag does not close the element open or the input ends
  // inside an element.
  bool Next(XmlToken& token);
  // Bytes handed out so far, for messages.
  std::size_t Offset() const { return consumed_ + pos_; }

 private:
  bool Scan(XmlToken& token);  // Next without the check of nesting
  bool Fill();  // reads more input; false at its end
  // Index of `what` at or after `from`, reading more input as needed.
  std::optional<std::size_t> FindFrom(std::size_t from, std::string_view what);
  std::optional<std::size_t> TagEnd(std::size_t from);

  // Checks that end tags close the elements open, so that readers and
  // writers of a damaged part never see different structures.
  void Nest(const XmlToken& token);

  ByteSource& source_;
  std::string buffer_;
  std::string openNames_;               // names of the open elements, end to end
  std::vector<uint32_t> openLengths_;   // the length of each
  std::size_t pos_ = 0;       // start of the next token in buffer_
  std::size_t consumed_ = 0;  // bytes dropped from the front of buffer_
  bool ended_ = false;
};

// The raw value of attribute `name` (a qualified name) in a start tag.
std::optional<std::string_view> Attribute(std::string_view rawTag, std::string_view name);
// A start tag without attribute `name`.
std::string WithoutAttribute(std::string_view rawTag, std::string_view name);
// A start tag with attribute `name` added after the element name (the tag
// must not have it yet).
std::string WithAttribute(std::string_view rawTag, std::string_view name, std::string_view escapedValue);

// Appends `raw` with entities and character references decoded.
void AppendDecoded(std::string_view raw, std::string& out);
// Text escaped for element content or attribute values.
void AppendEscaped(std::string_view text, std::string& out);

// Workbook strings escape characters that XML cannot hold as "_xHHHH_".
std::string DecodeEscapedChars(std::string_view text);
std::string EncodeEscapedChars(std::string_view text);

}  // namespace vialtrak::host::xlsx
