#pragma once

#include <charconv>
#include <concepts>
#include <limits>
#include <ranges>
#include <string>
#include <string_view>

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

// An operand written as "[e1 e2 ...]" with its elements in decimal.
template <class T>
concept IntegerRange =
    std::ranges::input_range<const T&> && std::integral<std::ranges::range_value_t<const T&>> &&
    !std::same_as<std::ranges::range_value_t<const T&>, bool>;

template <class T>
concept LineOperand = Text<T> || HasString<T> || IntegerRange<T>;

namespace detail {

template <std::integral Integer>
void appendDecimal(std::string& line, Integer value) {
  char digits[std::numeric_limits<Integer>::digits10 + 2];  // digits and a sign
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  line.append(digits, result.ptr);
}

// A type of more than one kind is written as the first kind listed here.
template <LineOperand Operand>
void appendOperand(std::string& line, const Operand& operand) {
  if constexpr (Text<Operand>) {
    line += std::string_view(operand);
  } else if constexpr (HasString<Operand>) {
    line += std::string_view(operand.String());
  } else {
    line += '[';
    bool first = true;
    for (const auto element : operand) {
      if (!first) line += ' ';
      first = false;
      appendDecimal(line, element);
    }
    line += ']';
  }
}

}  // namespace detail

// The line that printLine writes: the operands in order, one blank between
// any two of them, and a newline after the last.
template <LineOperand... Operands>
std::string formatLine(const Operands&... operands) {
  std::string line;
  bool first = true;
  ((first ? void(first = false) : void(line += ' '), detail::appendOperand(line, operands)), ...);
  line += '\n';
  return line;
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
