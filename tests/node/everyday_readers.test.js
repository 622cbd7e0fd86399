'use strict';
// Everyday constructs (tests/fixtures/readers/everyday_cases.zek, one program per case) on every
// road: each output is read back by the target's own reader (TypeScript's parser and checker for
// ArkTS, the Swift grammar, g++ for C++; kotlinc is too slow for the suite, see
// tools/kotlin_check), and each refusal names the place of what it refuses. An output no reader
// takes, or an error without a place, fails here.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const ts = require('typescript');
const zek = require('../..');
const { swiftSyntaxErrors } = require('./swift_reader');
const { arktsTypeErrors } = require('./arkts_reader');

const CASES = (() => {
  const cases = [];
  for (const line of fs.readFileSync(path.join(__dirname, '..', 'fixtures', 'readers', 'everyday_cases.zek'), 'utf8').split('\n')) {
    const m = /^\/\/ case: (.*)$/.exec(line);
    if (m) cases.push({ name: m[1], source: '' });
    else if (cases.length) cases[cases.length - 1].source += `${line}\n`;
  }
  return cases;
})();

// Outputs a reader still rejects, each with what is wrong in it: read apart, not counted.
const KNOWN = {};
// ArkTS texts the type check still rejects, each with what is wrong in it.
const KNOWN_TYPES = {
  // The members' literal types are written as `string`, so a switch on `kind` no longer tells
  // the union's members apart.
  'discriminated unions switched on kind': 'literal member types written as string',
};

const options = (source) => Buffer.from(JSON.stringify({
  input: { filename: '/p/a.zek', root: '/p', fileContent: source }, output: { noColor: true },
}));
const ROADS = {
  toKotlinCode: async (s) => JSON.parse(await zek.toKotlinCode(options(s))).code,
  toSwiftCode: async (s) => JSON.parse(await zek.toSwiftCode(options(s))).code,
  toArkTSCode: async (s) => JSON.parse(await zek.toArkTSCode(options(s))).code,
  toCppCode: async (s) => String(await zek.toCppCode(Buffer.from(JSON.stringify({ code: s })))),
};

const arktsErrors = (code) => {
  const file = ts.createSourceFile('a.ts', code, ts.ScriptTarget.Latest, true, ts.ScriptKind.TS);
  return file.parseDiagnostics.map((d) => {
    const { line, character } = file.getLineAndCharacterOfPosition(d.start);
    return `${line + 1}:${character + 1} ${ts.flattenDiagnosticMessageText(d.messageText, ' ')}`;
  });
};

// What the C++ texts take from their runtime: the number type and the headers of the names
// the texts use.
const CPP_PRELUDE = '#include <any>\n#include <cmath>\n#include <string>\n#include <vector>\nusing number = double;\n';

