'use strict';
// The source the Kotlin benchmarks compile: one unit of everyday module code (a class with a
// static, loops, a switch that falls through, an async function, a map literal, a try/catch),
// repeated with fresh names until the module reaches the size asked for.
function kotlinUnit(i) {
  return `export class Counter${i} {
  private value: number = 0;
  static made: number = 0;
  add(step: number): number {
    this.value += step;
    return this.value;
  }
}
export function total${i}(xs: number[]): number {
  let sum = 0;
  for (const x of xs) {
    sum += x;
  }
  for (let k = 0; k < 3; k++) {
    sum |= k;
  }
  switch (sum) {
    case 1:
      sum = 2;
    case 2:
      sum = 3;
      break;
    default:
      sum = 0;
  }
  try {
    sum = sum > 10 ? ~sum : sum;
  } catch (e) {
    sum = Number.MAX_VALUE;
  }
  return sum;
}
export async function load${i}(n: number): Promise<number> {
  return n + 1;
}
export const table${i} = _zM({ one: 1, two: "${i}" });
`;
}

// Units made by `unit(i)` for i = 0, 1, ... until they hold `bytes` bytes, joined.
function repeatedUnits(unit, bytes) {
  // The units' lengths are summed as they come: measuring the growing text itself would
  // flatten it on every step, which made building a 2 MB module take seconds.
  const units = [];
  for (let i = 0, length = 0; length < bytes; i++) {
    const text = unit(i);
    units.push(text);
    length += Buffer.byteLength(text);
  }
  return units.join('');
}

function kotlinModule(bytes) {
  return repeatedUnits(kotlinUnit, bytes);
}

// The small-module mix (bench/small_modules.js, bench/small_mix.h): 300 modules of 2 to 12 KB,
// each with names of its own.
function smallMix() {
  return Array.from({ length: 300 }, (_, i) => kotlinModule(2000 + (i * 7919) % 10001).replaceAll('Counter', `C${i}_`));
}

module.exports = { kotlinUnit, kotlinModule, repeatedUnits, smallMix };
