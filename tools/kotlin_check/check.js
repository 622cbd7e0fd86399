'use strict';
// Compiles the toKotlinCode output of a set of sources with kotlinc in one run and lists the
// compile errors per source, then a census of the errors by cause. Not part of the test suite:
// kotlinc is slow and not on every machine.
//
//   node tools/kotlin_check/check.js [--kotlinc PATH] [--keep DIR] [--only N,...] [extra.zek ...]
//   node tools/kotlin_check/check.js --given-only [--kotlinc PATH] [--keep DIR] file.zek ...
//   node tools/kotlin_check/check.js --bundles [--kotlinc PATH] [--keep DIR] [--only N,...]
//
// With --bundles the sources are instead the bundles the Node bundle tests make: each Kotlin
// bundle is compiled as above, each ArkTS bundle is parsed with TypeScript's parser and each
// Swift bundle with tree-sitter's Swift grammar (tests/node/swift_reader.js, its listed false
// alarms taken out), whose syntax errors are listed per bundle.
//
// Sources: every toKotlinCode call of the Node Kotlin tests (recorded while they run), the
// programs in examples/, the parser fixtures, the programs beside this script (everyday code of
// the dialect) and any file given; then the page-component bundles: every bundleKotlin call of
// the Node kvue tests, and each app of pages/ beside this script (a directory of sources with a
// graph.json naming its entry and its input and output options), bundled with bundleKotlin; with
// --given-only, the files given alone. A
// source the compiler refuses is listed with its message and not compiled. stubs.kt declares the
// runtime names the Kotlin text uses, and the free functions the test programs call without
// declaring them; stubs_pages.kt the page-component runtime; the other stubs_*.kt the packages
// that bundles import or name (the runtime's cloud SDK, an extension API the tests configure,
// an outside package of the bundle graphs, the package of a module artifact); Map and Set are
// imported by name, since Kotlin's own would win over a star import.
//
// The output is for Kotlin 1.4 or later, whose parameter lists may end in a comma and whose type
// inference solves nested generic calls together; an older kotlinc (Debian's is 1.3) gets those
// commas taken out and that inference turned on.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');

const root = path.resolve(__dirname, '..', '..');
const zek = require(root);

const args = process.argv.slice(2);
let kotlinc = 'kotlinc';
let keep = null;
let only = null;
let bundles = false;
let givenOnly = false;
const extra = [];
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--kotlinc') kotlinc = args[++i];
  else if (args[i] === '--bundles') bundles = true;
  else if (args[i] === '--given-only') givenOnly = true;
  else if (args[i] === '--keep') keep = args[++i];
  else if (args[i] === '--only') only = new Set(args[++i].split(',').map(Number));
  else extra.push(path.resolve(args[i]));
}

const work = keep ? path.resolve(keep) : fs.mkdtempSync(path.join(os.tmpdir(), 'zek-ktcheck-'));
fs.mkdirSync(work, { recursive: true });