test('every road reads back its output of everyday constructs, or refuses them by place', async (t) => {
  assert.ok(CASES.length > 0);
  const problems = [];
  const cpp = [];
  const arktsTexts = {};
  for (const c of CASES) {
    for (const [road, compile] of Object.entries(ROADS)) {
      const label = `${road} ${c.name}`;
      let code;
      try {
        code = await compile(c.source);
      } catch (e) {
        // eslint-disable-next-line no-control-regex
        const message = e.message.replace(/\u001b\[[0-9;]*m/g, '');
        if (!/\/p\/a\.zek:\d+:\d+|\bat <anon>:\d+:\d+|^\s*\d+ \|/m.test(message)) problems.push(`${label}: refused without a place: ${message}`);
        continue;
      }
      if (KNOWN[label]) continue;
      const errors = road === 'toArkTSCode' ? arktsErrors(code) : road === 'toSwiftCode' ? swiftSyntaxErrors(code) : [];
      if (errors.length) problems.push(`${label}: ${errors.join('; ')}\n${code}`);
      if (road === 'toCppCode') cpp.push({ label, code });
      if (road === 'toArkTSCode' && !KNOWN_TYPES[c.name]) arktsTexts[c.name] = code;
    }
  }
  assert.deepStrictEqual(problems, []);
  // The ArkTS texts mean what they say to TypeScript's checker: a value passed where its type
  // is none of the parameter's, a name read where none is declared, fails here.
  assert.deepStrictEqual(arktsTypeErrors(arktsTexts), []);
  for (const name of Object.keys(KNOWN_TYPES)) assert.ok(CASES.some((c) => c.name === name), name);
  if (spawnSync('g++', ['--version']).error) return t.skip('g++ is not installed');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-everyday-gxx-'));
  try {
    let file = CPP_PRELUDE;
    cpp.forEach((u, i) => { file += `namespace text${i} {\n#line 1 "text${i}"\n${u.code}}\n`; });
    fs.writeFileSync(path.join(dir, 'all.cpp'), file);
    const gxx = spawnSync('g++', ['-std=c++20', '-fsyntax-only', path.join(dir, 'all.cpp')], { encoding: 'utf8' });
    const failed = new Set([...gxx.stderr.matchAll(/^text(\d+):\d+:\d+: error/gm)].map((m) => Number(m[1])));
    assert.strictEqual(gxx.status, 0, `${gxx.stderr}\n${[...failed].map((i) => `--- ${cpp[i].label}:\n${cpp[i].code}`).join('\n')}`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// A small graph as a user splits one: a default export, re-exports through an index (a default
// re-exported by name among them) and type-only imports and exports, bundled on each road whose
// reader runs here and read back.
const GRAPH = {
  'main.zek': "import type { Shape } from './types'\nimport area, { unit } from './shapes'\n" +
    "import { describe as tell, Kind } from './index'\n" +
    'export function run(s: Shape): string {\n  return tell(s) + area(s) * unit + Kind.Round\n}\n',
  'types.zek': 'export interface Shape { w: number; h: number; }\nexport type Named = { name: string };\n',
  'shapes.zek': "import type { Shape } from './types'\nexport const unit = 2\n" +
    'export default function area(s: Shape): number {\n  return s.w * s.h\n}\n',
  'describe.zek': "import type { Shape } from './types'\nexport enum Kind { Round = \"round\", Flat = \"flat\" }\n" +
    'export function describe(s: Shape): string {\n  return "shape " + s.w + "x" + s.h\n}\n',
  'index.zek': "export { describe, Kind } from './describe'\nexport { default as area2 } from './shapes'\n" +
    "export type { Shape } from './types'\n",
};

test('a graph of default, re-exported and type-only names bundles into text each reader reads', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-everyday-graph-'));
  try {
    for (const [name, text] of Object.entries(GRAPH)) fs.writeFileSync(path.join(dir, name), text);
    const roads = [['bundleKotlin', 'kt', () => []], ['bundleSwift', 'swift', swiftSyntaxErrors], ['bundleArkTS', 'ets', arktsErrors]];
    for (const [fn, extname, errors] of roads) {
      const options = { input: { filename: path.join(dir, 'main.zek'), root: dir }, output: { outDir: path.join(dir, fn), extname, noColor: true } };
      const result = JSON.parse(await zek[fn](Buffer.from(JSON.stringify(options))));
      const code = fs.readFileSync(path.join(dir, fn, result.filename), 'utf8');
      assert.match(code, /\brun\b/, `${fn}\n${code}`);
      assert.deepStrictEqual(errors(code), [], `${fn}\n${code}`);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The classes made of kvue files, bundled for ArkTS, mean what they say to TypeScript's checker
// against the runtime's declarations: no Kotlin annotation, Java class object, nullable type of
// Kotlin's or style table read before it is made is left in them.
const KVUE_GRAPHS = [
  // [what, files, entry, output options, input options]
  ['a component', { 'main.zek': "import Counter from './counter.kvue'\nexport function make(): any { return Counter }\n",
    'counter.kvue': 'export default { props: { step: Number } }\nfunction CounterRender(): any { return 1 }\n' },
  'main.zek', {}, {}],
  ['a page with setup and style tables', { 'main.zek': "import Home from './pages/home.kvue'\nexport function make(): any { return Home }\n",
    'pages/home.kvue': 'export default { setup() { return {} } }\nfunction PagesHomeRender(): any { return 1 }\n' +
      "const PagesHomeStyles = [_zM([['box', _zM([['', _zM([['width', 10]])]])]]), _zM([])]\n" },
  'main.zek', { isModule: true }, { kivXPages: ['pages/home'] }],
  ['an App build', { 'App.kvue': 'export default { onLaunch() {} }\nfunction GenAppRender(): any { return 1 }\n' },
    'App.kvue', { isApp: true, transform: { kvueClassNamePrefix: 'Gen' } }, {}],
];

test('kvue components, pages and App builds for ArkTS type-check against the runtime', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-everyday-kvue-'));
  try {
    const texts = {};
    for (const [what, files, entry, output, input] of KVUE_GRAPHS) {
      const root = path.join(dir, String(Object.keys(texts).length));
      for (const [name, text] of Object.entries(files)) {
        fs.mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
        fs.writeFileSync(path.join(root, name), text);
      }
      const options = { input: { filename: path.join(root, entry), root, ...input },
        output: { outDir: path.join(root, 'out'), extname: 'ets', noColor: true, ...output } };
      const result = JSON.parse(await zek.bundleArkTS(Buffer.from(JSON.stringify(options))));
      texts[what] = fs.readFileSync(path.join(root, 'out', result.filename), 'utf8');
      assert.deepStrictEqual(arktsErrors(texts[what]), [], `${what}\n${texts[what]}`);
    }
    assert.deepStrictEqual(arktsTypeErrors(texts), [], Object.values(texts).join('\n'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
