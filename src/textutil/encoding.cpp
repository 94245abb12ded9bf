#include "textutil/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

namespace qm {
namespace {

// Length of the well-formed UTF-8 sequence at `text`, or 1 for a stray or broken one, so that a
// broken sequence never swallows the characters after it.
std::size_t utf8SequenceLength(const char* text, std::size_t left) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length > left) return 1;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
  return length;
}

// What a refused unit becomes: appends its stand-in to `out` and returns how many input bytes
// the unit takes.
using Refusal = std::size_t (*)(const char* text, std::size_t left, std::string& out);

std::size_t refusedGbkByte(const char* text, std::size_t, std::string& out) {
  // A lone 0x80 is the euro sign in the platform's GBK, as files written before hold it; GB18030
  // writes it as A2E3.
  out += static_cast<unsigned char>(text[0]) == 0x80 ? "€" : "?";
  return 1;
}
std::size_t refusedUtf8Sequence(const char* text, std::size_t left, std::string& out) {
  out += '?';
  return utf8SequenceLength(text, left);
}
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
thread_local std::size_t replacementsMade = 0;  // by refusedAsReplacement on this thread
std::size_t refusedAsReplacement(const char*, std::size_t, std::string& out) {
  out += kReplacementCharacter;
  ++replacementsMade;
  return 1;
}
std::size_t refusedUtf8ToUtf16(const char* text, std::size_t left, std::string& out) {
  out.append("?\0", 2);
  return utf8SequenceLength(text, left);
}
std::size_t refusedUtf16Unit(const char*, std::size_t left, std::string& out) {
  out += '?';
  return std::min<std::size_t>(2, left);
}

// One conversion descriptor per direction and thread: opening one costs far more than a short
// conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input; each unit iconv refuses (invalid, not representable, or cut off at
  // the end) becomes what `refused` makes of it and the conversion goes on after it.
  std::string run(std::string_view input, Refusal refused) {
    std::string out;
    if (!ok()) return out;
    // Room for GBK read as UTF-8 (two bytes become three); rarer growth appends.
    out.reserve(input.size() + input.size() / 2 + 16);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      std::size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
      out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) continue;
      std::size_t skip = refused(in, inLeft, out);
      in += skip;
      inLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool isAsciiBlock(const unsigned char* eight) {
  std::uint64_t block = 0;
  std::memcpy(&block, eight, sizeof block);
  return (block & 0x8080808080808080ULL) == 0;
}

// The length of the well-formed UTF-8 sequence of two or more bytes at `text`, with its code
// point, or 0 when it is not one.
std::size_t wellFormedUtf8Sequence(const unsigned char* text, std::size_t left, std::uint32_t& point) {
  const unsigned char lead = text[0];
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || length > left) return 0;
  point = lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    if (!isContinuation(text[k])) return 0;
    point = (point << 6) | (text[k] & 0x3F);
  }
  const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
  if (overlong || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return 0;
  return length;
}

// Well-formed UTF-8 straight to UTF-16LE appended to `out`, far faster than iconv on long texts.
// False, with `out` as it was, at the first sequence that is not well-formed, so that the caller
// takes the careful road.
bool appendWellFormedUtf8AsUtf16le(std::string& out, std::string_view utf8) {
  const std::size_t start = out.size();
  out.resize(start + utf8.size() * 2);
  char* write = out.data() + start;
  const auto refuse = [&out, start] {
    out.resize(start);
    return false;
  };
  const auto put = [&write](std::uint32_t unit) {
    *write++ = static_cast<char>(unit & 0xFF);
    *write++ = static_cast<char>(unit >> 8);
  };
  const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = text[i];
    if (lead < 0x80) {
      // Markup and Latin text are mostly ASCII: eight such bytes go at a time.
      if (i + 8 <= size && isAsciiBlock(text + i)) {
        for (std::size_t k = 0; k < 8; ++k) put(text[i + k]);
        i += 8;
      } else {
        put(lead);
        ++i;
      }
      continue;
    }
    std::uint32_t point = 0;
    const std::size_t length = wellFormedUtf8Sequence(text + i, size - i, point);
    if (length == 0) return refuse();
    if (point < 0x10000) {
      put(point);
    } else {
      point -= 0x10000;
      put(0xD800 | (point >> 10));
      put(0xDC00 | (point & 0x3FF));
    }
    i += length;
  }
  out.resize(static_cast<std::size_t>(write - out.data()));
  return true;
}

