'use strict';
// The source the C++ benchmarks compile: one unit of module code the C++ road writes (an enum,
// a declared function, constants, a function with loops, a switch that falls through, a
// do-while, a try/catch, a lambda), repeated with fresh names until the module reaches the size
// asked for. The Kotlin road compiles it too, for the comparison.
const { repeatedUnits } = require('./kotlin_source');

function cppUnit(i) {
  return `export enum Mode${i} { Idle, Busy = 4, Done }
declare function report${i}(step: number): void
export const label${i} = \`unit ${i}\`
export let made${i} = 0
export function total${i}(xs: ZEKCPP.Reference<Numbers>, mode: Mode${i}): number {
  let sum = 0;
  for (const x of xs) {
    sum += x;
  }
  for (let k = 0; k < 3; k++) {
    sum = sum * 2 + k;
  }
  switch (mode) {
    case Mode${i}.Idle:
      sum = 2;
    case Mode${i}.Busy:
      sum = 3;
      break;
    default:
      sum = 0;
  }
  let n = 0;
  do {
    n++;
  } while (n < 4 && sum !== 0);
  try {
    sum = sum > 10 ? -sum : sum;
  } catch {
    sum = 0;
  }
  const scale = (v: number): number => v * 3;
  report${i}(scale(sum));
  made${i}++;
  return sum;
}
`;
}

function cppModule(bytes) {
  return repeatedUnits(cppUnit, bytes);
}

module.exports = { cppUnit, cppModule };
