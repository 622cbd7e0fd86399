'use strict';
// The Kotlin source maps read by an independent consumer (the source-map package, used here
// only to read our output): every mapped point leads back into the source, a recorded name is
// the identifier the source holds at that point, and an identifier of the source written into
// the Kotlin text is mapped to that same identifier. Programs come from the fixtures; the
// maps come from toKotlinCode and from the map file toKotlin writes.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { SourceMapConsumer } = require('source-map');
const zek = require('../..');

const FIXTURES = path.join(__dirname, '..', 'fixtures', 'kotlin_source_map');

// Words of either language that the printer writes for its own constructs (a when branch for
// a case, a return the async lowering builds): they may stand for other source text, so only
// the program's own identifiers are held to their place.
const KEYWORDS = new Set(`as async await break case catch class companion const constructor continue default do else
  enum export extends false finally for fun function if implements import in interface is let new null object of open
  override package private protected public readonly return run static super suspend switch this throw true try typeof
  val var when while`.split(/\s+/));

const WORD = /^[A-Za-z_$][A-Za-z0-9_$]*/;
const startsWord = (text, word) => text.startsWith(word) && !/^[A-Za-z0-9_$]/.test(text.slice(word.length));

// Checks every mapping of `map` (a parsed map) from `code` back to `source`; returns the
// identifiers whose generated occurrences were checked at a mapped point.
async function checkMap(map, code, source, sourceName) {
  const generatedLines = code.split('\n');
  const sourceLines = source.split('\n');
  const sourceIdents = new Set((source.match(/[A-Za-z_$][A-Za-z0-9_$]*/g) || []).filter((w) => !KEYWORDS.has(w)));
  const mappings = [];
  const consumer = await new SourceMapConsumer(map);
  try {
    consumer.eachMapping((m) => mappings.push(m));
  } finally {
    consumer.destroy();
  }
  assert.ok(mappings.length > 0, 'the map has points');
  // Several points may share a generated position (a statement and its first token): the
  // position leads back right when one of them does.
  const atPosition = new Map();
  for (const m of mappings) {
    const where = `${m.generatedLine}:${m.generatedColumn}`;
    assert.strictEqual(m.source, sourceName, `${where}: source`);
    const generatedLine = generatedLines[m.generatedLine - 1];
    assert.ok(generatedLine !== undefined && m.generatedColumn <= generatedLine.length, `${where}: inside the code`);
    const sourceLine = sourceLines[m.originalLine - 1];
    assert.ok(sourceLine !== undefined && m.originalColumn <= sourceLine.length,
      `${where}: ${m.originalLine}:${m.originalColumn} lies inside the source`);
    const original = sourceLine.slice(m.originalColumn);
    if (m.name) {
      assert.ok(startsWord(original, m.name),
        `${where}: the name ${m.name} is what the source holds at ${m.originalLine}:${m.originalColumn} ("${original.slice(0, 20)}")`);
    }
    if (!atPosition.has(where)) atPosition.set(where, []);
    atPosition.get(where).push(original);
  }
  const checked = new Set();
  for (const [where, originals] of atPosition) {
    const [line, column] = where.split(':').map(Number);
    const generated = generatedLines[line - 1].slice(column);
    const ident = WORD.exec(generated);
    if (ident && sourceIdents.has(ident[0])) {
      assert.ok(originals.some((o) => startsWord(o, ident[0])),
        `${where}: ${ident[0]} leads back to ${JSON.stringify(originals.map((o) => o.slice(0, 20)))}`);
      checked.add(ident[0]);
    } else if (/^["']/.test(generated)) {
      assert.ok(originals.some((o) => /^["'`]/.test(o)), `${where}: a string leads back to a string`);
    } else if (/^[0-9]/.test(generated)) {
      const number = /^[0-9.]+/.exec(generated)[0];
      assert.ok(originals.some((o) => o.startsWith(number)), `${where}: ${number} leads back to itself`);
    }
  }
  return checked;
}

const programs = [
  ['classes.zek', ['Counter', 'value', 'add', 'step', 'total', 'xs', 'sum', 'x', 'console', 'log']],
  ['control_flow.zek', ['route', 'code', 'message', 'retries', 'err', 'i']],
  ['declarations.zek', ['Mode', 'Idle', 'Busy', 'Done', 'Item', 'id', 'label', 'Store', 'name', 'size', 'grow', 'by',
    'load', 'found', 'fetchItem', 'items', 'item', 'count']],
];

test('toKotlinCode maps: every point leads back to its source token', async () => {
  for (const [file, idents] of programs) {
    const source = fs.readFileSync(path.join(FIXTURES, file), 'utf8');
    const result = JSON.parse(await zek.toKotlinCode(Buffer.from(JSON.stringify({
      input: { filename: `/p/${file}`, root: '/p', fileContent: source },
      output: { noColor: true, sourceMap: 'maps' },
    }))));
    const checked = await checkMap(JSON.parse(result.map), result.code, source, `/p/${file}`);
    for (const ident of idents) assert.ok(checked.has(ident), `${file}: ${ident} is written at a mapped point`);
  }
});

test('toKotlin map files: the points lead back through the banner, header and package lines', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-kotlin-map-'));
  try {
    for (const [file, idents] of programs) for (const banner of [undefined, '// generated\n// do not edit']) {
      const source = fs.readFileSync(path.join(FIXTURES, file), 'utf8');
      const result = JSON.parse(await zek.toKotlin(Buffer.from(JSON.stringify({
        input: { filename: `/p/src/${file}`, root: '/p', fileContent: source },
        output: { outDir: path.join(dir, 'out'), extname: 'kt', sourceMap: path.join(dir, 'maps'), split: true,
          package: 'com.example', noColor: true, banner, footer: banner && '// end' },
      }))));
      const code = fs.readFileSync(path.join(dir, 'out', result.filename), 'utf8');
      assert.ok(code.split('\n')[banner ? 3 : 1] === 'package com.example', `${file}: the package line`);
      const map = JSON.parse(fs.readFileSync(path.join(dir, 'maps', `${result.filename}.map`), 'utf8'));
      const checked = await checkMap(map, code, source, `/p/src/${file}`);
      for (const ident of idents) assert.ok(checked.has(ident), `${file}: ${ident} is written at a mapped point`);
    }
  } finally {
    fs.rmSync(dir, { recursive: true });
  }
});

// Casts the Kotlin road adds have no keyword in the source: their points stay within the
// statement they belong to (or the annotation their type comes from) instead of running on
// past the operand into the statements after it.
test('toKotlinCode maps: an added cast points into its own statement', async () => {
  const cases = [
    ['const a: number[] = [1]\nlog(a);\n', 'as ZEKArray<Number>'],
    ['log(typeof 5);\nlog(2);\n', '5 as Int'],
    ['interface I { s?: { w: number } }\nconst b: I = { s: { w: 1 } }\nlog(b);\n', 'as ZEKJSONObject'],
    ['const a: number = 1\nconst b = a as number\nlog(b);\n', 'a as Number'],
  ];
  for (const [source, cast] of cases) {
    const result = JSON.parse(await zek.toKotlinCode(Buffer.from(JSON.stringify({
      input: { filename: '/p/a.zek', root: '/p', fileContent: source },
      output: { noColor: true, sourceMap: 'maps' },
    }))));
    const castLine = result.code.split('\n').findIndex((l) => l.includes(cast)) + 1;
    assert.ok(castLine > 0, `${cast} is printed:\n${result.code}`);
    const points = [];
    const consumer = await new SourceMapConsumer(JSON.parse(result.map));
    try {
      consumer.eachMapping((m) => { if (m.generatedLine === castLine) points.push(m); });
    } finally {
      consumer.destroy();
    }
    points.sort((a, b) => a.generatedColumn - b.generatedColumn);
    const statement = points[0].originalLine;
    for (const m of points) {
      assert.ok(m.originalLine <= statement, `${JSON.stringify(source)}: ${castLine}:${m.generatedColumn} ` +
        `leads back to line ${m.originalLine}, past the statement on line ${statement}`);
    }
  }
});
