#pragma once

// The parts of the quoted form that its portable and its SSE2 paths share:
// what each byte is written as, UTF-8 decoding, and the writing of one
// character. Not for use outside the quoting.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/printable.hpp"

namespace platform::quoting {

inline constexpr char hexDigits[] = "0123456789abcdef";

constexpr bool isContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// What a byte is written as when it is read alone: a character below 0x80,
// or a byte that does not begin a well-formed sequence. Copied 8 bytes at a
// time, so the forms are padded.
struct ByteForm {
  char bytes[8];
  std::uint8_t size;
};

inline constexpr std::array<ByteForm, 256> byteForms = [] {
  constexpr std::string_view shortEscapes = "\aa\bb\ff\nn\rr\tt\vv";  // code, then letter
  std::array<ByteForm, 256> forms{};
  for (char32_t code = 0; code < 256; ++code) {
    ByteForm& form = forms[code];
    const auto put = [&form](char32_t c) { form.bytes[form.size++] = static_cast<char>(c); };
    const auto hex = [&put](char kind, char32_t value, int digits) {
      put('\\'), put(kind);
      for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        put(hexDigits[(value >> shift) & 0xf]);
    };
    const std::size_t at = shortEscapes.find(static_cast<char>(code));
    if (code >= 0x80) {
      hex('x', code, 2);
    } else if (code == '"' || code == '\\') {
      put('\\'), put(code);
    } else if (isPrintable(code)) {
      put(code);
    } else if (at != std::string_view::npos && at % 2 == 0) {
      put('\\'), put(static_cast<unsigned char>(shortEscapes[at + 1]));
    } else {
      code < 0x20 ? hex('x', code, 2) : hex('u', code, 4);
    }
  }
  return forms;
}();

// The most bytes written for one byte read: U+007F becomes \u007f.
inline constexpr std::size_t maxGrowth = 6;
static_assert(std::ranges::all_of(byteForms,
                                  [](const ByteForm& f) { return f.size <= maxGrowth; }));

// Whether every character that a two-byte sequence with this lead byte can
// encode is printable; such a sequence is copied without decoding it.
constexpr bool isPrintableLead(unsigned lead) {
  if (lead < 0xc2 || lead > 0xdf) return false;
  const char32_t first = (lead & 0x1f) << 6;
  for (char32_t code = first; code < first + 64; ++code) {
    if (!isPrintable(code)) return false;
  }
  return true;
}

enum class ByteKind : std::uint8_t { copied, printableLead, other };

inline constexpr std::array<ByteKind, 256> byteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const bool copied = byte < 0x80 && byteForms[byte].size == 1;
    kinds[byte] = copied                  ? ByteKind::copied
                  : isPrintableLead(byte) ? ByteKind::printableLead
                                          : ByteKind::other;
  }
  return kinds;
}();

// What a byte says of the sequence it begins: how many bytes it takes (0
// when it begins none), which of its bits belong to the code, and the range
// of the second byte, which rules out over-long forms, surrogates and codes
// above U+10FFFF.
struct LeadForm {
  std::uint8_t size;
  std::uint8_t codeBits;
  std::uint8_t secondLow, secondHigh;
};

inline constexpr std::array<LeadForm, 256> leadForms = [] {
  std::array<LeadForm, 256> forms{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    LeadForm& form = forms[byte];
    form.secondLow = 0x80, form.secondHigh = 0xbf;
    if (byte < 0x80) {
      form = {1, 0x7f, 0x00, 0xff};  // no second byte to check
    } else if (byte >= 0xc2 && byte <= 0xdf) {
      form.size = 2, form.codeBits = 0x1f;
    } else if (byte >= 0xe0 && byte <= 0xef) {
      form.size = 3, form.codeBits = 0x0f;
      if (byte == 0xe0) form.secondLow = 0xa0;   // over-long below U+0800
      if (byte == 0xed) form.secondHigh = 0x9f;  // surrogates U+D800..U+DFFF
    } else if (byte >= 0xf0 && byte <= 0xf4) {
      form.size = 4, form.codeBits = 0x07;
      if (byte == 0xf0) form.secondLow = 0x90;   // over-long below U+10000
      if (byte == 0xf4) form.secondHigh = 0x8f;  // above U+10FFFF
    }
  }
  return forms;
}();

