/*
 * Exchanges pairs and points by swapping their two parts in place, and builds a pair's text form
 * in a single string.
 */
#include "exchange/exchange.hpp"

#include <utility>

#include "platform/quote.hpp"

void ПараСтрок::Exchange() noexcept {
  ПараСтрок& пара = *this;
  std::swap(пара.первая, пара.вторая);
}

std::string ПараСтрок::String() const {
  const ПараСтрок& пара = *this;
  std::string text;
  // Reserves for both fields and the plus sign together, so short fields without escapes are
  // appended without regrowth.
  text.reserve(platform::quotedSizeEstimate(пара.первая) + 1 +
               platform::quotedSizeEstimate(пара.вторая));
  platform::appendQuoted(text, пара.первая);
  text += '+';
  platform::appendQuoted(text, пара.вторая);
  return text;
}

void Точка::Exchange() noexcept {
  Точка& точка = *this;
  std::swap(точка[0], точка[1]);
}

void exchangeThese(std::span<const Exchanger> exchangers) {
  for (const Exchanger exchanger : exchangers) {
    exchanger.Exchange();
  }
}
