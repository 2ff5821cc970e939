#include "platform/quote.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>

#include "platform/quote_parts.hpp"

namespace platform {
namespace quoting {

Position writeCharacter(Position at, const char* end) {
  unsigned char b[4] = {};
  if (end - at.in >= 4) {
    std::memcpy(b, at.in, 4);
  } else {
    std::memcpy(b, at.in, static_cast<std::size_t>(end - at.in));
  }
  const Decoded character = decode(b);
  return writeSized(at, b, character.code, character.size == 0 ? 1 : character.size);
}

Position writePortable(Position at, const char* stop, const char* end) {
  while (at.in < stop) {
    const ByteKind kind = byteKinds[static_cast<unsigned char>(*at.in)];
    if (kind == ByteKind::copied) {
      *at.out++ = *at.in++;
    } else if (kind == ByteKind::printableLead && end - at.in >= 2 && isContinuation(at.in[1])) {
      at.out[0] = at.in[0], at.out[1] = at.in[1];
      at.out += 2, at.in += 2;
    } else {
      at = writeCharacter(at, end);
    }
  }
  return at;
}

}  // namespace quoting

namespace {

using quoting::ContentWriter;
using quoting::maxGrowth;
using quoting::Position;

#if defined(__SSE2__)
constexpr ContentWriter fastestWriter = quoting::writeSse2;
#else
constexpr ContentWriter fastestWriter = quoting::writePortable;
#endif

constexpr std::size_t chunk = 4096;

// Room for what a writer may put out for one chunk.
using Staging = char[maxGrowth * (chunk + 96) + 64];

// Quotes `text` in chunks through a staging buffer on the stack, so that the
// writers can store whole words without checking for room.
template <ContentWriter write>
void appendQuotedWith(std::string& out, std::string_view text) {
  // Growing `out` would free what `text` looks at if it lies inside `out`.
  const std::less<const char*> before;
  if (!before(text.data(), out.data()) && before(text.data(), out.data() + out.capacity())) {
    const std::string copy(text);
    return appendQuotedWith<write>(out, copy);
  }
  // Every byte read writes at least one, so room for less than the text and
  // its quotes was not reserved for it: only then is the size estimated.
  if (out.capacity() - out.size() < text.size() + 2) {
    out.reserve(out.size() + quotedSizeEstimate(text));
  }
  Staging staging;
  out += '"';
  const char* in = text.data();
  const char* const end = in + text.size();
  while (in < end) {
    const Position at = write({in, staging}, in + std::min<std::size_t>(chunk, end - in), end);
    out.append(staging, static_cast<std::size_t>(at.out - staging));
    in = at.in;
  }
  out += '"';
}

}  // namespace

void appendQuoted(std::string& out, std::string_view text) {
  appendQuotedWith<fastestWriter>(out, text);
}

void appendQuotedPortable(std::string& out, std::string_view text) {
  appendQuotedWith<quoting::writePortable>(out, text);
}

std::size_t quotedSizeEstimate(std::string_view text) {
  // Growing a string of this size costs less than the sample.
  if (text.size() <= 16 * chunk) return text.size() + 2;
  Staging staging;
  const char* const begin = text.data();
  const Position at = fastestWriter({begin, staging}, begin + chunk, begin + text.size());
  const auto read = static_cast<std::size_t>(at.in - begin);
  const auto written = static_cast<std::size_t>(at.out - staging);
  const std::size_t rest = text.size() - read;
  const std::size_t expected = rest / read * written + rest % read * written / read;
  // A start that escapes far more than the rest must not reserve six times the
  // text for good: past twice its size, the string grows as it needs to.
  return std::min(2 + written + expected + expected / 16, 2 * text.size() + 64);
}

std::string quote(std::string_view text) {
  std::string out;
  appendQuoted(out, text);
  return out;
}

}  // namespace platform
