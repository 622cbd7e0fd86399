/*
 * Generates source text of a chosen size for the benchmarks by repeating one block of a class, two
 * functions and a constant, with the block's index added to each exported name so that no two
 * clash.
 */
#pragma once
#include <string>

// The unit of bench/kotlin_source.js, repeated with fresh names to `bytes`.
inline std::string kotlin_module(size_t bytes) {
  std::string text;
  // The size is checked only between blocks, so the text always ends on a whole block and may run
  // past `bytes` by less than one; 0 gives an empty string.
  for (int i = 0; text.size() < bytes; ++i) {
    std::string n = std::to_string(i);
    text += "export class Counter" + n +
            " {\n  private value: number = 0;\n  static made: number = 0;\n  add(step: number): number {\n"
            "    this.value += step;\n    return this.value;\n  }\n}\n"
            "export function total" + n +
            "(xs: number[]): number {\n  let sum = 0;\n  for (const x of xs) {\n    sum += x;\n  }\n"
            "  for (let k = 0; k < 3; k++) {\n    sum |= k;\n  }\n  switch (sum) {\n    case 1:\n      sum = 2;\n"
            "    case 2:\n      sum = 3;\n      break;\n    default:\n      sum = 0;\n  }\n  try {\n"
            "    sum = sum > 10 ? ~sum : sum;\n  } catch (e) {\n    sum = Number.MAX_VALUE;\n  }\n  return sum;\n}\n"
            "export async function load" + n + "(n: number): Promise<number> {\n  return n + 1;\n}\n"
            "export const table" + n + " = _zM({ one: 1, two: \"" + n + "\" });\n";
  }
  return text;
}