std::uint32_t utf16leUnit(const unsigned char* in, std::size_t i) {
  return static_cast<std::uint32_t>(in[2 * i] | (in[2 * i + 1] << 8));
}

// The UTF-8 length of well-formed UTF-16LE (an even length, every surrogate in a pair), or
// nothing at the first unit that is not.
std::optional<std::size_t> utf8LengthOfWellFormedUtf16le(std::string_view utf16le) {
  if (utf16le.size() % 2 != 0) return std::nullopt;
  const auto* in = reinterpret_cast<const unsigned char*>(utf16le.data());
  const std::size_t units = utf16le.size() / 2;
  std::size_t length = 0;
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t unit = utf16leUnit(in, i);
    if (unit < 0x80) {
      length += 1;
    } else if (unit < 0x800) {
      length += 2;
    } else if (unit < 0xD800 || unit > 0xDFFF) {
      length += 3;
    } else {
      const std::uint32_t low = i + 1 < units ? utf16leUnit(in, i + 1) : 0;
      if (unit >= 0xDC00 || low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      length += 4;
      ++i;
    }
  }
  return length;
}

// Well-formed UTF-16LE straight to UTF-8 appended to `out`, far faster than iconv on long texts;
// the text is measured first so that a file of many megabytes is written once, at its size.
// False, with `out` as it was, when the text is not well-formed, so that the caller takes the
// careful road.
bool appendWellFormedUtf16leAsUtf8(std::string& out, std::string_view utf16le) {
  const std::optional<std::size_t> length = utf8LengthOfWellFormedUtf16le(utf16le);
  if (!length) return false;
  const auto* in = reinterpret_cast<const unsigned char*>(utf16le.data());
  const std::size_t units = utf16le.size() / 2;
  const std::size_t start = out.size();
  out.resize(start + *length);
  char* write = out.data() + start;
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t point = utf16leUnit(in, i);
    if (point < 0x80) {
      *write++ = static_cast<char>(point);
      continue;
    }
    if (point < 0x800) {
      *write++ = static_cast<char>(0xC0 | (point >> 6));
    } else if (point < 0xD800 || point > 0xDFFF) {
      *write++ = static_cast<char>(0xE0 | (point >> 12));
      *write++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    } else {
      point = 0x10000 + ((point - 0xD800) << 10) + (utf16leUnit(in, ++i) - 0xDC00);
      *write++ = static_cast<char>(0xF0 | (point >> 18));
      *write++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      *write++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    }
    *write++ = static_cast<char>(0x80 | (point & 0x3F));
  }
  return true;
}

// How many bytes a malformed sequence at the start of `text` takes: its lead byte and the
// continuation bytes that follow it, so one broken character gives one replacement.
std::size_t malformedUtf8Length(std::string_view text) {
  std::size_t length = 1;
  while (length < text.size() && length < 4 && isContinuation(static_cast<unsigned char>(text[length]))) ++length;
  return length;
}

}  // namespace

std::size_t wellFormedUtf8Prefix(std::string_view utf8) {
  const auto* text = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  std::size_t i = 0;
  while (i < size) {
    if (i + 8 <= size && isAsciiBlock(text + i)) {
      i += 8;
    } else if (text[i] < 0x80) {
      ++i;
    } else {
      std::uint32_t point = 0;
      const std::size_t length = wellFormedUtf8Sequence(text + i, size - i, point);
      if (length == 0) return i;
      i += length;
    }
  }
  return size;
}

bool isAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