// A character read from the text and how many bytes encode it; `size` is 0
// when the first byte does not begin a well-formed sequence.
struct Decoded {
  char32_t code;
  std::uint32_t size;
};

// The code of the sequence of `size` bytes that begins the four bytes `b`,
// whose lead byte holds `leadBits` of it.
constexpr char32_t codeOf(const unsigned char (&b)[4], unsigned leadBits, unsigned size) {
  const std::uint32_t bits = std::uint32_t(b[0] & leadBits) << 18 |
                             std::uint32_t(b[1] & 0x3f) << 12 | std::uint32_t(b[2] & 0x3f) << 6 |
                             std::uint32_t(b[3] & 0x3f);
  return bits >> (6 * (4 - size));
}

// Decodes the sequence that begins the four bytes `b`; bytes past the end of
// the text are zeros, which end any sequence. The checks are combined as
// numbers rather than with `&&`, so that mixed text costs no mispredictions.
constexpr Decoded decode(const unsigned char (&b)[4]) {
  const LeadForm& lead = leadForms[b[0]];
  const unsigned ok = unsigned{lead.size != 0} & unsigned{b[1] >= lead.secondLow} &
                      unsigned{b[1] <= lead.secondHigh} &
                      (unsigned{lead.size < 3} | unsigned{isContinuation(b[2])}) &
                      (unsigned{lead.size < 4} | unsigned{isContinuation(b[3])});
  return {codeOf(b, lead.codeBits, lead.size), lead.size * ok};
}

inline std::uint64_t loadWord(const char* in) {
  std::uint64_t word;
  std::memcpy(&word, in, sizeof word);
  return word;
}

inline char* writeHex(char* out, char kind, std::uint32_t value, int digits) {
  *out++ = '\\';
  *out++ = kind;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    *out++ = hexDigits[(value >> shift) & 0xf];
  return out;
}

// Writes byte `byte` read alone, as byteForms has it; `out` has room for 8.
inline char* writeByte(char* out, unsigned char byte) {
  const ByteForm& form = byteForms[byte];
  std::memcpy(out, form.bytes, sizeof form.bytes);
  return out + form.size;
}

// Where reading and writing have got to.
struct Position {
  const char* in;
  char* out;
};

// Writes the character of `size` bytes whose first four are `b` and whose
// code is `code`, or, when `size` is 1, the byte b[0]: a character below 0x80
// or a byte that does not begin a well-formed sequence. `out` has room for 10
// bytes. The common forms are chosen by masks rather than branches, since
// compilers turn a plain choice between two loads into a branch, and in
// mixed text it would be mispredicted often.
[[gnu::always_inline]] inline Position writeSized(Position at, const unsigned char (&b)[4],
                                                  char32_t code, std::size_t size) {
  const bool sequence = size > 1;
  // Rare in any text, so well predicted as long as it does not wait on `sequence`.
  if (unsigned{sequence} & unsigned{!isPrintable(code)}) {
    return {at.in + size,
            code < 0x10000 ? writeHex(at.out, 'u', code, 4) : writeHex(at.out, 'U', code, 8)};
  }
  const ByteForm& form = byteForms[b[0]];
  std::uint64_t raw = 0;
  std::memcpy(&raw, b, 4);  // only `size` of them count
  const std::uint64_t formWord = loadWord(form.bytes);
  const std::uint64_t pick = 0 - std::uint64_t{sequence};
  const std::uint64_t word = (raw & pick) | (formWord & ~pick);
  std::memcpy(at.out, &word, sizeof word);
  const std::size_t written = (size & pick) | (form.size & ~pick);
  return {at.in + size, at.out + written};
}

// Writes the character, or the byte that fails to decode, at `at.in`, which
// is before `end`, and moves past it. `at.out` has room for 10 bytes.
Position writeCharacter(Position at, const char* end);

// A content writer writes the quoted form of the characters that begin
// before `stop`, reading no further than `end`, and returns where it stopped:
// reading at most 96 bytes past `stop`. `out` has room for maxGrowth bytes for
// each byte read, and 64 more.
using ContentWriter = Position (*)(Position at, const char* stop, const char* end);

Position writePortable(Position at, const char* stop, const char* end);

#if defined(__SSE2__)
// The same as writePortable, 64 bytes at a time where it can.
Position writeSse2(Position at, const char* stop, const char* end);
#endif

}  // namespace platform::quoting
