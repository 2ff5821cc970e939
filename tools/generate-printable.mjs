// Writes generated/printable_table.hpp to standard output: the code points
// that Unicode 8.0 places in general category L, M, N, P or S, plus U+0020.
//
// From the repo root, after `npm ci --prefix tools`:
//   node tools/generate-printable.mjs > generated/printable_table.hpp
// tools/check-generated.sh checks that the committed file is up to date.
//
// The output is laid out the way clang-format (repo .clang-format) leaves it.

import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const packageName = 'unicode-8.0.0';
const packageVersion = require(`${packageName}/package.json`).version;
const categories = ['Letter', 'Mark', 'Number', 'Punctuation', 'Symbol'];
const codeLimit = 0x110000;
const blockCount = codeLimit >> 8;
const columnLimit = 100;

const printable = new Uint8Array(codeLimit);
printable[0x20] = 1;
for (const category of categories) {
  for (const c of require(`${packageName}/General_Category/${category}/code-points.js`)) {
    if (!Number.isInteger(c) || c < 0 || c >= codeLimit) throw new Error(`bad code point ${c}`);
    printable[c] = 1;
  }
}

const ranges = [];
let printableCount = 0;
for (let c = 0; c < codeLimit; ++c) {
  if (!printable[c]) continue;
  ++printableCount;
  const last = ranges.at(-1);
  if (last && last[1] === c - 1) last[1] = c;
  else ranges.push([c, c]);
}

// Bit (c & 63) of word ((c >> 6) & 3) of the bitmap of block c >> 8.
const blockBits = [];
const bitsIndex = new Map();
const blockIndex = [];
for (let block = 0; block < blockCount; ++block) {
  const words = [0n, 0n, 0n, 0n];
  for (let i = 0; i < 256; ++i) {
    if (printable[(block << 8) | i]) words[i >> 6] |= 1n << BigInt(i & 63);
  }
  const key = words.join();
  if (!bitsIndex.has(key)) {
    bitsIndex.set(key, blockBits.length);
    blockBits.push(words);
  }
  blockIndex.push(bitsIndex.get(key));
}
const [indexType, indexDigits] =
  blockBits.length <= 256 ? ['std::uint8_t', 2] : ['std::uint16_t', 4];

const hex = (n, digits) => `0x${n.toString(16).padStart(digits, '0')}`;

// Lays out a braced list as clang-format does: items of one width, as many
// to a line as fit in the column limit, four spaces in.
function packed(items) {
  const width = items[0].length;
  if (items.some((item) => item.length !== width)) throw new Error('items differ in width');
  const perLine = Math.floor((columnLimit - 3) / (width + 2));
  const lines = [];
  for (let i = 0; i < items.length; i += perLine) {
    lines.push(`    ${items.slice(i, i + perLine).join(', ')},`);
  }
  return lines.join('\n');
}

process.stdout.write(`// Generated file, do not edit.
// Generator: tools/generate-printable.mjs
// Source: npm package ${packageName} ${packageVersion}, general categories
// ${categories.join(', ')}, plus U+0020.
// Rebuild from the repo root: node tools/generate-printable.mjs > generated/printable_table.hpp
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::generated {

inline constexpr std::size_t printableCount = ${printableCount};

// Maximal ranges {first, last} of printable code points, ascending.
inline constexpr char32_t printableRanges[][2] = {
${packed(ranges.map(([first, last]) => `{${hex(first, 6)}, ${hex(last, 6)}}`))}
};

// Code point >> 8 selects a row of blockBits.
inline constexpr ${indexType} blockIndex[] = {
${packed(blockIndex.map((i) => hex(i, indexDigits)))}
};

// Bit (c & 63) of word ((c >> 6) & 3) is set when the code point c of the
// block is printable.
inline constexpr std::uint64_t blockBits[][4] = {
${packed(blockBits.map((words) => `{${words.map((w) => hex(w, 16)).join(', ')}}`))}
};

}  // namespace platform::generated
`);