bool isWellFormedGbk(std::string_view bytes) {
  const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  const auto between = [](unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; };
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = text[i];
    if (lead <= 0x80) {
      ++i;
    } else if (lead == 0xFF || i + 1 >= size) {
      return false;
    } else if (between(text[i + 1], 0x40, 0x7E) || between(text[i + 1], 0x80, 0xFE)) {
      i += 2;
    } else if (between(text[i + 1], 0x30, 0x39) && i + 3 < size && between(text[i + 2], 0x81, 0xFE) &&
               between(text[i + 3], 0x30, 0x39)) {
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

// GB18030 is GBK for every character GBK has and gives every other character (and every code
// of GBK's user-defined areas) a code of its own, so any name survives the trip through a file.
std::string gbkToUtf8(std::string_view gbk) {
  if (isAscii(gbk)) return std::string(gbk);
  thread_local Converter converter("UTF-8", "GB18030");
  return converter.run(gbk, refusedGbkByte);
}

std::string gb18030ToUtf8(std::string_view bytes, bool* clean) {
  if (clean) *clean = true;
  if (isAscii(bytes)) return std::string(bytes);
  thread_local Converter converter("UTF-8", "GB18030");
  replacementsMade = 0;
  std::string text = converter.run(bytes, refusedAsReplacement);
  if (clean) *clean = replacementsMade == 0;
  return text;
}

std::string withMalformedUtf8Replaced(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t good = wellFormedUtf8Prefix(text);
    out.append(text.substr(0, good));
    text.remove_prefix(good);
    if (text.empty()) break;
    out += kReplacementCharacter;
    text.remove_prefix(std::max<std::size_t>(1, malformedUtf8Length(text)));
  }
  return out;
}

namespace {

// GBK bytes read into `out`; a code the GB18030 reading has no character for (a lone 0x80, which
// the GBK test lets pass as the code page's euro sign) became U+FFFD and is told so.
void appendGbkRead(std::string& out, std::string_view gbk, MixedTextReading& reading) {
  bool clean = true;
  out += gb18030ToUtf8(gbk, &clean);
  reading.gbkRead = true;
  reading.replaced = reading.replaced || !clean;
}

// One stretch of bytes above ASCII that is neither all UTF-8 nor all GBK: character by character,
// a UTF-8 sequence where one starts, else a GBK double-byte character, else a replacement.
void readMixedRun(std::string& out, std::string_view run, MixedTextReading& reading) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(run.data());
  for (std::size_t i = 0; i < run.size();) {
    std::uint32_t point = 0;
    if (const std::size_t length = wellFormedUtf8Sequence(bytes + i, run.size() - i, point)) {
      out.append(run.substr(i, length));
      i += length;
    } else if (bytes[i] >= 0x81 && bytes[i] <= 0xFE && i + 1 < run.size() && bytes[i + 1] >= 0x80 && bytes[i + 1] <= 0xFE) {
      appendGbkRead(out, run.substr(i, 2), reading);
      i += 2;
    } else {
      out += kReplacementCharacter;
      reading.replaced = true;
      ++i;
    }
  }
}

MixedTextReading readStrayGbk(std::string_view text, std::string& out) {
  MixedTextReading reading;
  const auto above = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
  while (!text.empty()) {
    std::size_t ascii = 0;
    while (ascii < text.size() && !above(text[ascii])) ++ascii;
    out.append(text.substr(0, ascii));
    text.remove_prefix(ascii);
    std::size_t length = 0;
    while (length < text.size() && above(text[length])) ++length;
    const std::string_view run = text.substr(0, length);
    text.remove_prefix(length);
    if (run.empty() || isWellFormedUtf8(run)) {
      out.append(run);
    } else if (isWellFormedGbk(run)) {
      appendGbkRead(out, run, reading);
    } else {
      readMixedRun(out, run, reading);
    }
  }
  return reading;
}

}  // namespace

std::string utf8WithStrayGbkRead(std::string_view text, MixedTextReading* reading) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  const MixedTextReading read = readStrayGbk(text, out);
  if (reading) *reading = read;
  return out;
}

std::string utf8ToGbk(std::string_view utf8) {
  if (isAscii(utf8)) return std::string(utf8);
  thread_local Converter converter("GB18030", "UTF-8");
  return converter.run(utf8, refusedUtf8Sequence);
}

std::string utf8ToUtf16le(std::string_view utf8) {
  std::string out;
  appendUtf8AsUtf16le(out, utf8);
  return out;
}

void appendUtf8AsUtf16le(std::string& out, std::string_view utf8) {
  if (appendWellFormedUtf8AsUtf16le(out, utf8)) return;
  thread_local Converter converter("UTF-16LE", "UTF-8");
  out += converter.run(utf8, refusedUtf8ToUtf16);
}

std::string utf16leToUtf8(std::string_view utf16le) {
  std::string out;
  if (appendWellFormedUtf16leAsUtf8(out, utf16le)) return out;
  thread_local Converter converter("UTF-8", "UTF-16LE");
  return converter.run(utf16le, refusedUtf16Unit);
}

std::size_t gbkLength(std::string_view utf8) { return utf8ToGbk(utf8).size(); }

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace qm
