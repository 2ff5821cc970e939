// libFuzzer target: whatever the bytes, the quoted form is one line of valid
// UTF-8 that reads back to exactly those bytes, and the fast, the portable and
// the plain way to it give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/quote.hpp"
#include "tests/reference_quote.hpp"
#include "tests/unquote.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string quoted = platform::quote(text);
  if (!support::isValidUtf8(quoted)) std::abort();
  for (const unsigned char byte : quoted) {
    if (byte < 0x20 || byte == 0x7f) std::abort();
  }
  if (support::unquote(quoted) != text) std::abort();
  std::string portable;
  platform::appendQuotedPortable(portable, text);
  if (portable != quoted || support::referenceQuote(text) != quoted) std::abort();
  return 0;
}
