#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <limits>
#include <ranges>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/output.hpp"

namespace platform {

// An operand written as its bytes, unchanged.
template <class T>
concept Text = std::convertible_to<const T&, std::string_view>;

// An operand written as the result of its String(), unchanged.
template <class T>
concept HasString = requires(const T& value) {
  { value.String() } -> std::convertible_to<std::string_view>;
};

// An operand written as "[e1 e2 ...]" with its elements in decimal. It is read
// twice: once to size the line, once to write it.
template <class T>
concept IntegerRange =
    std::ranges::forward_range<const T&> && std::integral<std::ranges::range_value_t<const T&>> &&
    !std::same_as<std::ranges::range_value_t<const T&>, bool>;

template <class T>
concept LineOperand = Text<T> || HasString<T> || IntegerRange<T>;

namespace detail {

// The decimal form of one integer.
template <std::integral Integer>
class Decimal {
 public:
  explicit Decimal(Integer value) {
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
    size = static_cast<std::size_t>(result.ptr - digits);
  }

  std::string_view text() const { return {digits, size}; }

 private:
  char digits[std::numeric_limits<Integer>::digits10 + 2];  // digits and a sign
  std::size_t size;
};

// The text of an integer range, "[e1 e2 ...]", made from the range when it is
// sized and again when it is written.
template <class Range>
class DecimalList {
 public:
  explicit DecimalList(const Range& range) : range{range} {}

  std::size_t size() const {
    std::size_t total = 2;  // the brackets
    bool first = true;
    for (const auto element : range) {
      if (!first) total += 1;
      first = false;
      total += Decimal(element).text().size();
    }
    return total;
  }

  void appendTo(std::string& line) const {
    line += '[';
    bool first = true;
    for (const auto element : range) {
      if (!first) line += ' ';
      first = false;
      line += Decimal(element).text();
    }
    line += ']';
  }

 private:
  const Range& range;
};

// What an operand is written as: a view of its bytes, the result of its
// String(), or its elements. A type of more than one kind is written as the
// first kind listed here.
template <LineOperand Operand>
auto operandText(const Operand& operand) {
  if constexpr (Text<Operand>) {
    return std::string_view(operand);
  } else if constexpr (HasString<Operand>) {
    return operand.String();
  } else {
    return DecimalList<Operand>(operand);
  }
}

inline std::size_t textSize(std::string_view text) { return text.size(); }

template <class Range>
std::size_t textSize(const DecimalList<Range>& list) {
  return list.size();
}

inline void appendText(std::string& line, std::string_view text) { line += text; }

template <class Range>
void appendText(std::string& line, const DecimalList<Range>& list) {
  list.appendTo(line);
}

// The size of the line joined from `texts`: theirs, a blank between any two
// and the newline.
template <class... Texts>
std::size_t lineSize(const Texts&... texts) {
  constexpr std::size_t blanks = sizeof...(Texts) == 0 ? 0 : sizeof...(Texts) - 1;
  return (textSize(texts) + ... + std::size_t{0}) + blanks + 1;
}

template <class... Texts>
std::string joinLine(const Texts&... texts) {
  std::string line;
  line.reserve(lineSize(texts...));
  bool first = true;
  ((first ? void(first = false) : void(line += ' '), appendText(line, texts)), ...);
  line += '\n';
  return line;
}

}  // namespace detail

// The line that printLine writes: the operands in order, one blank between
// any two of them, and a newline after the last. It is built with at most one
// allocation of its own, besides those of the operands' String().
template <LineOperand... Operands>
std::string formatLine(const Operands&... operands) {
  // A braced list makes the texts, and so the String() calls, in order.
  const std::tuple texts{detail::operandText(operands)...};
  return std::apply([](const auto&... text) { return detail::joinLine(text...); }, texts);
}

// Writes formatLine(operands...) to `output` in one writeAll.
template <LineOperand... Operands>
Written printLine(Output output, const Operands&... operands) {
  return writeAll(output, formatLine(operands...));
}

template <LineOperand... Operands>
Written printLine(const Operands&... operands) {
  return printLine(standardOutput, operands...);
}

}  // namespace platform
