'use strict';
// Binary operands the target groups otherwise than JavaScript: [source, Kotlin, Swift]. The
// source's grouping holds in both texts, with parentheses only where the target needs them.
const TARGET_GROUPING = [
  ['a & b == c', 'a and (b == c)', 'a & (b == c)'],
  ['a == b & c', '(a == b) and c', '(a == b) & c'],
  ['a | b & c', 'a or (b and c)', 'a | b & c'],
  ['a | b ^ c', 'a or (b xor c)', 'a | (b ^ c)'],
  ['a & b << c', 'a and (b shl c)', 'a & b << c'],
  ['a << b + c', 'a shl b + c', 'a << (b + c)'],
  ['a + b >> 1', 'a + b shr 1', '(a + b) >> 1'],
  ['a << b << c', 'a shl b shl c', '(a << b) << c'],
  ['a - b - c', 'a - b - c', 'a - b - c'],
  ['a - (b - c)', 'a - (b - c)', 'a - (b - c)'],
  ['a < b == p', 'a < b == p', '(a < b) == p'],
  ['p == a < b', 'p == a < b', 'p == (a < b)'],
  ['p == q == p', 'p == q == p', '(p == q) == p'],
  ['p && q || p && q', 'p && q || p && q', 'p && q || p && q'],
  ['s ?? t == null', 's ?: (t == null)', 's ?? (t == nil)'],
  ['s == t ?? p', '(s == t) ?: p', '(s == t) ?? p'],
  ['s ?? t ?? "x"', 's ?: t ?: "x"', 's ?? t ?? "x"'],
  ['a <= b instanceof A', '(a <= b) is A', 'ZEKiOS.instanceof(a <= b, A.self)'],
  ['s ?? t instanceof A', 's ?: (t is A)', 's ?? ZEKiOS.instanceof(t, A.self)'],
  // Casts: Kotlin's bind tighter than any binary operator, Swift's between addition and `??`;
  // both read a `<` after a cast's type as the opening of its type arguments (Swift `<=` too).
  ['a as any < b as any < b', '(((a as Any) < b) as Any) < b', '(((a as! Any) < b) as! Any) < b'],
  ['a < b as any', '(a < b) as Any', '(a < b) as! Any'],
  ['a + b as any', '(a + b) as Any', 'a + b as! Any'],
  ['a as any + b', 'a as Any + b', '(a as! Any) + b'],
  ['a + <any>b', 'a + (b as Any)', 'a + (b as! Any)'],
  ['<any>a * b', '(a as Any) * b', '(a as! Any) * b'],
  ['a << b as any', '(a shl b) as Any', 'a << b as! Any'],
  ['s ?? t as any', 's ?: t as Any', 's ?? t as! Any'],
  ['a as any > b', 'a as Any > b', 'a as! Any > b'],
  ['a as any == b', 'a as Any == b', 'a as! Any == b'],
  // A `satisfies` check prints its operand alone.
  ['a as any satisfies any < b', '(a as Any) < b', '(a as! Any) < b'],
  ['a + b satisfies any', 'a + b', 'a + b'],
];
const groupingSource = (expr) => 'class A {}\nexport function f(a: number, b: number, c: number, p: boolean, q: boolean, ' +
  `s: string | null, t: string | null): void {\n  let x = ${expr};\n}\n`;
const printedValue = (code) => code.split('\n').find((l) => l.includes('var x = ')).trim().slice('var x = '.length);

module.exports = { TARGET_GROUPING, groupingSource, printedValue };
