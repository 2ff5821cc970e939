#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Returns `text` as a double-quoted literal that is one line of valid UTF-8
// and from which every byte of `text` can be read back.
//
// `text` is read one UTF-8 encoded character at a time, and each is written
// by the first rule that applies:
//   - a byte that does not begin a well-formed UTF-8 sequence (a stray
//     continuation byte, a sequence cut short, an over-long form, an encoded
//     surrogate, a code above U+10FFFF): \xHH, then reading goes on at the
//     next byte;
//   - `"` and `\`: a backslash before the character;
//   - a printable character (Unicode 8.0 categories L, M, N, P, S, and the
//     space U+0020): unchanged;
//   - U+0007, U+0008, U+000C, U+000A, U+000D, U+0009, U+000B:
//     \a \b \f \n \r \t \v;
//   - any other code below U+0020: \xHH; below U+10000: \uHHHH; else \UHHHHHHHH.
// Hex digits are lower case, zero-padded to the stated count.
//
// Example: quote("Ж\t\"\xff") == R"("Ж\t\"\xff")"
std::string quote(std::string_view text);

// Appends quote(text) to `out`; `text` may be a part of `out`.
void appendQuoted(std::string& out, std::string_view text);

// About how many bytes quote(text) has, for reserving room: for long texts it
// is extrapolated, with a sixteenth to spare, from how the first 4 KiB quote,
// but never more than twice the size of `text` and a little; for short ones it
// is the size of `text` and its quotes.
std::size_t quotedSizeEstimate(std::string_view text);

// appendQuoted by the portable path alone, which targets without SSE2 take;
// the same bytes on every target.
void appendQuotedPortable(std::string& out, std::string_view text);

}  // namespace platform
