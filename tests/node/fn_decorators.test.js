'use strict';
// The decorators of a function declaration reach every road, whether it is exported or not:
// Kotlin and Swift print what `@throws` and `@keyword("final")` ask for in both forms.
const test = require('node:test');
const assert = require('node:assert');
// Every Swift text a call here produces is read by an independent Swift grammar.
const zek = require('./swift_reader').readingSwift(require('../..'));

const options = (source) => Buffer.from(JSON.stringify({
  input: { filename: '/p/a.zek', root: '/p', fileContent: source }, output: { noColor: true },
}));
const code = async (road, source) => JSON.parse(await zek[road](options(source))).code;

test('a function declaration keeps its decorators on the Kotlin and Swift roads, exported or not', async () => {
  const cases = [
    ['toSwiftCode', '@throws function h(): void {}', 'func h() throws -> Void {}'],
    ['toSwiftCode', '@keyword("final") function f(): void {}', 'final func f() -> Void {}'],
    ['toKotlinCode', '@keyword("final") function f(): void {}', 'final fun f(): Unit {}'],
  ];
  for (const [road, source, line] of cases) {
    for (const src of [source, source.replace('function', 'export function')]) {
      assert.ok((await code(road, src)).split('\n').includes(line), `${road}: ${src}`);
    }
  }
});
