'use strict';
// A class or interface whose bases lead back to it has no form in any target: every road that
// takes classes refuses it, naming the declaration and the place of its base, within a module
// and, in a bundle, across the modules' imports. Shapes that only look alike (a diamond of
// interfaces, a class extending an imported class of its own name) compile.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
// The Swift functions read what they write with the Swift grammar (swift_reader.js).
const zek = require('./swift_reader').readingSwift(require('../..'));
const tempDir = require('./temp_dirs')('zek-class-bases-');

const fileOptions = (code) => Buffer.from(JSON.stringify({
  input: { filename: '/p/a.zek', root: '/p', fileContent: code },
  output: { noColor: true },
}));
const ROADS = {
  toKotlinCode: (code) => zek.toKotlinCode(fileOptions(code)),
  toSwiftCode: (code) => zek.toSwiftCode(fileOptions(code)),
  toArkTSCode: (code) => zek.toArkTSCode(fileOptions(code)),
  toCppCode: (code) => zek.toCppCode(Buffer.from(JSON.stringify({ code }))),
};

const own = (what, name, base) => base
  ? `${what} \`${name}\` extends \`${base}\`, whose bases lead back to \`${name}\`: a ${what} cannot be its own base`
  : `${what} \`${name}\` extends itself: a ${what} cannot be its own base`;

test('every single-file road refuses a class or interface that is its own base', async () => {
  const refused = [
    ['class A extends A {}\n', own('class', 'A'), '1:17'],
    ['class A extends B {}\nclass B extends A {}\n', own('class', 'A', 'B'), '1:17'],
    ['export class A extends C {}\nclass B extends A {}\nclass C extends B {}\n', own('class', 'A', 'C'), '1:24'],
    ['interface I extends I {}\n', own('interface', 'I'), '1:21'],
    ['interface I {}\ninterface J extends K, I {}\ninterface K extends J {}\n', own('interface', 'J', 'K'), '2:21'],
  ];
  for (const [name, road] of Object.entries(ROADS)) {
    for (const [code, message, place] of refused) {
      await assert.rejects(road(code), (e) => {
        assert.strictEqual(e.code, 'GenericFailure', `${name}: ${code}`);
        assert.ok(e.message.includes(`${message} (at `) && e.message.includes(`:${place})`), `${name}: ${code}\n${e.message}`);
        return true;
      });
    }
  }
  // Bases that meet again or lead out of the module are no cycle.
  const compiled = [
    'interface A { a: number }\ninterface B extends A {}\ninterface C extends A {}\ninterface D extends B, C {}\n',
    'class A {}\nclass B extends A {}\nclass C extends B {}\n',
    "import { A as Base } from 'lib'\nexport class A extends Base {}\n",
  ];
  for (const name of ['toKotlinCode', 'toSwiftCode', 'toArkTSCode'])
    for (const code of compiled) await assert.doesNotReject(ROADS[name](code), `${name}: ${code}`);
});

// Writes the files into a fresh directory and bundles `main.zek` there with `fn`.
async function bundle(files, fn, extname) {
  const dir = tempDir();
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
  const options = {
    input: { filename: path.join(dir, 'main.zek'), root: dir },
    output: { outDir: path.join(dir, 'out'), extname, noColor: true },
  };
  return JSON.parse(await zek[fn](Buffer.from(JSON.stringify(options))));
}

test('every bundle refuses bases that lead back, also through imports', async () => {
  const refused = [
    [{ 'main.zek': 'export class A extends A {}\n' }, own('class', 'A'), 'main.zek:1:24'],
    [{ 'main.zek': "import { B } from './b'\nexport class A extends B {}\n",
      'b.zek': "import { A } from './main'\nexport class B extends A {}\n" }, own('class', 'A', 'B'), 'main.zek:2:24'],
    [{ 'main.zek': "import { J } from './j'\nexport interface I extends J { a: number }\nexport const x = 1\n",
      'j.zek': "import { I } from './main'\nexport interface J extends I {}\n" }, own('interface', 'I', 'J'), 'main.zek:2:28'],
  ];
  const compiled = [
    { 'main.zek': "import { A as Base } from './a'\nexport class A extends Base {}\n", 'a.zek': 'export class A {}\n' },
    { 'main.zek': "import { B, C } from './bc'\nexport interface D extends B, C {}\nexport const x = 1\n",
      'bc.zek': "import { A } from './a'\nexport interface B extends A {}\nexport interface C extends A {}\n",
      'a.zek': 'export interface A { a: number }\n' },
  ];
  for (const [fn, extname] of [['bundleKotlin', 'kt'], ['bundleSwift', 'swift'], ['bundleArkTS', 'ets']]) {
    for (const [files, message, place] of refused) {
      await assert.rejects(bundle(files, fn, extname), (e) => {
        assert.strictEqual(e.code, 'GenericFailure', `${fn}: ${place}`);
        assert.ok(e.message.includes(`${message} (at `) && e.message.includes(`${place})`), `${fn}: ${place}\n${e.message}`);
        return true;
      });
    }
    for (const files of compiled) await assert.doesNotReject(bundle(files, fn, extname), `${fn}: ${files['main.zek']}`);
  }
});
