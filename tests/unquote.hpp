#pragma once

// Helpers that read a quoted form back and make UTF-8, shared by the tests,
// the fuzz target and the benchmarks.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace support {

// The UTF-8 encoding of `c`, which must not be a surrogate.
inline std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
  return out;
}

// Reads a quoted form back into the bytes it stands for; nullopt if it is not
// a well-made quoted form.
inline std::optional<std::string> unquote(std::string_view quoted) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  quoted = quoted.substr(1, quoted.size() - 2);
  std::string out;
  const auto hex = [&](std::size_t at, std::size_t digits) -> std::optional<std::uint32_t> {
    if (quoted.size() < at + digits) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
      const char d = quoted[i];
      if (d >= '0' && d <= '9') {
        value = value * 16 + static_cast<std::uint32_t>(d - '0');
      } else if (d >= 'a' && d <= 'f') {
        value = value * 16 + static_cast<std::uint32_t>(d - 'a' + 10);
      } else {
        return std::nullopt;  // upper-case digits are not written either
      }
    }
    return value;
  };
  for (std::size_t i = 0; i < quoted.size();) {
    const char c = quoted[i];
    if (c == '"') return std::nullopt;  // an unescaped quote inside
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 == quoted.size()) return std::nullopt;
    const char kind = quoted[i + 1];
    static constexpr std::string_view shortNames = "abfnrtv\\\"",
                                      shortValues = "\a\b\f\n\r\t\v\\\"";
    if (const auto at = shortNames.find(kind); at != std::string_view::npos) {
      out += shortValues[at];
      i += 2;
      continue;
    }
    const std::size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
    if (digits == 0) return std::nullopt;
    const auto value = hex(i + 2, digits);
    if (!value) return std::nullopt;
    if (kind == 'x') {
      out += static_cast<char>(*value);
    } else {
      out += utf8(*value);
    }
    i += 2 + digits;
  }
  return out;
}

// Whether `s` is well-formed UTF-8, judged apart from the code under test.
inline bool isValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    std::size_t n = lead < 0x80                    ? 1
                    : lead >= 0xc2 && lead <= 0xdf ? 2
                    : lead >= 0xe0 && lead <= 0xef ? 3
                    : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                   : 0;
    if (n == 0 || i + n > s.size()) return false;
    std::uint32_t code = n == 1 ? lead : lead & (0x7f >> n);
    for (std::size_t k = 1; k < n; ++k) {
      if ((b(i + k) & 0xc0) != 0x80) return false;
      code = (code << 6) | (b(i + k) & 0x3f);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[n] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
    i += n;
  }
  return true;
}

}  // namespace support
