// The quoted form 64 bytes at a time with SSE2, which every x86-64 has.
#if defined(__SSE2__)

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/printable.hpp"
#include "platform/quote_parts.hpp"

namespace platform::quoting {
namespace {

struct ByteRange {
  unsigned char first, last;
};

// The printable lead bytes as maximal ranges, for matching 16 bytes at once.
constexpr std::size_t printableLeadRangeCount = [] {
  std::size_t count = 0;
  for (unsigned byte = 0; byte < 256; ++byte)
    count += isPrintableLead(byte) && !isPrintableLead(byte - 1);
  return count;
}();
static_assert(printableLeadRangeCount <= 8, "too many ranges to test one after another");

constexpr auto printableLeadRanges = [] {
  std::array<ByteRange, printableLeadRangeCount> ranges{};
  std::size_t count = 0;
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (!isPrintableLead(byte)) continue;
    if (!isPrintableLead(byte - 1)) ranges[count++].first = static_cast<unsigned char>(byte);
    ranges[count - 1].last = static_cast<unsigned char>(byte);
  }
  return ranges;
}();

__m128i load16(const char* in) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)); }

void store16(char* out, __m128i bytes) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes); }

// 0xff in each byte of `bytes` that lies in first..last.
__m128i inRange(__m128i bytes, unsigned char first, unsigned char last) {
  const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(first)));
  const __m128i beyond = _mm_subs_epu8(offset, _mm_set1_epi8(static_cast<char>(last - first)));
  return _mm_cmpeq_epi8(beyond, _mm_setzero_si128());
}

__m128i equalTo(__m128i bytes, unsigned char value) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(value)));
}

std::uint64_t maskOf(__m128i bytes) { return static_cast<std::uint16_t>(_mm_movemask_epi8(bytes)); }

template <std::size_t... i>
__m128i isPrintableLeadByte(__m128i bytes, std::index_sequence<i...>) {
  return (_mm_setzero_si128() | ... |
          inRange(bytes, printableLeadRanges[i].first, printableLeadRanges[i].last));
}

// The bytes after the first of every well-formed sequence of two to four
// bytes that begins among 64: bit i for byte i, and those of the bytes that
// follow the 64.
struct SequenceTails {
  std::uint64_t inBlock;
  std::uint64_t beyond;
};

// Reads 16 bytes more than the 64 at `in`.
SequenceTails sequenceTails(const char* in) {
  std::uint64_t two = 0, three = 0, four = 0, e0 = 0, ed = 0, f0 = 0, f4 = 0;
  std::uint64_t continuation[2] = {}, from80to8f[2] = {},
                froma0tobf[2] = {};  // bytes 0..63, 64..79
  for (int part = 0; part < 5; ++part) {
    const __m128i bytes = load16(in + 16 * part);
    const int word = part / 4, shift = 16 * (part % 4);
    continuation[word] |= maskOf(inRange(bytes, 0x80, 0xbf)) << shift;
    from80to8f[word] |= maskOf(inRange(bytes, 0x80, 0x8f)) << shift;
    froma0tobf[word] |= maskOf(inRange(bytes, 0xa0, 0xbf)) << shift;
    if (part == 4) break;
    two |= maskOf(inRange(bytes, 0xc2, 0xdf)) << shift;
    three |= maskOf(inRange(bytes, 0xe0, 0xef)) << shift;
    four |= maskOf(inRange(bytes, 0xf0, 0xf4)) << shift;
    e0 |= maskOf(equalTo(bytes, 0xe0)) << shift;
    ed |= maskOf(equalTo(bytes, 0xed)) << shift;
    f0 |= maskOf(equalTo(bytes, 0xf0)) << shift;
    f4 |= maskOf(equalTo(bytes, 0xf4)) << shift;
  }
  // Bit i tells of byte i + k.
  const auto ahead = [](const std::uint64_t(&mask)[2], int k) {
    return mask[0] >> k | mask[1] << (64 - k);
  };
  const std::uint64_t c1 = ahead(continuation, 1), c2 = ahead(continuation, 2),
                      c3 = ahead(continuation, 3);
  const std::uint64_t low1 = ahead(from80to8f, 1), high1 = ahead(froma0tobf, 1);
  // The second byte rules out over-long forms, surrogates and codes above U+10FFFF.
  two &= c1;
  three &= c1 & c2 & ~(e0 & ~high1) & ~(ed & high1);
  four &= c1 & c2 & c3 & ~(f0 & low1) & ~(f4 & ~low1);
  return {two << 1 | three << 1 | three << 2 | four << 1 | four << 2 | four << 3,
          two >> 63 | three >> 63 | three >> 62 | four >> 63 | four >> 62 | four >> 61};
}

