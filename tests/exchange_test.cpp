#include "exchange/exchange.hpp"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/quote.hpp"

namespace {

TEST(ПараСтрок, ExchangeSwapsTheFieldsWithoutCopyingCharacters) {
  const std::string_view first = "Жумров", second = "Жумр";
  ПараСтрок пара{first, second};
  пара.Exchange();
  EXPECT_EQ(пара.первая.data(), second.data());
  EXPECT_EQ(пара.вторая.data(), first.data());
  пара.Exchange();
  EXPECT_EQ(пара, (ПараСтрок{first, second}));
}

TEST(ПараСтрок, StringQuotesBothFieldsJoinedByPlus) {
  struct Case {
    ПараСтрок пара;
    std::string_view expected;
  };
  const Case cases[] = {
      {{"", ""}, R"(""+"")"},
      {{"Жумров", "Жумр"}, R"("Жумров"+"Жумр")"},
      {{"a+b", "\"\\"}, R"("a+b"+"\"\\")"},
      {{"line\nbreak", "\t"}, R"("line\nbreak"+"\t")"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.пара.String(), c.expected);
}

// Long fields take the path that reserves room from a sample of each.
TEST(ПараСтрок, StringOfLongFieldsIsBothQuotedForms) {
  const std::string first(70000, 'a'), second = std::string(5000, 'b') + std::string(70000, '\n');
  const ПараСтрок пара{first, second};
  EXPECT_EQ(пара.String(), platform::quote(first) + '+' + platform::quote(second));
}

// Nothing is cached: a reference to the pair shows each new order.
TEST(ПараСтрок, StringReadsTheCurrentOrderAndChangesNothing) {
  ПараСтрок пара{"Жумров", "Жумр"};
  const ПараСтрок& reference = пара;
  EXPECT_EQ(reference.String(), R"("Жумров"+"Жумр")");
  EXPECT_EQ(пара, (ПараСтрок{"Жумров", "Жумр"}));
  пара.Exchange();
  EXPECT_EQ(reference.String(), R"("Жумр"+"Жумров")");
}

TEST(ПараСтрок, CopyTakenBeforeExchangeKeepsFormerOrder) {
  ПараСтрок пара{"Клорет", "Клоретов"};
  const ПараСтрок copy = пара;
  пара.Exchange();
  EXPECT_EQ(copy, (ПараСтрок{"Клорет", "Клоретов"}));
  EXPECT_EQ(пара, (ПараСтрок{"Клоретов", "Клорет"}));
}

TEST(Точка, ExchangeMovesExtremeValuesUnchanged) {
  constexpr auto smallest = std::numeric_limits<std::intptr_t>::min();
  constexpr auto largest = std::numeric_limits<std::intptr_t>::max();
  Точка точка{smallest, largest};
  точка.Exchange();
  EXPECT_EQ(точка, (Точка{largest, smallest}));
  точка.Exchange();
  EXPECT_EQ(точка, (Точка{smallest, largest}));
}

TEST(Точка, EqualElementsAreUnchanged) {
  Точка точка{7, 7};
  точка.Exchange();
  EXPECT_EQ(точка, (Точка{7, 7}));
}

// exchangeThese over lists built from a fixed set of values; each case names
// the list by indexes into the set and gives the set's expected contents.
TEST(ExchangeThese, ExchangesEachListedObjectInPlaceInOrder) {
  struct Values {
    ПараСтрок a{"a1", "a2"};
    ПараСтрок b{"b1", "b2"};
    Точка p{1, 2};
  };
  struct Case {
    const char* name;
    std::function<std::vector<Exchanger>(Values&)> list;
    Values expected;
  };
  const Case cases[] = {
      {"empty list", [](Values&) { return std::vector<Exchanger>{}; }, {}},
      {"one pair",
       [](Values& v) { return std::vector<Exchanger>{v.a}; },
       {{"a2", "a1"}, {"b1", "b2"}, {1, 2}}},
      {"one point",
       [](Values& v) { return std::vector<Exchanger>{v.p}; },
       {{"a1", "a2"}, {"b1", "b2"}, {2, 1}}},
      {"same pair twice",
       [](Values& v) {
         return std::vector<Exchanger>{v.a, v.a};
       },
       {}},
      {"same point three times",
       [](Values& v) {
         return std::vector<Exchanger>{v.p, v.p, v.p};
       },
       {{"a1", "a2"}, {"b1", "b2"}, {2, 1}}},
      {"pairs and point mixed",
       [](Values& v) {
         return std::vector<Exchanger>{v.p, v.a, v.b};
       },
       {{"a2", "a1"}, {"b2", "b1"}, {2, 1}}},
  };
  for (const Case& c : cases) {
    Values values;
    const std::vector<Exchanger> exchangers = c.list(values);
    exchangeThese(exchangers);
    EXPECT_EQ(values.a, c.expected.a) << c.name;
    EXPECT_EQ(values.b, c.expected.b) << c.name;
    EXPECT_EQ(values.p, c.expected.p) << c.name;
  }
}

// The program's own sequence: a direct exchange, then one through the
// interface, leaves the values as they were made.
TEST(ExchangeThese, UndoesTheDirectExchange) {
  ПараСтрок строка1{"Жумров", "Жумр"};
  ПараСтрок строка2{"Клорет", "Клоретов"};
  Точка точка{5, -3};
  строка1.Exchange();
  строка2.Exchange();
  точка.Exchange();
  EXPECT_EQ(строка1, (ПараСтрок{"Жумр", "Жумров"}));
  EXPECT_EQ(строка2, (ПараСтрок{"Клоретов", "Клорет"}));
  EXPECT_EQ(точка, (Точка{-3, 5}));
  Exchanger exchangers[] = {строка1, строка2, точка};
  exchangeThese(exchangers);
  EXPECT_EQ(строка1, (ПараСтрок{"Жумров", "Жумр"}));
  EXPECT_EQ(строка2, (ПараСтрок{"Клорет", "Клоретов"}));
  EXPECT_EQ(точка, (Точка{5, -3}));
}

}  // namespace
