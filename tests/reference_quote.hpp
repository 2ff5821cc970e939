#pragma once

// The plain way to the quoted form: decode one character, look it up in the
// printable ranges, write it. The fast paths must give the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/printable.hpp"

namespace support {
namespace reference {

inline constexpr char hexDigits[] = "0123456789abcdef";

// One character read from the text: its code and how many bytes encode it.
// `size` is 0 when the byte at the start does not begin a well-formed sequence.
struct Decoded {
  char32_t code;
  std::size_t size;
};

inline constexpr bool isContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// Decodes the well-formed UTF-8 sequence at the start of `text`, which is not
// empty. Over-long forms, surrogates and codes above U+10FFFF are rejected by
// the bounds on the second byte.
inline Decoded decode(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};

  std::size_t size = 0;
  unsigned char low = 0x80, high = 0xbf;  // allowed range of the second byte
  char32_t code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    size = 2, code = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    size = 3, code = lead & 0x0f;
    if (lead == 0xe0) low = 0xa0;   // over-long below U+0800
    if (lead == 0xed) high = 0x9f;  // surrogates U+D800..U+DFFF
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    size = 4, code = lead & 0x07;
    if (lead == 0xf0) low = 0x90;   // over-long below U+10000
    if (lead == 0xf4) high = 0x8f;  // above U+10FFFF
  } else {
    return {0, 0};
  }
  if (text.size() < size || byte(1) < low || byte(1) > high) return {0, 0};
  for (std::size_t i = 1; i < size; ++i) {
    if (!isContinuation(byte(i))) return {0, 0};
    code = (code << 6) | (byte(i) & 0x3f);
  }
  return {code, size};
}

inline void appendHex(std::string& out, char prefix, std::uint32_t value, int digits) {
  out += '\\';
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += hexDigits[(value >> shift) & 0xf];
}

inline void appendEscaped(std::string& out, char32_t code) {
  switch (code) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
  }
  if (code < 0x20) return appendHex(out, 'x', code, 2);
  if (code < 0x10000) return appendHex(out, 'u', code, 4);
  appendHex(out, 'U', code, 8);
}

}  // namespace reference

// The quoted form, by the plain way.
inline std::string referenceQuote(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const reference::Decoded character = reference::decode(text);
    if (character.size == 0) {
      reference::appendHex(out, 'x', static_cast<unsigned char>(text[0]), 2);
      text.remove_prefix(1);
      continue;
    }
    if (character.code == '"' || character.code == '\\') {
      out += '\\';
      out += static_cast<char>(character.code);
    } else if (platform::isPrintableByRanges(character.code)) {
      out.append(text.data(), character.size);
    } else {
      reference::appendEscaped(out, character.code);
    }
    text.remove_prefix(character.size);
  }
  out += '"';
  return out;
}

}  // namespace support