// The lead byte 0xc2 encodes U+0080..U+00BF, of which U+00A1..U+00BF but
// U+00AD are printable; those pairs are copied too, since they are the
// punctuation of many languages (« » ° §).
constexpr bool isPrintableAfterLatin1Lead(unsigned char second) {
  return unsigned{second >= 0xa1} & unsigned{second != 0xad};
}
static_assert([] {
  for (unsigned second = 0x80; second < 0xc0; ++second) {
    const auto c = static_cast<char32_t>(second);
    if (isPrintable(c) != isPrintableAfterLatin1Lead(static_cast<unsigned char>(second)))
      return false;
  }
  return true;
}());

// Bit i of each mask tells of byte i of the 64 at `in`.
struct AsciiMasks {
  std::uint64_t copied;  // printable ASCII other than the quote and the backslash
  std::uint64_t high;    // bytes from 0x80 up
};

AsciiMasks classifyAscii(const char* in) {
  AsciiMasks masks{};
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = load16(in + 16 * part);
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1f)),
                                            _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7f)));
    const __m128i escaped = _mm_or_si128(equalTo(bytes, '"'), equalTo(bytes, '\\'));
    masks.copied |= maskOf(_mm_andnot_si128(escaped, printable)) << 16 * part;
    masks.high |= maskOf(bytes) << 16 * part;
  }
  return masks;
}

// The lead bytes, among the 64 at `in`, of the two-byte sequences that are
// copied as they are: a printable lead byte, or 0xc2 before a printable
// Latin-1 character, followed by a continuation byte. Reads one byte more.
std::uint64_t copiedPairLeads(const char* in) {
  std::uint64_t leads = 0, continuations = 0, latin1Leads = 0, latin1Seconds = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = load16(in + 16 * part);
    const int shift = 16 * part;
    leads |=
        maskOf(isPrintableLeadByte(bytes, std::make_index_sequence<printableLeadRanges.size()>()))
        << shift;
    // 0x80..0xbf are the signed bytes below -64.
    continuations |= maskOf(_mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xc0)))) << shift;
    latin1Leads |= maskOf(equalTo(bytes, 0xc2)) << shift;
    latin1Seconds |= maskOf(_mm_andnot_si128(equalTo(bytes, 0xad), inRange(bytes, 0xa1, 0xbf)))
                     << shift;
  }
  const auto next = static_cast<unsigned char>(in[64]);
  const std::uint64_t nextIsContinuation = isContinuation(next);
  // `&` rather than `&&`: a branch on the next byte would be mispredicted half the time.
  const std::uint64_t nextIsLatin1Second =
      unsigned{isContinuation(next)} & unsigned{isPrintableAfterLatin1Lead(next)};
  return (leads & (continuations >> 1 | nextIsContinuation << 63)) |
         (latin1Leads & (latin1Seconds >> 1 | nextIsLatin1Second << 63));
}

void copy32(const char* in, char* out) {
  store16(out, load16(in));
  store16(out + 16, load16(in + 16));
}

// Copies `size` bytes, at most 64, without a branch for the common short runs:
// reads and writes up to 32 bytes more.
void copyRun(const char* in, char* out, std::size_t size) {
  copy32(in, out);
  if (size > 32) copy32(in + 32, out + 32);
}

// The block writers write the characters that begin at the bytes of the 64
// at `block` that `look` marks, and the copied runs before them, to `out`.
// Each returns where it stopped reading, past 63 when the last character
// runs on into the next block, and writing; the run after the last marked
// byte is left to the caller.
struct BlockEnd {
  std::size_t read;
  char* out;
};

