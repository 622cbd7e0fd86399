'use strict';
// Option text that would reach paths or code on the compile roads: what is refused, with
// nothing written outside the output directory and the source file left untouched; inputs
// that are no regular files are refused at once instead of holding a worker thread.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
// Every Swift text a call here produces is read by an independent Swift grammar.
const zek = require('./swift_reader').readingSwift(require('../..'));

const buf = (o) => Buffer.from(JSON.stringify(o));

function filesBelow(dir) {
  const out = [];
  const walk = (d) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const p = path.join(d, e.name);
      if (e.isDirectory()) walk(p);
      else out.push(path.relative(dir, p));
    }
  };
  walk(dir);
  return out.sort();
}

test('toKotlin: path, package and import options that escape are refused, nothing written', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-paths-'));
  try {
    const root = path.join(dir, 'src');
    fs.mkdirSync(root);
    const filename = path.join(root, 'a.zek');
    fs.writeFileSync(filename, 'let a = 1\n');
    const outDir = path.join(dir, 'out');
    const call = (input, output) => zek.toKotlin(buf({
      input: { filename, root, ...input }, output: { outDir, extname: 'kt', noColor: true, ...output } }));
    const refused = [
      [{}, { extname: 'kt/../../escaped' }, /extname `kt\/..\/..\/escaped` holds a path separator/],
      [{ filename: filename + '\0.kt' }, {}, /option `filename` holds a NUL byte/],
      [{}, { sourceMap: path.join(dir, 'maps') + '\0' }, /option `sourceMap` holds a NUL byte/],
      [{}, { outFilename: '.' }, /names a directory/],
      [{}, { outFilename: 'sub/' }, /names a directory/],
      [{}, { outFilename: '  ' }, /is empty/],
      [{}, { outFilename: '.manifest.json', split: true }, /manifest/],
      [{}, { package: 'a\nfun evil() {}' }, /package `a\nfun evil\(\) \{\}` is not a Kotlin package name/],
      [{}, { package: 'com.a\u00a0b' }, /package `com.a\u00a0b` is not a Kotlin package name/],
      [{}, { imports: ['in.x'] }, /import source "in.x" is not a package path/],
      [{}, { imports: ['kotlin.*.math'] }, /import source "kotlin.\*.math" is not a package path/],
    ];
    for (const [input, output, message] of refused) await assert.rejects(call(input, output), message);
    await assert.rejects(zek.toKotlinCode(buf({ input: { filename: '/p/a.zek', fileContent: 'let a = 1' },
      output: { package: 'x;y' } })), /is not a Kotlin package name/);
    assert.deepStrictEqual(filesBelow(dir), ['src/a.zek']);
    assert.strictEqual(fs.readFileSync(filename, 'utf8'), 'let a = 1\n');
    // An empty outFilename on the Kotlin road still names the derived file.
    const ok = JSON.parse(await call({}, { outFilename: '', package: 'com.example' }));
    assert.strictEqual(ok.filename, 'a.kt');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('inputs that are no regular files are refused at once', { timeout: 20000 }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-fifo-'));
  try {
    const fifo = path.join(dir, 'pipe.zek');
    execFileSync('mkfifo', [fifo]);
    const link = path.join(dir, 'link.zek');
    fs.symlinkSync(fifo, link);
    for (const filename of [fifo, link, '/dev/zero', dir]) {
      for (const fn of ['toKotlinCode', 'toKotlin', 'toCpp']) {
        await assert.rejects(zek[fn](buf({ input: { filename, root: dir }, output: { outDir: dir, extname: 'kt' } })),
          /not a regular file/, `${fn} ${filename}`);
      }
      // An artifact's declaration file that is no regular file is passed over, as a missing one is.
      const artifact = { name: 'kiv-a', package: 'com.kiv.a', scopedSlots: [], declaration: filename };
      const printed = JSON.parse(await zek.toKotlinCode(buf({ input: { filename: path.join(dir, 'a.zek'), fileContent: 'let a = 1' },
        output: { transform: { kivModulesArtifacts: [artifact] } } })));
      assert.strictEqual(printed.code, 'var a: Number = 1\n', filename);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('file functions: a map that cannot be written leaves the code of the last compile and nothing else', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-halfway-'));
  try {
    const filename = path.join(dir, 'src', 'a.zek');
    const maps = path.join(dir, 'maps');
    for (const [fn, extname] of [['toKotlin', 'kt'], ['toSwift', 'swift'], ['toArkTS', 'ets'], ['toCpp', 'cpp']]) {
      const outDir = path.join(dir, `out-${fn}`);
      const call = (source) => zek[fn](buf({ input: { filename, root: dir, fileContent: source },
        output: { outDir, extname, sourceMap: maps, noColor: true } }));
      // A file where the map directory goes: the first compile writes no code without its map.
      fs.writeFileSync(maps, 'not a directory');
      await assert.rejects(call('export const a = 1\n'), /maps\/src: Not a directory/, fn);
      assert.deepStrictEqual(filesBelow(dir), ['maps'], fn);
      // After a compile that wrote both, a failing one leaves both as they were.
      fs.rmSync(maps);
      await call('export const a = 1\n');
      const written = filesBelow(dir).map((f) => [f, fs.readFileSync(path.join(dir, f), 'utf8')]);
      fs.rmSync(maps, { recursive: true });
      fs.writeFileSync(maps, 'not a directory');
      await assert.rejects(call('export const b = 2\n'), /Not a directory/, fn);
      assert.deepStrictEqual(filesBelow(dir).map((f) => [f, fs.readFileSync(path.join(dir, f), 'utf8')]),
        written.filter(([f]) => !f.startsWith('maps/')).concat([['maps', 'not a directory']]).sort(), fn);
      fs.rmSync(maps);
      fs.rmSync(outDir, { recursive: true });
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
