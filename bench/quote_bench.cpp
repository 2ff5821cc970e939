/*
 * Times the quoting routines over generated text of three kinds and three sizes, with memcpy of
 * the same bytes as a yardstick, and times Exchange by itself. main pairs each text routine with
 * each kind and registers the result, which has to happen before RunSpecifiedBenchmarks. A text
 * routine gets its bytes from input, which generates a text on the first request for its kind and
 * size and keeps it, so the routines read identical data. Fixed seeds keep the texts the same from
 * run to run.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/exchange.hpp"
#include "platform/quote.hpp"
#include "tests/unquote.hpp"

namespace {

enum class Kind { ascii, cyrillic, mix };

// Words are drawn by index, so changing their count or order changes the ASCII texts. The stated
// size must match the entries: a missing one would be a null pointer.
constexpr std::array<const char*, 40> englishWords = {
    "the",    "of",     "and",     "a",      "to",     "in",      "is",      "was",
    "that",   "for",    "it",      "with",   "as",     "his",     "on",      "be",
    "at",     "by",     "had",     "this",   "river",  "morning", "letter",  "window",
    "street", "winter", "quietly", "again",  "never",  "friend",  "through", "between",
    "file",   "path",   "value",   "string", "report", "across",  "old",     "light",
};

constexpr std::array<const char*, 48> russianWords = {
    "и",     "в",       "не",      "на",      "что",   "он",    "она",     "это",
    "как",   "так",     "был",     "была",    "город", "время", "человек", "дорога",
    "утром", "вечером", "река",    "лес",     "дом",   "окно",  "говорил", "сказала",
    "тихо",  "снова",   "никогда", "когда",   "потом", "после", "письмо",  "солнце",
    "ветер", "зима",    "весна",   "работа",  "друг",  "улица", "свет",    "ночь",
    "долго", "смотрел", "думала",  "которые", "здесь", "очень", "хорошо",  "старый",
};

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine{seed} {}
  // mt19937_64 yields the same sequence everywhere, and the modulo keeps each draw so.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine() % n); }

 private:
  std::mt19937_64 engine;
};

// Capital form of a word whose first letter is one of а..я.
std::string capitalised(std::string word) {
  const auto second = static_cast<unsigned char>(word[1]);
  if (word[0] == '\xd0' && second >= 0xb0) {
    // а..п are d0 b0..bf and their capitals d0 90..9f: "город" begins d0 b3 and becomes d0 93.
    word[1] = static_cast<char>(second - 0x20);
  } else if (word[0] == '\xd1' && second <= 0x8f) {
    // р..я are d1 80..8f, but their capitals are d0 a0..af, so both bytes change: "река" goes from
    // d1 80 to d0 a0.
    word[0] = '\xd0';
    word[1] = static_cast<char>(second + 0x20);
  }
  return word;
}

// Prose in which about one word in three holds a double quote, a backslash or a tab.
std::string asciiToken(Random& random) {
  std::string word = englishWords[random.below(englishWords.size())];
  // One draw decides all three marks, so a word gets at most one: 0 quotes it, 1 inserts a
  // backslash, 2 ends it with a tab instead of a blank.
  const std::size_t mark = random.below(9);
  if (mark == 0) word = '"' + word + '"';
  if (mark == 1) word.insert(random.below(word.size() + 1), 1, '\\');
  switch (random.below(16)) {
    case 0: word += ','; break;
    case 1: word += '.'; break;
    default: break;
  }
  return word + (mark == 2 ? '\t' : ' ');
}

class RussianProse {
 public:
  std::string token(Random& random) {
    std::string word = russianWords[random.below(russianWords.size())];
    // The flag was left by the previous token, so it is used and cleared before the punctuation
    // below may set it again.
    if (sentenceStart) word = capitalised(std::move(word));
    sentenceStart = false;
    switch (random.below(40)) {
      case 0:
      case 1:
      case 2: word += ','; break;
      case 3:
      case 4:
        word += '.';
        sentenceStart = true;
        break;
      case 5:
        word += '?';
        sentenceStart = true;
        break;
      // The dash takes three bytes, and the lead byte c2 of the guillemets also begins control
      // characters, so writePortable has to decode these instead of copying them as a printable
      // pair.
      case 6: word += " —"; break;
      case 7: word = "«" + word + "»"; break;
      default: break;
    }
    return word + ' ';
  }

 private:
  bool sentenceStart = true;
};

// One character of ASCII, Cyrillic, emoji or control, or bytes that are not UTF-8.
std::string mixToken(Random& random) {
  std::string token;
  // Of a hundred rolls, 35 give ASCII, 25 Cyrillic, 15 emoji, 13 control characters and 12
  // malformed bytes.
  const std::size_t roll = random.below(100);
  if (roll < 35) {
    token += static_cast<char>(0x20 + random.below(0x5f));
  } else if (roll < 60) {
    token += support::utf8(static_cast<char32_t>(0x410 + random.below(0x40)));
  } else if (roll < 75) {
    token += support::utf8(static_cast<char32_t>(0x1f600 + random.below(0x50)));
  } else if (roll < 88) {
    token += static_cast<char>(random.below(0x20));
  } else {
    switch (random.below(5)) {
      // This stays a stray byte, since no token ends in an unfinished sequence that it could
      // complete.
      case 0: token += static_cast<char>(0x80 + random.below(0x40)); break;
      case 1: token += '\xff'; break;
      // Sequences cut short; the letter after them keeps them cut short.
      case 2: token += "\xd0z"; break;
      case 3: token += "\xe2\x82z"; break;
      // Each byte of a cut sequence is quoted alone: f0 9f 98 z becomes \xf0\x9f\x98z, 4 bytes
      // grown to 13.
      default: token += "\xf0\x9f\x98z"; break;
    }
  }
  return token;
}

std::string makeInput(Kind kind, std::size_t size) {
  Random random{0x5eed0000 + static_cast<std::uint64_t>(kind)};
  RussianProse russian;
  std::string text;
  text.reserve(size);
  for (;;) {
    std::string token = kind == Kind::ascii      ? asciiToken(random)
                        : kind == Kind::cyrillic ? russian.token(random)
                                                 : mixToken(random);
    if (text.size() + token.size() > size) break;
    text += token;
  }
  // The token that did not fit is dropped whole, so no character is cut. With 1020 of 1024 bytes
  // filled and a 7-byte token next, four blanks make up the size.
  text.resize(size, ' ');
  return text;
}

const std::string& input(Kind kind, std::int64_t size) {
  // Map nodes do not move, so references returned earlier stay valid as texts are added. Nothing
  // locks the map: benchmarks that call this must run on one thread.
  static std::map<std::pair<Kind, std::int64_t>, std::string> inputs;
  auto [place, made] = inputs.try_emplace({kind, size});
  if (made) place->second = makeInput(kind, static_cast<std::size_t>(size));
  return place->second;
}

// The two halves of `text`, split on a character boundary.
ПараСтрок halves(std::string_view text) {
  // Stepping back over continuation bytes finds the start of the character: "Жук" has 6 bytes,
  // byte 3 is inside "у", so the split is at 2. Empty text gives two empty halves.
  std::size_t middle = text.size() / 2;
  while (middle > 0 && (static_cast<unsigned char>(text[middle]) & 0xc0) == 0x80) --middle;
  return {text.substr(0, middle), text.substr(middle)};
}

void setBytes(benchmark::State& state, std::string_view text) {
  // Counts bytes read, not bytes written, so rates compare with memcpy. Call it after the loop,
  // when the iterations have been counted.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void quoteBench(benchmark::State& state, Kind kind) {
  const std::string& text = input(kind, state.range(0));
  for (auto _ : state) {
    std::string quoted = platform::quote(text);
    benchmark::DoNotOptimize(quoted.data());
  }
  setBytes(state, text);
}

void appendQuotedBench(benchmark::State& state, Kind kind) {
  const std::string& text = input(kind, state.range(0));
  // Kept across iterations: clear leaves the capacity, so after the first round this times quoting
  // without allocation, unlike quoteBench.
  std::string out;
  for (auto _ : state) {
    out.clear();
    platform::appendQuoted(out, text);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  setBytes(state, text);
}

void pairStringBench(benchmark::State& state, Kind kind) {
  const std::string& text = input(kind, state.range(0));
  ПараСтрок пара = halves(text);
  for (auto _ : state) {
    // Makes the compiler assume the fields have changed, so work on them cannot be moved out of
    // the loop.
    benchmark::DoNotOptimize(пара);
    std::string string = пара.String();
    benchmark::DoNotOptimize(string.data());
  }
  setBytes(state, text);
}

// What String would cost with nothing but the quoting of its two fields.
void appendQuotedHalvesBench(benchmark::State& state, Kind kind) {
  const std::string& text = input(kind, state.range(0));
  const ПараСтрок пара = halves(text);
  // Reused like this, it leaves out the size estimate, the allocation and the plus sign that
  // String pays for.
  std::string out;
  for (auto _ : state) {
    out.clear();
    platform::appendQuoted(out, пара.первая);
    platform::appendQuoted(out, пара.вторая);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  setBytes(state, text);
}

void memcpyBench(benchmark::State& state, Kind kind) {
  const std::string& text = input(kind, state.range(0));
  std::vector<char> buffer(text.size());
  // Lets the buffer's address escape, so that ClobberMemory counts the copied bytes as read and
  // the memcpy is not removed.
  benchmark::DoNotOptimize(buffer.data());
  for (auto _ : state) {
    std::memcpy(buffer.data(), text.data(), text.size());
    benchmark::ClobberMemory();
  }
  setBytes(state, text);
}

// First field 1 byte, second field range(0) bytes: the time must not follow the second.
void exchangePairBench(benchmark::State& state) {
  const std::string small(1, 's');
  const std::string large(static_cast<std::size_t>(state.range(0)), 'l');
  // Holds only views, so both strings must outlive it.
  ПараСтрок пара{small, large};
  for (auto _ : state) {
    пара.Exchange();
    benchmark::DoNotOptimize(пара);
  }
}

void exchangePointBench(benchmark::State& state) {
  Точка точка{{1, 2}};
  for (auto _ : state) {
    точка.Exchange();
    benchmark::DoNotOptimize(точка);
  }
}

void exchangeTheseBench(benchmark::State& state) {
  const std::string first = "Жумров", second = "Жумр";
  ПараСтрок пары[2] = {{first, second}, {second, first}};
  Точка точки[2] = {{{1, 2}}, {{-3, 4}}};
  // Pairs and points alternate, so the indirect call changes its target at every element.
  const Exchanger exchangers[] = {пары[0], точки[0], пары[1], точки[1]};
  for (auto _ : state) {
    exchangeThese(exchangers);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(exchangers)));
}

void sizes(benchmark::internal::Benchmark* benchmark) {
  // 1 KiB, 64 KiB and 16 MiB. The middle size is exactly the 16 chunks up to which
  // quotedSizeEstimate takes no sample, so only the largest includes sampling.
  benchmark->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 24);
}

}  // namespace

int main(int argc, char** argv) {
  const std::pair<Kind, const char*> kinds[] = {
      {Kind::ascii, "ascii"}, {Kind::cyrillic, "cyrillic"}, {Kind::mix, "mix"}};
  const std::pair<void (*)(benchmark::State&, Kind), const char*> routines[] = {
      {quoteBench, "quote"},           {appendQuotedBench, "appendQuoted"},
      {pairStringBench, "pairString"}, {appendQuotedHalvesBench, "appendQuotedHalves"},
      {memcpyBench, "memcpy"},
  };
  for (const auto& [routine, routineName] : routines) {
    for (const auto& [kind, kindName] : kinds) {
      const std::string name = std::string{routineName} + '/' + kindName;
      // The library appends the size to the name, as in quote/ascii/1024.
      benchmark::RegisterBenchmark(name.c_str(), routine, kind)->Apply(sizes);
    }
  }
  benchmark::RegisterBenchmark("exchange/ПараСтрок", exchangePairBench)->Arg(1)->Arg(1 << 20);
  benchmark::RegisterBenchmark("exchange/Точка", exchangePointBench);
  benchmark::RegisterBenchmark("exchange/exchangeThese", exchangeTheseBench);

  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows; anything left ends the program before a benchmark
  // runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
