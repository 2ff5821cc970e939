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
  text.reserve(пара.первая.size() + пара.вторая.size() + 5);  // enough unless something is escaped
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