// For a block of bytes below 0x80 only, each marked byte a character of its own.
BlockEnd writeAsciiLooks(const char* block, std::uint64_t look, char* out) {
  std::size_t from = 0;
  for (; look != 0; look &= look - 1) {
    const auto to = static_cast<std::size_t>(std::countr_zero(look));
    copyRun(block + from, out, to - from);
    out += to - from;
    out = writeByte(out, static_cast<unsigned char>(block[to]));
    from = to + 1;
  }
  return {from, out};
}

// For a few marked bytes: each character is decoded where it begins, which
// also tells where the next one does.
[[gnu::noinline]] BlockEnd writeSparseLooks(const char* block, std::uint64_t look, const char* end,
                                            char* out) {
  std::size_t from = 0;
  while (look != 0) {
    const auto to = static_cast<std::size_t>(std::countr_zero(look));
    copyRun(block + from, out, to - from);
    out += to - from;
    const Position next = writeCharacter({block + to, out}, end);
    from = static_cast<std::size_t>(next.in - block);
    out = next.out;
    if (from >= 64) break;
    look &= ~std::uint64_t{0} << from;
  }
  return {from, out};
}

// For many marked bytes: where every character begins is worked out for the
// whole block first, so that one character's decoding does not hold up the
// next.
BlockEnd writeDenseLooks(const char* block, std::uint64_t look, char* out) {
  const SequenceTails tails = sequenceTails(block);
  // The first bytes of the well-formed sequences: those before a tail.
  const std::uint64_t sequenceLeads = tails.inBlock >> 1 | tails.beyond << 63;
  std::size_t from = 0;
  for (look &= ~tails.inBlock; look != 0; look &= look - 1) {
    const auto to = static_cast<std::size_t>(std::countr_zero(look));
    copyRun(block + from, out, to - from);
    out += to - from;
    const auto byte = static_cast<unsigned char>(block[to]);
    std::size_t size = 1;
    if ((sequenceLeads >> to & 1) == 0) {
      out = writeByte(out, byte);
    } else {
      const LeadForm& lead = leadForms[byte];
      size = lead.size;
      unsigned char b[4];
      std::memcpy(b, block + to, 4);
      out = writeSized({block + to, out}, b, codeOf(b, lead.codeBits, lead.size), size).out;
    }
    from = to + size;
  }
  return {from, out};
}

constexpr bool hasAtMostFourBits(std::uint64_t bits) {
  for (int i = 0; i < 4; ++i) bits &= bits - 1;
  return bits == 0;
}

}  // namespace

// Takes the text 64 bytes at a time while 96 can be read: the bytes that
// are written as they are (printable ASCII other than the quote and the
// backslash, and two-byte sequences with a printable lead byte) are copied
// in runs, and the other characters are written one by one by the block
// writer that suits how many there are.
Position writeSse2(Position at, const char* stop, const char* end) {
  std::uint64_t carried = 0;  // 1 when the block begins with the second byte of a copied sequence
  while (at.in < stop && end - at.in >= 96) {
    const AsciiMasks ascii = classifyAscii(at.in);
    const std::uint64_t leads = ascii.high == 0 ? 0 : copiedPairLeads(at.in);
    std::uint64_t look = ~(ascii.copied | leads | leads << 1 | carried);
    if (look == 0) {
      copyRun(at.in, at.out, 64);
      at.in += 64, at.out += 64;
      carried = leads >> 63;
      continue;
    }
    const BlockEnd written = ascii.high == 0           ? writeAsciiLooks(at.in, look, at.out)
                             : hasAtMostFourBits(look) ? writeSparseLooks(at.in, look, end, at.out)
                                                       : writeDenseLooks(at.in, look, at.out);
    std::size_t from = written.read;
    at.out = written.out;
    if (from < 64) {
      copyRun(at.in + from, at.out, 64 - from);
      at.out += 64 - from;
      from = 64;
    }
    carried = from == 64 ? leads >> 63 : 0;
    at.in += from;
  }
  if (carried) *at.out++ = *at.in++;  // the rest of a sequence that was copied
  return writePortable(at, stop, end);
}

}  // namespace platform::quoting

#endif
