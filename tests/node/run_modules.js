'use strict';
// Runs an ES module program as Node would, its TypeScript sources with their types stripped:
// `node --experimental-vm-modules run_modules.js <entry file> [<folder>]` prints, as one JSON
// array, the lines the program logs, then "uncaught <error name>" when it ends by throwing.
// Relative specifiers name files with or without their extension (or a folder's index file);
// bare ones name packages in the node_modules folders above the importer, or above <folder>
// when it is given (a bundle written elsewhere than its sources). A program that is a bundle
// finds the runtime objects its text constructs (ZEKJSONObject) among its globals.
// `run_modules.js --many '<JSON list of [entry, folder or null]>'` runs each program of the list
// in turn, each in a context of its own, and prints the list of their lines.
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const ts = require('typescript');

let lines = [];
const newContext = () => vm.createContext({
  console: { log: (...xs) => lines.push(xs.map(String).join(' ')) },
  // The runtime's JSON object: a plain object holding the literal's entries.
  ZEKJSONObject: class ZEKJSONObject {
    constructor(entries) {
      if (entries) Object.assign(this, entries);
    }
    static assign(target, ...sources) {
      return Object.assign(target, ...sources);
    }
  },
});

const SOURCE_EXTENSIONS = ['.ts', '.zek', '.ets', '.mts'];
const EXTENSIONS = [...SOURCE_EXTENSIONS, '.js', '.mjs', '.json'];

function isFile(file) {
  try {
    return fs.statSync(file).isFile();
  } catch {
    return false;
  }
}

function probe(base) {
  for (const candidate of [base, ...EXTENSIONS.map((e) => base + e), ...EXTENSIONS.map((e) => path.join(base, `index${e}`))])
    if (isFile(candidate)) return candidate;
  throw new Error(`cannot find ${base}`);
}

function resolve(specifier, importer) {
  if (specifier.startsWith('.') || specifier.startsWith('/')) return probe(path.resolve(path.dirname(importer), specifier));
  const [name, ...rest] = specifier.startsWith('@') ? [specifier.split('/').slice(0, 2).join('/'), ...specifier.split('/').slice(2)]
    : specifier.split('/');
  for (let dir = packages || path.dirname(importer); ; dir = path.dirname(dir)) {
    const pkg = path.join(dir, 'node_modules', name);
    if (fs.existsSync(pkg)) {
      if (rest.length) return probe(path.join(pkg, ...rest));
      const json = path.join(pkg, 'package.json');
      const main = isFile(json) ? JSON.parse(fs.readFileSync(json, 'utf8')).main : undefined;
      return probe(path.join(pkg, main || 'index.js'));
    }
    if (dir === path.dirname(dir)) throw new Error(`cannot find the package ${specifier}`);
  }
}

// Imports stay as written: a module is evaluated where the source imports it, bindings or not.
function code(file) {
  const text = fs.readFileSync(file, 'utf8');
  if (file.endsWith('.json')) return `export default ${text};`;
  if (!SOURCE_EXTENSIONS.some((e) => file.endsWith(e))) return text;
  return ts.transpileModule(text, {
    fileName: file.replace(/\.(zek|ets)$/, '.ts'),
    compilerOptions: { target: ts.ScriptTarget.ES2022, module: ts.ModuleKind.ESNext, verbatimModuleSyntax: true },
  }).outputText;
}

let packages;
let modules;
let context;
function load(file) {
  if (!modules.has(file)) modules.set(file, new vm.SourceTextModule(code(file), { identifier: file, context }));
  return modules.get(file);
}

// The lines one program logs.
async function run(entryFile, folder) {
  lines = [];
  packages = folder && path.resolve(folder);
  modules = new Map();
  context = newContext();
  const entry = load(path.resolve(entryFile));
  try {
    await entry.link((specifier, referencing) => load(resolve(specifier, referencing.identifier)));
    await entry.evaluate();
  } catch (e) {
    lines.push(`uncaught ${e && e.name}`);
  }
  return lines;
}

(async () => {
  if (process.argv[2] !== '--many') {
    process.stdout.write(JSON.stringify(await run(process.argv[2], process.argv[3])));
    return;
  }
  const all = [];
  for (const [entry, folder] of JSON.parse(process.argv[3])) all.push(await run(entry, folder));
  process.stdout.write(JSON.stringify(all));
})();
