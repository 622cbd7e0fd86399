'use strict';
// TypeScript's checker as the reader of the ArkTS the module writes: module texts checked
// together against the runtime's declarations (tests/fixtures/readers/arkts_runtime.d.ts) and the
// standard library, strict.
const path = require('node:path');
const ts = require('typescript');

// The type errors in the texts (name -> code): "name line:col TScode message" each.
const arktsTypeErrors = (texts) => {
  const runtime = path.join(__dirname, '..', 'fixtures', 'readers', 'arkts_runtime.d.ts');
  const files = new Map(Object.entries(texts).map(([name, code], i) => [`/arkts/text${i}.ts`, { name, code: `${code}\nexport {};\n` }]));
  const options = { target: ts.ScriptTarget.ES2022, lib: ['lib.es2022.d.ts'], strict: true, noEmit: true, types: [] };
  const host = ts.createCompilerHost(options);
  const read = host.getSourceFile;
  host.getSourceFile = (n, ...rest) => (files.has(n) ? ts.createSourceFile(n, files.get(n).code, ts.ScriptTarget.Latest, true) : read.call(host, n, ...rest));
  host.fileExists = (n) => files.has(n) || ts.sys.fileExists(n);
  host.readFile = (n) => (files.has(n) ? files.get(n).code : ts.sys.readFile(n));
  const program = ts.createProgram([runtime, ...files.keys()], options, host);
  return ts.getPreEmitDiagnostics(program).map((d) => {
    const at = d.file ? d.file.getLineAndCharacterOfPosition(d.start) : { line: -1, character: -1 };
    const name = d.file && files.has(d.file.fileName) ? files.get(d.file.fileName).name : d.file ? d.file.fileName : '';
    return `${name} ${at.line + 1}:${at.character + 1} TS${d.code} ${ts.flattenDiagnosticMessageText(d.messageText, ' ')}`;
  });
};

module.exports = { arktsTypeErrors };