// Sources from the Node tests: run each test file with the recorder preloaded.
const sources = [];
const seen = new Set();
const add = (label, input, output) => {
  const key = JSON.stringify([input.fileContent ?? input.filename, output]);
  if (seen.has(key)) return;
  seen.add(key);
  sources.push({ label, input, output });
};
// Runs a Node test file with the recorder preloaded: the records it wrote, one object each.
const recorded = (test) => {
  const log = path.join(work, `${test}.jsonl`);
  fs.rmSync(log, { force: true });
  spawnSync(process.execPath, ['-r', path.join(__dirname, 'record.js'), path.join(root, 'tests', 'node', test)],
    { env: { ...process.env, ZEK_KT_RECORD: log }, stdio: 'ignore' });
  if (!fs.existsSync(log)) return [];
  return fs.readFileSync(log, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
};
// A bundle is labelled by its graph: the files beside its entry (as the recorder found them:
// the test may have deleted the folder since), and the options that matter.
const graphLabel = (o, recordedNames = []) => {
  const dir = o.input.root;
  // A test that removes its folders when done leaves only the entry's name, unless the recorder
  // kept the graph's files.
  const names = recordedNames.length ? recordedNames : !fs.existsSync(dir) ? [path.relative(dir, o.input.filename)]
    : fs.readdirSync(dir, { recursive: true })
      .filter((f) => !f.startsWith('out') && !f.startsWith('maps') && fs.statSync(path.join(dir, f)).isFile());
  const output = { ...o.output };
  for (const k of ['outDir', 'extname', 'noColor', 'sourceMap']) delete output[k];
  const extras = Object.entries(output).map(([k, v]) => `${k}=${JSON.stringify(v)}`);
  return `${path.basename(dir)} {${names.join(', ')}}${extras.length ? ` ${extras.join(' ')}` : ''}`;
};
const arkts = [];
const swift = [];
if (bundles) {
  const seenText = new Set();
  for (const o of recorded('bundle.test.js')) {
    const label = `${o.bundle} ${graphLabel(o.options, o.files || [])}`;
    if (o.bundle === 'bundleKotlin') {
      const key = JSON.stringify([o.code]);
      if (seen.has(key)) continue;
      seen.add(key);
      sources.push({ label, code: o.code });
    } else if (!seenText.has(o.code)) {
      seenText.add(o.code);
      (o.bundle === 'bundleArkTS' ? arkts : swift).push({ label, code: o.code });
    }
  }
}
for (const test of bundles || givenOnly ? [] : ['kotlin.test.js', 'kotlin_source_map.test.js']) {
  for (const o of recorded(test)) {
    if (o.input?.fileContent === undefined) continue;
    add(`${test}: ${o.input.fileContent.split('\n')[0].slice(0, 60)}`, o.input, o.output || {});
  }
}
const files = bundles ? [] : givenOnly ? extra : [
  ...fs.readdirSync(path.join(root, 'examples')).filter((f) => /\.(zek|ts)$/.test(f)).map((f) => path.join(root, 'examples', f)),
  ...fs.readdirSync(path.join(root, 'tests', 'fixtures', 'parser')).filter((f) => /\.(zek|ts|tsx)$/.test(f))
    .map((f) => path.join(root, 'tests', 'fixtures', 'parser', f)),
  ...fs.readdirSync(path.join(__dirname, 'programs')).map((f) => path.join(__dirname, 'programs', f)),
  ...extra,
];
// A file of cases (each from a `// case: name` line to the next, as in tests/fixtures/readers)
// is compiled case by case: each is a program of its own.
for (const f of files) {
  const text = fs.readFileSync(f, 'utf8');
  const cases = text.split(/^(?=\/\/ case: )/m).filter((c) => c.startsWith('// case: '));
  if (cases.length === 0) add(path.relative(root, f), { filename: f, root: path.dirname(f), fileContent: text }, {});
  // Each case's places are counted from its own first line, in a file named after it.
  for (const [n, c] of cases.entries()) {
    add(`${path.relative(root, f)}: ${c.slice(9, c.indexOf('\n'))}`,
      { filename: f.replace(/(\.\w+)$/, `.case${n}$1`), root: path.dirname(f), fileContent: c.slice(c.indexOf('\n') + 1) }, {});
  }
}
// Page components: the bundles of the Node kvue tests, and the apps beside this script.
const pageGraphs = [];
const skipped = [];
if (!bundles && !givenOnly) {
  // A plug-in build makes native components (their platform classes are not stubbed), and a
  // bundle that is neither an app nor a module leaves the page classes uncompleted: both are
  // listed, not compiled.
  for (const o of recorded('kvue.test.js')) {
    if (o.bundle !== 'bundleKotlin' || seen.has(JSON.stringify([o.code]))) continue;
    seen.add(JSON.stringify([o.code]));
    const label = `kvue.test.js bundleKotlin ${graphLabel(o.options)}`;
    if (o.options.input.pluginId) skipped.push({ label, why: 'a plug-in build: native components' });
    else if (!o.options.output.isApp && !o.options.output.isModule) skipped.push({ label, why: 'neither isApp nor isModule: the classes stay uncompleted' });
    else sources.push({ label, code: o.code });
  }
  const pages = path.join(__dirname, 'pages');
  for (const name of fs.readdirSync(pages).sort()) {
    const dir = path.join(pages, name);
    const graph = JSON.parse(fs.readFileSync(path.join(dir, 'graph.json'), 'utf8'));
    pageGraphs.push({ label: `pages/${name}`, dir, graph });
  }
}

const packaged = (code, i) => {
  // A name the bundle qualifies by its package (a top-level function a member of its name
  // hides) is qualified by the one it gets.
  const asked = /^package (.*)$/m.exec(code);
  if (asked) code = code.split(`${asked[1]}.`).join(`zc.s${i}.`);
  const lines = code.replace(/^package .*\n/m, '').split('\n');
  const at = lines.findIndex((l) => !l.startsWith('@file:'));
  lines.splice(at, 0, `package zc.s${i}`);
  return lines.join('\n');
};

// Lists the syntax errors TypeScript's parser finds in each ArkTS bundle.
const parseArkTS = () => {
  const ts = require(path.join(root, 'node_modules', 'typescript'));
  let failing = 0;
  for (const [i, a] of arkts.entries()) {
    if (only && !only.has(i)) continue;
    const file = ts.createSourceFile(`a${i}.ts`, a.code, ts.ScriptTarget.Latest, true, ts.ScriptKind.TS);
    const lines = a.code.split('\n');
    if (file.parseDiagnostics.length === 0) continue;
    failing++;
    console.log(`[a${i}] ${a.label}`);
    for (const d of file.parseDiagnostics) {
      const { line, character } = file.getLineAndCharacterOfPosition(d.start);
      console.log(`  ${line + 1}:${character + 1}: ${ts.flattenDiagnosticMessageText(d.messageText, ' ')}\n      | ${lines[line].trim()}`);
    }
  }
  console.log(`\n${arkts.length} ArkTS bundles parsed (${failing} with syntax errors).\n`);
};

// Lists the syntax errors tree-sitter's Swift grammar finds in each Swift bundle.
const parseSwift = () => {
  const { swiftSyntaxErrors } = require(path.join(root, 'tests', 'node', 'swift_reader.js'));
  let failing = 0;
  for (const [i, a] of swift.entries()) {
    if (only && !only.has(i)) continue;
    const errors = swiftSyntaxErrors(a.code);
    if (errors.length === 0) continue;
    failing++;
    const lines = a.code.split('\n');
    console.log(`[w${i}] ${a.label}`);
    for (const e of errors) console.log(`  ${e}\n      | ${(lines[Number(e.split(':')[0]) - 1] || '').trim()}`);
  }
  console.log(`\n${swift.length} Swift bundles parsed (${failing} with syntax errors).\n`);
};

(async () => {
  if (bundles) {
    parseArkTS();
    parseSwift();
  }
  const kt = [];
  const refused = [];
  for (const g of pageGraphs) {
    const out = path.join(work, 'pages', path.basename(g.dir));
    const options = {
      input: { filename: path.join(g.dir, g.graph.entry), root: g.dir, ...(g.graph.input || {}) },
      output: { extname: 'kt', ...(g.graph.output || {}), outDir: out, noColor: true },
    };
    try {
      const result = JSON.parse(await zek.bundleKotlin(Buffer.from(JSON.stringify(options))));
      sources.push({ label: g.label, code: fs.readFileSync(path.join(out, result.filename), 'utf8') });
    } catch (e) {
      refused.push({ i: 'p', s: g, message: e.message.split('\n').map((l) => l.trim()).filter(Boolean).join(' | ') });
    }
  }
  const version = spawnSync(kotlinc, ['-version'], { encoding: 'utf8' });
  const [major, minor] = (/kotlinc-jvm (\d+)\.(\d+)/.exec(`${version.stdout}${version.stderr}`) || [0, 9, 9]).slice(1).map(Number);
  const trailingCommas = major > 1 || minor >= 4;
  for (const [i, s] of sources.entries()) {
    if (only && !only.has(i)) continue;
    const output = { ...s.output, noColor: true, package: `zc.s${i}` };
    const options = Buffer.from(JSON.stringify({ input: s.input, output }));
    try {
      const printed = s.code ?? JSON.parse(await zek.toKotlinCode(options)).code;
      // A bundle is printed without a package, or with the one it was asked for: each gets its
      // own, after the file annotations that must come first.
      let code = (s.code === undefined ? printed : packaged(printed, i))
        .replace(/^(package zc\.s\d+)$/m, '$1\nimport stubs.*\nimport stubs.Map\nimport stubs.Set');
      if (!trailingCommas) code = code.replace(/,(\n *\))/g, '$1');
      if (code.length > 65536) {
        refused.push({ i, s, message: `skipped: ${code.length} bytes of Kotlin is more than kotlinc takes in one piece` });
        continue;
      }
      const file = path.join(work, `s${i}.kt`);
      fs.writeFileSync(file, code);
      kt.push({ i, s, file, code: code.split('\n') });
    } catch (e) {
      refused.push({ i, s, message: e.message.split('\n').map((l) => l.trim()).filter(Boolean).join(' | ') });
    }
  }
  // Every stubs*.kt beside this script: one file per package that the Kotlin text imports.
  const stubFiles = fs.readdirSync(__dirname).filter((f) => /^stubs.*\.kt$/.test(f)).sort().map((f) => path.join(__dirname, f));
  const run = spawnSync(kotlinc, [...(trailingCommas ? [] : ['-XXLanguage:+NewInference']), '-nowarn', '-d', path.join(work, 'classes'), ...stubFiles, ...kt.map((k) => k.file)],
  { encoding: 'utf8', maxBuffer: 1 << 28, env: { ...process.env, JAVA_OPTS: process.env.JAVA_OPTS || '-Xmx2g' } });
  let text = `${run.stdout}\n${run.stderr}`;
  // kotlinc checks the JVM signatures (a property's accessors against a method of one name)
  // only once the sources it was given are free of other errors: the sources without any get
  // a second run of their own when the first one had errors.
  const named = (t) => new Set(t.split('\n').map((l) => /^(.*?\.kt):\d+:\d+: error: /.exec(l)).filter(Boolean)
    .map((m) => path.resolve(m[1])));
  const failed = named(text);
  const clean = kt.filter((k) => !failed.has(path.resolve(k.file)));
  if (failed.size > 0 && clean.length > 0 && ![...failed].some((f) => stubFiles.includes(f))) {
    const again = spawnSync(kotlinc, [...(trailingCommas ? [] : ['-XXLanguage:+NewInference']), '-nowarn', '-d',
      path.join(work, 'classes2'), ...stubFiles, ...clean.map((k) => k.file)],
    { encoding: 'utf8', maxBuffer: 1 << 28, env: { ...process.env, JAVA_OPTS: process.env.JAVA_OPTS || '-Xmx2g' } });
    text += `\n${again.stdout}\n${again.stderr}`;
  }
  // Kotlin 1.3 under its new inference finds no getValue for a member of type Any? delegated to
  // a map (`open var x: Any? by \`$inject\``), which Kotlin 1.4 reads (and 1.3's old inference,
  // which fails on the nested generic calls instead): those errors are listed apart as false
  // alarms of that compiler, not counted.
  const falseAlarms = [];
  if (!trailingCommas) {
    text = text.split('\n').filter((l) => {
      const m = /^(.*?\.kt):(\d+):\d+: error: (property delegate must have a 'getValue\(.*)$/.exec(l);
      const k = m && kt.find((s) => path.resolve(s.file) === path.resolve(m[1]));
      if (!k || !/: Any\? by /.test(k.code[+m[2] - 1] || '')) return true;
      falseAlarms.push(`[s${k.i}] ${k.s.label}\n  ${m[2]}: ${(k.code[+m[2] - 1] || '').trim()}`);
      return false;
    }).join('\n');
  }
  const errors = new Map();
  const census = new Map();
  const cause = (m) => m
    .replace(/unresolved reference: .*/, 'unresolved reference: X')
    .replace(/'[^']*'/g, "'X'")
    .replace(/inferred type is .* but .* was expected/, 'inferred type is T but U was expected')
    .replace(/\b(public|private|internal|protected)? ?(final |open |abstract )?(fun|val|var) [^ ]+ .*/, '$3 X ...');
  for (const line of text.split('\n')) {
    const m = /^(.*?\.kt):(\d+):(\d+): error: (.*)$/.exec(line);
    if (!m) continue;
    const file = path.resolve(m[1]);
    if (!errors.has(file)) errors.set(file, []);
    errors.get(file).push({ line: +m[2], col: +m[3], message: m[4] });
    const c = stubFiles.includes(file) ? `${path.basename(file)}: ${m[4]}` : cause(m[4]);
    census.set(c, (census.get(c) || 0) + 1);
  }
  for (const k of skipped) console.log(`[-] ${k.label}\n  not compiled: ${k.why}`);
  for (const r of refused) console.log(`[s${r.i}] ${r.s.label}\n  refused: ${r.message}`);
  let failing = 0;
  for (const k of kt) {
    const list = errors.get(path.resolve(k.file));
    if (!list) continue;
    failing++;
    console.log(`[s${k.i}] ${k.s.label}  (${k.file})`);
    for (const e of list) console.log(`  ${e.line}:${e.col}: ${e.message}\n      | ${(k.code[e.line - 1] || '').trim()}`);
  }
  for (const f of stubFiles) if (errors.has(f)) console.log(`${path.basename(f)} has errors:`, errors.get(f));
  if (falseAlarms.length > 0) {
    console.log('\nFalse alarms of kotlinc 1.3 (a member of type Any? delegated to a map, which Kotlin 1.4 reads):');
    for (const a of falseAlarms) console.log(a);
  }
  console.log(`\n${kt.length} sources compiled (${failing} with errors), ${refused.length} refused by the compiler.`);
  console.log('Errors by cause:');
  for (const [c, n] of [...census].sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1))) console.log(`  ${String(n).padStart(4)}  ${c}`);
  if (run.status !== 0 && errors.size === 0) console.log(text);
  if (!keep) fs.rmSync(work, { recursive: true, force: true });
})();
