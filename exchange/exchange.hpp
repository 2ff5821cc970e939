#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A pair of strings. The fields refer to characters that are never changed,
// so exchanging them moves two references and copies no character.
struct ПараСтрок {
  std::string_view первая;
  std::string_view вторая;

  // Makes `первая` and `вторая` trade places.
  void Exchange() noexcept;

  // The pair's text form: both fields quoted (see platform::quote), joined by
  // a plus sign. For {"a", "b\n"} it is "a"+"b\n" with the quotes and the
  // backslash as literal characters.
  std::string String() const;

  friend bool operator==(const ПараСтрок&, const ПараСтрок&) = default;
};

// A point: exactly two machine-word integers, addressed by index.
struct Точка {
  std::intptr_t элементы[2];

  // Makes element 0 and element 1 trade places.
  void Exchange() noexcept;

  constexpr std::intptr_t& operator[](std::size_t i) noexcept { return элементы[i]; }
  constexpr const std::intptr_t& operator[](std::size_t i) const noexcept { return элементы[i]; }
  constexpr const std::intptr_t* begin() const noexcept { return элементы; }
  constexpr const std::intptr_t* end() const noexcept { return элементы + 2; }

  friend bool operator==(const Точка&, const Точка&) = default;
};

// A non-owning reference to a value whose two parts can trade places. It is
// made from the caller's own object, never from a copy, so Exchange through
// it changes that object.
class Exchanger {
 public:
  Exchanger(ПараСтрок& пара) noexcept : object{&пара}, exchangeObject{exchangeAs<ПараСтрок>} {}
  Exchanger(Точка& точка) noexcept : object{&точка}, exchangeObject{exchangeAs<Точка>} {}

  void Exchange() const noexcept { exchangeObject(object); }

 private:
  template <class Value>
  static void exchangeAs(void* value) noexcept {
    static_cast<Value*>(value)->Exchange();
  }

  void* object;
  void (*exchangeObject)(void*) noexcept;
};

// Calls Exchange on every element, in index order, each exactly once.
void exchangeThese(std::span<const Exchanger> exchangers);
