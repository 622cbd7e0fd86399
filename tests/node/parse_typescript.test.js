'use strict';
// parse() beside TypeScript's own parser, on one table: every valid row parses in both, and every
// error row gets our message at a place where TypeScript reports too (its parser, or for `checker`
// rows its grammar checks, which refuse what its parser lets through).
const test = require('node:test');
const assert = require('node:assert');
const ts = require('typescript');
const zek = require('../..');

const opts = (tsx) => Buffer.from(JSON.stringify({ tsx, noColor: true }));

// Our first error, read from the report: its message, line, column and underlined length.
function firstError(report) {
  const lines = report.split('\n');
  const at = lines.findIndex((l) => /^\s*--> /.test(l));
  const [, line, col] = lines[at].match(/:(\d+):(\d+)$/);
  const carets = lines.slice(at + 1).find((l) => /^\s*\|\s*\^/.test(l));
  return {
    message: lines[at - 1].replace(/^\s*x /, ''),
    line: +line,
    col: +col,
    len: carets ? carets.match(/\^+/)[0].length : 1,
    count: lines.filter((l) => /^\s*--> /.test(l)).length,
  };
}

// Where TypeScript reports on `src`: its parser, and with `checker` its grammar checks too.
function tsPlaces(src, tsx, checker) {
  const name = tsx ? '/a.tsx' : '/a.ts';
  const sf = ts.createSourceFile(name, src, ts.ScriptTarget.Latest, true, tsx ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  let diags = sf.parseDiagnostics;
  if (checker) {
    const host = {
      getSourceFile: (f) => (f === name ? sf : undefined), writeFile() {}, getDefaultLibFileName: () => '/lib.d.ts',
      useCaseSensitiveFileNames: () => true, getCanonicalFileName: (f) => f, getCurrentDirectory: () => '/',
      getNewLine: () => '\n', fileExists: (f) => f === name, readFile: () => undefined,
    };
    const program = ts.createProgram([name], {
      noLib: true, noResolve: true, target: ts.ScriptTarget.Latest, jsx: ts.JsxEmit.Preserve,
      moduleDetection: ts.ModuleDetectionKind.Force, experimentalDecorators: true,
    }, host);
    // Grammar errors only: without a library every name is unknown to the checker.
    const grammar = (d) => (d.code >= 1000 && d.code < 2000) || (d.code >= 17000 && d.code < 19000);
    diags = [...diags, ...program.getSemanticDiagnostics(sf).filter(grammar)];
  }
  return diags.map((d) => {
    const p = sf.getLineAndCharacterOfPosition(d.start);
    return { line: p.line + 1, col: p.character + 1, text: ts.flattenDiagnosticMessageText(d.messageText, ' ') };
  });
}

const VALID = [
  // A line break ends an arrow with a block body before an operator: it is no operand.
  ['let g = () => {}\n-1'], ['let g = () => {}\n+x'], ['let g = () => {}\n/re/.test(y)'], ['let g = () => {}\n<T>(x)'],
  ['let g = async () => {}\n-1'], ['let g = <T,>() => {}\n-1'], ['let g = () => {}\n<a/>', true],
  // `static` stays a modifier across a line break before a member name.
  ['class C { static\n x = 1 }'], ['class C { static\n m() {} }'], ['class C { static\n = 1 }'], ['class C { static\n }'],
  // A TypeScript parameter named `this`.
  ['function f(this: T, a) {}'], ['class C { constructor(this: C) {} m(this: C) {} }'], ['interface I { m(this: I): void }'],
  ['let x: (this: T) => void'],
  // `type` and `declare` before a line break are statements of their own.
  ['type\nFoo = 1'], ['declare\nconst x = 1'],
  ['@dec class C {}'], ['@dec function f() {}'], ['@dec export function f() {}'], ['x = @dec class {};'],
  ['x = <a b="1" />;', true], ['x = < a />;', true],
  // Kept as ECMAScript has it: a `#!` first line is skipped.
  ['#!/usr/bin/env node\nlet x = 1'],
];

// [source, tsx, message, our place "line:col", extra]: extra.checker when TypeScript's grammar
// checks refuse what its parser lets through; extra.tsAt where TypeScript's first report stands
// elsewhere (said why beside the row); extra.count when the number of our reports matters.
const ERRORS = [
  ['let g = () => {} - 1', false, 'Expected a semicolon', '1:18'],
  ['let g = <T,>() => {} - 1', false, 'Expected a semicolon', '1:22'],
  ['x = ()', false, 'Parenthesized expression cannot be empty', '1:5'],
  ['x = ();', false, 'Parenthesized expression cannot be empty', '1:5'],
  ['x = () * 2', false, 'Parenthesized expression cannot be empty', '1:5'],
  ['x = `abc', false, 'Unterminated template', '1:5'],
  ['x = /abc', false, 'Unterminated regexp literal', '1:5'],
  ['x = [1,', false, "Expected ']', got '<eof>'", '1:7'],
  ['x = import.foo', false, 'Unexpected token `foo`. Expected meta', '1:12', { checker: true }],
  ['x = import.foo;', false, 'Unexpected token `foo`. Expected meta', '1:12', { checker: true }],
  ['x = * 2', false, 'Expression expected', '1:5'],
  // JSX at the start of an assignment expression: the element's own fault.
  ['x = <a b={} />;', true, 'JSX attributes must only be assigned a non-empty expression', '1:10', { checker: true }],
  ['f(<a b={} />);', true, 'JSX attributes must only be assigned a non-empty expression', '1:8', { checker: true }],
  ['function f() { return <a b={} /> }', true, 'JSX attributes must only be assigned a non-empty expression', '1:28',
    { checker: true }],
  ['x = <>text</a>;', true, 'Expected corresponding JSX closing tag for <>', '1:11'],
  ['x = <a><b></a>;', true, 'Expected corresponding JSX closing tag for <b>', '1:8'],
  ['x = <a></b>;', true, 'Expected corresponding JSX closing tag for <a>', '1:8'],
  ['x = <a>{1 +}</a>;', true, 'Expression expected', '1:12'],
  // Words reserved in all code name nothing.
  ['export const this = 1', false, 'Unexpected token `this`. Expected an identifier', '1:14'],
  ['const if = 1', false, 'Unexpected token `if`. Expected an identifier', '1:7'],
  ['const {a: this} = o', false, 'Unexpected token `this`. Expected an identifier', '1:11'],
  ['function f({a: this}) {}', false, 'Unexpected token `this`. Expected an identifier', '1:16'],
  ['try {} catch (this) {}', false, 'Unexpected token `this`. Expected an identifier', '1:15'],
  ['function this() {}', false, 'Unexpected token `this`. Expected an identifier', '1:10'],
  ['x = function this() {}', false, 'Unexpected token `this`. Expected an identifier', '1:14'],
  ['class if {}', false, 'Unexpected token `if`. Expected an identifier', '1:7'],
  ['x = class this {}', false, 'Unexpected token `this`. Expected an identifier', '1:11'],
  ['export enum if { A }', false, 'Unexpected token `if`. Expected an identifier', '1:13'],
  ['const enum if { A }', false, 'Unexpected token `if`. Expected an identifier', '1:12'],
  ['interface if {}', false, 'Unexpected token `if`. Expected an identifier', '1:11'],
  // TypeScript first reports the `export`, then the name.
  ['export interface new {}', false, 'Unexpected token `new`. Expected an identifier', '1:18'],
  ['type if = number', false, 'Unexpected token `if`. Expected an identifier', '1:6'],
  ['declare function this(): void', false, 'Unexpected token `this`. Expected an identifier', '1:18'],
  // TypeScript reads `let` as a declaration out of place, then an `if` statement.
  ['let if = 1', false, 'Unexpected token `if`. Expected an identifier', '1:5', { tsAt: '1:1' }],
  ['let this = 1', false, 'Unexpected token `this`. Expected an identifier', '1:5', { tsAt: '1:1' }],
  // Decorators that nothing takes.
  ['@dec interface I {}', false, 'Leading decorators must be attached to a class declaration', '1:1', { checker: true }],
  // Reported before the errors of what follows them.
  ['@dec interface number {}', false, 'Leading decorators must be attached to a class declaration', '1:1',
    { checker: true }],
  ['@a @b enum E { A }', false, 'Leading decorators must be attached to a class declaration', '1:1', { checker: true }],
  ['@dec type T = number', false, 'Leading decorators must be attached to a class declaration', '1:1', { checker: true }],
  ['@dec const x = 1', false, 'Leading decorators must be attached to a class declaration', '1:1', { checker: true }],
  ['@dec export const x = 1', false, 'Leading decorators must be attached to a class declaration', '1:1',
    { checker: true }],
  ['@dec export default interface I {}', false, 'Leading decorators must be attached to a class declaration', '1:1',
    { checker: true }],
  ['@dec export { x };', false, 'Leading decorators must be attached to a class declaration', '1:1', { checker: true }],
  ['@dec import x from "y";', false, 'Leading decorators must be attached to a class declaration', '1:1',
    { checker: true }],
  ['class C { @d static {} }', false, 'Leading decorators must be attached to a class declaration', '1:11',
    { checker: true }],
  // TypeScript's parser expects a declaration after the decorator.
  ['@dec foo();', false, 'Leading decorators must be attached to a class declaration', '1:1', { tsAt: '1:5' }],
  ['x = class { abstract m(): void; }', false, 'Abstract methods can only appear within an abstract class.', '1:13',
    { checker: true, count: 1 }],
  // Kept as ECMAScript has them.
  ['"\\8"', false, 'Legacy decimal escape is not permitted in strict mode', '1:2'],
  ['class C { static static x }', false, "'static' modifier already seen.", '1:18'],
  ['x = { __proto__: 1, __proto__: 2 }', false,
    'Unexpected token `__proto__`. Expected at most one `__proto__` property in an object literal', '1:21',
    { checker: true }],
];

test('valid rows parse in both parsers', async () => {
  for (const [src, tsx = false] of VALID) {
    await assert.doesNotReject(zek.parse(src, opts(tsx)), `zek: ${JSON.stringify(src)}`);
    assert.deepStrictEqual(tsPlaces(src, tsx, false), [], `typescript: ${JSON.stringify(src)}`);
  }
});

test('error rows get their message where TypeScript reports too', async () => {
  for (const [src, tsx, message, place, extra = {}] of ERRORS) {
    const name = JSON.stringify(src);
    let report;
    await assert.rejects(zek.parse(src, opts(tsx)), (e) => ((report = e.message), true), name);
    const ours = firstError(report);
    assert.strictEqual(ours.message, message, name);
    assert.strictEqual(`${ours.line}:${ours.col}`, place, name);
    if (extra.count) assert.strictEqual(ours.count, extra.count, `${name}: number of reports`);
    const theirs = tsPlaces(src, tsx, extra.checker);
    if (extra.tsAt) {
      assert.strictEqual(`${theirs[0].line}:${theirs[0].col}`, extra.tsAt, `${name}: TypeScript's first report`);
      continue;
    }
    // The place is the underlined text; at the end of the input, also the end itself.
    const atEnd = ours.line === src.split('\n').length && ours.col + ours.len === src.split('\n').pop().length + 1;
    const inside = (d) => d.line === ours.line && d.col >= ours.col &&
                          (d.col < ours.col + ours.len || (atEnd && d.col === ours.col + ours.len));
    assert.ok(theirs.some(inside), `${name}: ours at ${place} (${ours.len}), TypeScript's: ${JSON.stringify(theirs)}`);
  }
});

const body = async (src, tsx = false) =>
  JSON.parse(await zek.parse(src, opts(tsx)), (k, v) => (k === 'span' ? undefined : v)).body;

test('the trees of the rows that TypeScript reads another way than before', async () => {
  // Two statements each: the arrow, then the operator's expression; `type`, then an assignment.
  assert.deepStrictEqual((await body('let g = () => {}\n-1')).map((s) => s.type),
    ['VariableDeclaration', 'ExpressionStatement']);
  assert.deepStrictEqual((await body('type\nFoo = 1')).map((s) => s.expression.type),
    ['Identifier', 'AssignmentExpression']);
  const [declare, decl] = await body('declare\nconst x = 1');
  assert.strictEqual(declare.expression.value, 'declare');
  assert.strictEqual(decl.declare, false);
  // One static field `x`.
  const [cls] = await body('class C { static\n x = 1 }');
  assert.deepStrictEqual(cls.body.map((m) => [m.key.value, m.isStatic]), [['x', true]]);
  // A function declaration keeps its decorators, exported or not.
  for (const src of ['@throws function h() {}', '@throws export function h() {}']) {
    const [item] = await body(src);
    const fn = item.declaration || item;
    assert.deepStrictEqual(fn.decorators.map((d) => d.expression.value), ['throws'], src);
  }
});
