#include "platform/quote.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/printable.hpp"

namespace platform {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

constexpr bool isContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// What a byte is written as when it is read alone: a character below 0x80,
// or a byte that does not begin a well-formed sequence. Copied 8 bytes at a
// time, so the forms are padded.
struct ByteForm {
  char bytes[8];
  std::uint8_t size;
};

constexpr std::array<ByteForm, 256> byteForms = [] {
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
constexpr std::size_t maxGrowth = 6;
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

constexpr std::array<ByteKind, 256> byteKinds = [] {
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

constexpr std::array<LeadForm, 256> leadForms = [] {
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

std::uint64_t loadWord(const char* in) {
  std::uint64_t word;
  std::memcpy(&word, in, sizeof word);
  return word;
}

char* writeHex(char* out, char kind, std::uint32_t value, int digits) {
  *out++ = '\\';
  *out++ = kind;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    *out++ = hexDigits[(value >> shift) & 0xf];
  return out;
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

// A content writer writes the quoted form of the characters that begin
// before `stop`, reading no further than `end`, and returns where it stopped:
// reading at most 96 bytes past `stop`. `out` has room for maxGrowth bytes for
// each byte read, and 64 more.
using ContentWriter = Position (*)(Position at, const char* stop, const char* end);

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

#if defined(__SSE2__)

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
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * part));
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

__m128i load16(const char* in) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)); }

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
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)));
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
    const ByteForm& form = byteForms[static_cast<unsigned char>(block[to])];
    std::memcpy(out, form.bytes, sizeof form.bytes);
    out += form.size;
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
      const ByteForm& form = byteForms[byte];
      std::memcpy(out, form.bytes, sizeof form.bytes);
      out += form.size;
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

constexpr ContentWriter fastestWriter = writeSse2;
#else
constexpr ContentWriter fastestWriter = writePortable;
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
  out.reserve(out.size() + quotedSizeEstimate(text));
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
  appendQuotedWith<writePortable>(out, text);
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
