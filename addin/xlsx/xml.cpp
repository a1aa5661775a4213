/*
 * Tokenizes XML parts as a stream and provides the string helpers for attributes, entities and the
 * _xHHHH_ escapes of .xlsx text. XmlScanner pulls input from its source in chunks of kChunk bytes
 * into buffer_; Scan cuts the next token off at pos_, giving it views into buffer_ that stay valid
 * only until the next Scan, which may erase the used front or grow the buffer. Next wraps Scan and
 * keeps the stack of open element names in openNames_ and openLengths_, so a mismatched end tag,
 * or input ending inside an element, throws Failure. The free functions work on raw tag or text
 * views and return new strings.
 */
#include "xlsx/xml.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/failure.hpp"

namespace vialtrak::host::xlsx {
namespace {

// Bytes asked for in each Fill, and the least used front Scan will discard.
constexpr std::size_t kChunk = 256 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool EndsName(char c) { return IsBlank(c) || c == '/' || c == '>'; }

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Only for characters already checked as digits or hex; OR with 0x20 turns 'A' to 'F' into 'a' to
// 'f', so 'C' gives 12.
uint32_t HexValue(char c) {
  if (c <= '9') return static_cast<uint32_t>(c - '0');
  return static_cast<uint32_t>((c | 0x20) - 'a' + 10);
}

// 0xE9 gives the bytes C3 A9 and 0x20AC gives E2 82 AC.
void AppendUtf8(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The code point of one entity body ("amp", "#38", "#x26"), or nothing.
std::optional<uint32_t> EntityValue(std::string_view body) {
  if (body == "lt") return '<';
  if (body == "gt") return '>';
  if (body == "amp") return '&';
  if (body == "quot") return '"';
  if (body == "apos") return '\'';
  // A numeric reference needs '#' and at least one more character; only a lower-case 'x' marks
  // hex.
  if (body.size() < 2 || body[0] != '#') return std::nullopt;
  const bool hex = body[1] == 'x';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  // At most 8 digits keeps the value within 32 bits: eight hex digits fit exactly, and eight
  // decimal ones stay far below the limit.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t code = 0;
  for (char c : digits) {
    if (hex ? !IsHex(c) : !(c >= '0' && c <= '9')) return std::nullopt;
    code = code * (hex ? 16 : 10) + HexValue(c);
  }
  // NUL, surrogates and values beyond Unicode are not characters, so "#x26" gives '&' but "#0" and
  // "#xD800" give nothing.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return code;
}

// The "_xHHHH_" escape at `pos`, as a UTF-16 unit.
std::optional<uint32_t> EscapedUnit(std::string_view text, std::size_t pos) {
  // Needs all seven characters, with four hex digits in either case: "_x0041_" gives 0x41.
  if (pos + 7 > text.size() || text[pos] != '_' || text[pos + 1] != 'x' || text[pos + 6] != '_') return std::nullopt;
  uint32_t unit = 0;
  for (std::size_t i = pos + 2; i < pos + 6; ++i) {
    if (!IsHex(text[i])) return std::nullopt;
    unit = unit * 16 + HexValue(text[i]);
  }
  return unit;
}

// Length of the valid UTF-8 sequence at `pos` and its code point, or 0.
std::size_t Utf8Sequence(std::string_view text, std::size_t pos, uint32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length;
  // Lead bytes C0 and C1, which could only begin overlong forms, and F5 and above, which would
  // pass U+10FFFF, fall to the last branch and give 0.
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(pos + i) & 0x3F);
  }
  // The smallest code point each length may carry, so overlong forms such as E0 80 80, which
  // decodes to 0, are refused along with surrogates and values past U+10FFFF.
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

// Copies up to size bytes and drops them from the view; returns 0 once empty, which Fill takes as
// the end of input.
std::size_t StringSource::Read(char* out, std::size_t size) {
  const std::size_t n = std::min(size, bytes_.size());
  std::memcpy(out, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

std::string_view XmlToken::LocalName() const {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view XmlToken::Prefix() const {
  const auto colon = name.find(':');
  // The prefix keeps its colon: "x:c" gives "x:", and a name with no colon gives an empty view.
  return colon == std::string_view::npos ? std::string_view{} : name.substr(0, colon + 1);
}

std::string XmlToken::Text() const {
  // A CDATA section is returned as it stands between its 9-byte opening and 3-byte closing; other
  // tokens have their entities decoded.
  if (kind == Kind::CData) return std::string(raw.substr(9, raw.size() - 12));  // <![CDATA[ ... ]]>
  std::string text;
  AppendDecoded(raw, text);
  return text;
}

void CheckTextSize(std::size_t size, std::size_t offset) {
  // The limit is reported in MiB, kMaxXmlText shifted right by 20.
  if (size > kMaxXmlText) {
    throw Failure("XML 部件在位置 " + std::to_string(offset) + " 处有一段超过 " + std::to_string(kMaxXmlText >> 20) +
                  " MiB 的文字或标记, 文件可能已损坏或不是正常的工作簿");
  }
}

bool XmlScanner::Fill() {
  // The tail of buffer_ after pos_ is the token still being scanned, so checking it before each
  // read keeps one token from growing much past kMaxXmlText.
  if (ended_) return false;
  // Input is read on only while one token is unfinished: it stays bounded.
  CheckTextSize(buffer_.size() - std::min(pos_, buffer_.size()), Offset());
  const std::size_t old = buffer_.size();
  buffer_.resize(old + kChunk);
  const std::size_t n = source_.Read(buffer_.data() + old, kChunk);
  buffer_.resize(old + n);
  // Once the source returns 0, ended_ keeps later calls from reading it again.
  if (n == 0) ended_ = true;
  return n > 0;
}

std::optional<std::size_t> XmlScanner::FindFrom(std::size_t from, std::string_view what) {
  for (;;) {
    const auto found = buffer_.find(what, from);
    if (found != std::string::npos) return found;
    // The search restarts within the last what.size() - 1 bytes, so a match split across two reads
    // is still found without searching the whole buffer again: for "-->" in a 100-byte buffer the
    // next search starts at 98 or later.
    if (buffer_.size() >= what.size()) from = std::max(from, buffer_.size() - what.size() + 1);
    if (!Fill()) return std::nullopt;
  }
}

// Skips any '>' inside a single- or double-quoted attribute value; indices stay valid across Fill,
// which only appends.
std::optional<std::size_t> XmlScanner::TagEnd(std::size_t from) {
  char quote = 0;
  for (std::size_t i = from;; ++i) {
    while (i >= buffer_.size())
      if (!Fill()) return std::nullopt;
    const char c = buffer_[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
}

void XmlScanner::Nest(const XmlToken& token) {
  if (token.kind == XmlToken::Kind::Start) {
    // Open names are kept end to end in one string with their lengths beside it: after <a><bc>,
    // openNames_ is "abc" and openLengths_ is {1, 2}.
    openNames_ += token.name;
    openLengths_.push_back(static_cast<uint32_t>(token.name.size()));
  } else if (token.kind == XmlToken::Kind::End) {
    const std::size_t length = openLengths_.empty() ? 0 : openLengths_.back();
    // An end tag must match the last opened name exactly, prefix included.
    if (openLengths_.empty() || std::string_view(openNames_).substr(openNames_.size() - length) != token.name) {
      throw Failure("XML 格式错误: 结束标记 </" + std::string(token.name) + "> 没有对应的开始标记 (位置 " +
                    std::to_string(Offset()) + ")");
    }
    openNames_.resize(openNames_.size() - length);
    openLengths_.pop_back();
  }
}

bool XmlScanner::Next(XmlToken& token) {
  if (!Scan(token)) {
    // Input may end only when every opened element has been closed.
    if (!openLengths_.empty()) throw Failure("XML 内容不完整 (位置 " + std::to_string(Offset()) + ")");
    return false;
  }
  Nest(token);
  return true;
}

bool XmlScanner::Scan(XmlToken& token) {
  // Drop what earlier tokens used, so the buffer holds about one chunk.
  if (pos_ >= kChunk && pos_ * 2 >= buffer_.size()) {
    // The front is erased only when it is at least a chunk and at least half the buffer, so each
    // erase moves no more bytes than it drops.
    buffer_.erase(0, pos_);
    consumed_ += pos_;
    pos_ = 0;
  }
  if (pos_ >= buffer_.size() && !Fill()) return false;
  // The byte-order mark is looked for only at the very start of the input.
  if (Offset() == 0) {
    while (buffer_.size() < 2 && Fill()) {
    }
    const std::string_view mark = std::string_view(buffer_).substr(0, 2);
    if (mark == "\xFF\xFE" || mark == "\xFE\xFF") {
      throw Failure("不支持 UTF-16 编码的 XML 部件");  // read as bytes it would look empty
    }
  }
  const std::size_t start = pos_;
  // The name runs from nameFrom up to a blank, '/' or '>'; nameFrom 0 marks a token with no name,
  // which cannot clash with a real name since that starts at least one byte after '<'.
  auto finish = [&](XmlToken::Kind kind, std::size_t end, std::size_t nameFrom) {
    CheckTextSize(end - start, Offset());
    token.kind = kind;
    token.raw = std::string_view(buffer_).substr(start, end - start);
    token.name = {};
    if (nameFrom) {
      std::size_t nameEnd = nameFrom;
      while (nameEnd < end && !EndsName(buffer_[nameEnd])) ++nameEnd;
      token.name = std::string_view(buffer_).substr(nameFrom, nameEnd - nameFrom);
    }
    pos_ = end;
    return true;
  };
  // Typed to return bool only so it fits the conditional expressions below; it always throws.
  auto broken = [&]() -> bool {
    throw Failure("XML 内容不完整或格式错误 (位置 " + std::to_string(Offset()) + ")");
  };

  // Text runs up to the next '<', reading on as needed, or to the end of input if none comes.
  if (buffer_[start] != '<') {
    std::size_t end = start;
    for (;;) {
      const void* lt = std::memchr(buffer_.data() + end, '<', buffer_.size() - end);
      if (lt) {
        end = static_cast<std::size_t>(static_cast<const char*>(lt) - buffer_.data());
        break;
      }
      end = buffer_.size();
      if (!Fill()) break;
    }
    return finish(XmlToken::Kind::Text, end, 0);
  }
  // Nine bytes tell every kind apart, "<![CDATA[" being the longest opening; near the end of input
  // head is simply shorter.
  while (buffer_.size() - start < 9 && Fill()) {
  }
  const std::string_view head = std::string_view(buffer_).substr(start, 9);
  if (head.starts_with("<!--")) {
    const auto end = FindFrom(start + 4, "-->");
    return end ? finish(XmlToken::Kind::Other, *end + 3, 0) : broken();
  }
  if (head.starts_with("<![CDATA[")) {
    const auto end = FindFrom(start + 9, "]]>");
    return end ? finish(XmlToken::Kind::CData, *end + 3, 0) : broken();
  }
  if (head.starts_with("<?")) {
    const auto end = FindFrom(start + 2, "?>");
    return end ? finish(XmlToken::Kind::Other, *end + 2, 0) : broken();
  }
  if (head.starts_with("<!")) {
    const auto end = TagEnd(start + 2);
    return end ? finish(XmlToken::Kind::Other, *end + 1, 0) : broken();
  }
  const bool closing = head.starts_with("</");
  const auto end = TagEnd(start + 1);
  if (!end) return broken();
  if (closing) return finish(XmlToken::Kind::End, *end + 1, start + 2);
  // A '/' just before the '>' makes an empty element, which Nest does not push.
  const bool empty = buffer_[*end - 1] == '/';
  return finish(empty ? XmlToken::Kind::Empty : XmlToken::Kind::Start, *end + 1, start + 1);
}

std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
  std::size_t i = 1;
  while (i < tag.size() && !EndsName(tag[i])) ++i;
  for (;;) {
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    // The end of the tag, or a tag cut short before a complete name="value", gives no value.
    if (i >= tag.size() || tag[i] == '/' || tag[i] == '>') return std::nullopt;
    const std::size_t nameStart = i;
    while (i < tag.size() && tag[i] != '=' && !IsBlank(tag[i]) && tag[i] != '>') ++i;
    const std::string_view attribute = tag.substr(nameStart, i - nameStart);
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') return std::nullopt;
    ++i;
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
    const char quote = tag[i++];
    const std::size_t valueEnd = tag.find(quote, i);
    if (valueEnd == std::string_view::npos) return std::nullopt;
    // The value is returned raw, entities undecoded; if the name appears twice, the first wins.
    if (attribute == name) return tag.substr(i, valueEnd - i);
    i = valueEnd + 1;
  }
}

std::string WithoutAttribute(std::string_view tag, std::string_view name) {
  const auto value = Attribute(tag, name);
  if (!value) return std::string(tag);
  // From the blank before the name to the closing quote.
  const std::size_t valueStart = static_cast<std::size_t>(value->data() - tag.data());
  // For <c r="A1" t="s"> and "t", the cut runs from the blank before t through the closing quote,
  // leaving <c r="A1">.
  std::size_t from = tag.rfind(name, valueStart);
  while (from > 0 && IsBlank(tag[from - 1])) --from;
  std::string out(tag.substr(0, from));
  out += tag.substr(valueStart + value->size() + 1);
  return out;
}

std::string WithAttribute(std::string_view tag, std::string_view name, std::string_view escapedValue) {
  // The new attribute goes right after the element name, before any others: <c r="A1"/> with t and
  // s gives <c t="s" r="A1"/>. escapedValue is inserted as given.
  std::size_t nameEnd = 1;
  while (nameEnd < tag.size() && !EndsName(tag[nameEnd])) ++nameEnd;
  std::string out(tag.substr(0, nameEnd));
  out += ' ';
  out += name;
  out += "=\"";
  out += escapedValue;
  out += '"';
  out += tag.substr(nameEnd);
  return out;
}

void AppendDecoded(std::string_view raw, std::string& out) {
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t amp = raw.find('&', i);
    out.append(raw.substr(i, amp == std::string_view::npos ? raw.npos : amp - i));
    if (amp == std::string_view::npos) return;
    // An entity must close within 12 bytes of its '&'; a longer or unterminated one stays as text,
    // as in "AT&T".
    const std::size_t semicolon = raw.find(';', amp);
    const auto code = semicolon == std::string_view::npos || semicolon - amp > 12
                          ? std::nullopt
                          : EntityValue(raw.substr(amp + 1, semicolon - amp - 1));
    if (code) {
      AppendUtf8(*code, out);
      i = semicolon + 1;
    } else {
      out += '&';  // not an entity: keep the ampersand as it stands
      i = amp + 1;
    }
  }
}

void AppendEscaped(std::string_view text, std::string& out) {
  // Escapes &, <, > and the double quote, so the result fits text and double-quoted attribute
  // values.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

std::string DecodeEscapedChars(std::string_view text) {
  // Without "_x" there is nothing to decode, so the text is copied as it stands.
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto unit = EscapedUnit(text, i);
    if (!unit) {
      out += text[i++];
      continue;
    }
    uint32_t code = *unit;
    std::size_t length = 7;
    // A high surrogate counts only when a low-surrogate escape follows at once: "_xD83D__xDE00_"
    // becomes U+1F600. Otherwise, and for a lone low surrogate, the underscore is kept and
    // scanning goes on at the next character.
    if (code >= 0xD800 && code <= 0xDBFF) {
      const auto low = EscapedUnit(text, i + 7);
      if (!low || *low < 0xDC00 || *low > 0xDFFF) {
        out += text[i++];
        continue;
      }
      code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
      length = 14;
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      out += text[i++];
      continue;
    }
    AppendUtf8(code, out);
    i += length;
  }
  return out;
}

std::string EncodeEscapedChars(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Writes a unit as "_x", four upper-case hex digits and '_', so 0x0D becomes "_x000D_".
  auto escape = [&](uint32_t unit, std::string& out) {
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
    out += '_';
  };
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    uint32_t code = 0;
    const std::size_t length = Utf8Sequence(text, i, code);
    if (length == 0) {
      out += "\xEF\xBF\xBD";  // a byte that is not UTF-8 becomes U+FFFD
      ++i;
      continue;
    }
    if ((code < 0x20 && code != '\t' && code != '\n') || code == 0xFFFE || code == 0xFFFF) {
      escape(code, out);  // not allowed in XML, or CR, which XML would turn into LF
    } else if (code == '_' && EscapedUnit(text, i)) {
      // Text "_x0041_" is written as "_x005F_x0041_"; DecodeEscapedChars turns "_x005F_" back into
      // '_' and then finds no escape in "x0041_", so the text comes back unchanged.
      escape('_', out);  // a literal "_xHHHH_" must not read back as an escape
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace vialtrak::host::xlsx
