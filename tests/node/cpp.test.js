'use strict';
// The C++ road through the module: toCppCode turns small programs into the exact C++ text
// (the four passes, dead-code elimination on request that keeps what the module exported, the
// printer) and resolves with the text itself; a print that cannot go on fails with the place it
// stopped at; toCpp writes the code and map below its output directory, always eliminating dead
// code, and refuses output paths that would leave it.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zek = require('../..');

const cpp = (code, treeshake = false) => zek.toCppCode(Buffer.from(JSON.stringify({ code, treeshake })));

test('toCppCode: small programs to C++ text', async () => {
  const cases = [
    ['a header import stays as an include, others go', 'import { a } from "native.h"\nimport { b } from "./b"\nf(a, b)',
      false, '#include "native.h"\nf(a, b);\n'],
    ['an exported constant loses its export', 'export const a: number = 1', false, 'const number a = 1;\n'],
    ['a union with null is the other type, on either side', 'let a: string | null = f()\nlet b: null | Foo = g()', false,
      'let std::string a = f();\nlet Foo* b = g();\n'],
    ['a union of three keeps all three', 'let a: string | number | null = f()', false,
      'let std::string | number | nullptr* a = f();\n'],
    ['CSS enum members are scoped names', 'f(KivCSSUnitType.PX, KivCSSFlexDirectionType.Row)', false,
      'f(KivCSSUnitType::PX, KivCSSFlexDirectionType::Row);\n'],
    ['block arrays become shared vectors', 'const v = [a, b] as KivNativeViewBlock[]\nconst w = [c] as KivElementBlock[]',
      false, 'const auto v = createNativeViewSharedBlockVector(a, b);\nconst auto w = createElementSharedBlockVector(c);\n'],
    ['pointer casts', 'let x = ZEKCPP.as<Foo, "*">(y)', false, 'let auto x = static_cast<Foo*>(y);\n'],
    ['comments are never printed', '// lead\nf() // tail\n/* end */', false, 'f();\n'],
    ['without treeshake unused declarations stay', 'function unused() {}\nconst kept = 1\nuse(kept)', false,
      'auto unused() {}\nconst auto kept = 1;\nuse(kept);\n'],
    ['with treeshake unused declarations go', 'function unused() {}\nconst kept = 1\nuse(kept)', true,
      'const auto kept = 1;\nuse(kept);\n'],
    ['with treeshake exports and what they call stay',
      'function used(): number { console.log("x"); return 1; }\nexport const x = used();', true,
      'number used() {\n    console->log("x");\n    return 1;\n}\nconst auto x = used();\n'],
    ['with treeshake an exported unknown call stays', 'export const x = f();', true, 'const auto x = f();\n'],
    ['with treeshake an unused constant goes with its call', 'const y = f();\nexport function g() { return 1 }', true,
      'auto g() {\n    return 1;\n}\n'],
    ['an empty program', '', true, ''],
  ];
  for (const [name, source, treeshake, expected] of cases) assert.strictEqual(await cpp(source, treeshake), expected, name);
});

test('toCppCode: what the C++ text cannot hold fails with the place', async () => {
  const cases = [
    ['x = ZEKCPP.propertyAccess(a, b, "c")',
      'ZEKCPP.propertyAccess needs string literals as its second and third arguments (at <anon>:1:5)'],
    ['let x = ZEKCPP.as<Foo, "; system(1)">(y)', 'ZEKCPP.as takes only pointer and reference marks'],
  ];
  for (const [source, message] of cases) {
    await assert.rejects(cpp(source), (e) => {
      assert.ok(e.message.startsWith('failed to emit module\n\nCaused by:\n    '), e.message);
      assert.ok(e.message.includes(message), e.message);
      return true;
    });
  }
  await assert.rejects(cpp('let = '), /Syntax Error/);
});

test('toCppCode: the same bytes on repeat and in flight', async () => {
  const source = 'import { v } from "view.h"\nexport function f(a: string | null): number { return g(a.b) }\n' +
    'const unused = 2\nf(KivCSSUnitType.PX)\n';
  const first = await cpp(source, true);
  const all = await Promise.all(Array.from({ length: 8 }, () => cpp(source, true)));
  for (const out of all) assert.strictEqual(out, first);
});

test('toCpp: code and map below outDir, dead code gone, unsafe paths refused', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-cpp-'));
  try {
    const root = path.join(dir, 'src');
    fs.mkdirSync(path.join(root, 'pages'), { recursive: true });
    const filename = path.join(root, 'pages', 'index.zek');
    fs.writeFileSync(filename, 'function unused() {}\nconst kept = 1\nuse(kept)\n');
    const outDir = path.join(dir, 'out');
    const options = (output) => Buffer.from(JSON.stringify({
      input: { filename, root },
      output: { outDir, extname: 'cpp', noColor: true, ...output },
    }));
    const result = JSON.parse(await zek.toCpp(options({ sourceMap: path.join(dir, 'maps') })));
    assert.strictEqual(result.filename, 'pages/index.cpp');
    assert.strictEqual(fs.readFileSync(path.join(outDir, 'pages', 'index.cpp'), 'utf8'), 'const auto kept = 1;\nuse(kept);\n');
    const map = JSON.parse(fs.readFileSync(path.join(dir, 'maps', 'pages', 'index.cpp.map'), 'utf8'));
    assert.strictEqual(map.version, 3);

    const refused = [
      [{ extname: 'cpp/../../escaped' }, /extname `cpp\/..\/..\/escaped` holds a path separator/],
      [{ outFilename: '' }, /outFilename `` is empty/],
      [{ outFilename: '.' }, /names a directory/],
      [{ outFilename: 'sub/' }, /names a directory/],
      [{ outFilename: '.manifest.json', extname: 'json' }, /manifest/],
      [{ outDir: outDir + '\0x' }, /option `outDir` holds a NUL byte/],
    ];
    for (const [output, message] of refused) await assert.rejects(zek.toCpp(options(output)), message);
    const written = [];
    const walk = (d) => {
      for (const e of fs.readdirSync(d, { withFileTypes: true })) {
        const p = path.join(d, e.name);
        if (e.isDirectory()) walk(p);
        else written.push(path.relative(dir, p));
      }
    };
    walk(dir);
    assert.deepStrictEqual(written.sort(), ['maps/pages/index.cpp.map', 'out/pages/index.cpp', 'src/pages/index.zek']);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
