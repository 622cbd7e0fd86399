'use strict';
// Preloaded into a Node test file (node -r record.js file.test.js): wraps the module so that
// every toKotlinCode call appends its options, one JSON line each, to $ZEK_KT_RECORD, and every
// bundle call that succeeds appends its function name, options, the text it wrote and the files
// of its graph (the test may delete the graph's folder before check.js reads the record). The
// test runs unchanged; check.js compiles or parses what it asked for.
const fs = require('fs');
const path = require('path');
const Module = require('module');

const out = process.env.ZEK_KT_RECORD;
const root = path.resolve(__dirname, '..', '..');
const entry = require.resolve(root);
let wrapped = null;

const append = (record) => {
  try { fs.appendFileSync(out, JSON.stringify(record) + '\n'); } catch {}
};
const options = (buffer) => JSON.parse(Buffer.from(buffer).toString('utf8'));
// The files of a graph below its root, as they are while the bundle is made (outputs left out).
const graphFiles = (dir) => fs.readdirSync(dir, { recursive: true })
  .filter((f) => !f.startsWith('out') && !f.startsWith('maps') && fs.statSync(path.join(dir, f)).isFile());

const load = Module._load;
Module._load = function (request, parent, isMain) {
  const real = load.apply(this, arguments);
  let file;
  try { file = Module._resolveFilename(request, parent, isMain); } catch { return real; }
  if (file !== entry) return real;
  if (!wrapped) {
    wrapped = Object.create(real);
    wrapped.toKotlinCode = (buffer, ...rest) => {
      try { append(options(buffer)); } catch {}
      return real.toKotlinCode(buffer, ...rest);
    };
    for (const fn of ['bundleKotlin', 'bundleArkTS', 'bundleSwift']) {
      wrapped[fn] = async (buffer, ...rest) => {
        const result = await real[fn](buffer, ...rest);
        try {
          const o = options(buffer);
          const code = fs.readFileSync(path.join(o.output.outDir, JSON.parse(result).filename), 'utf8');
          let files = [];
          try { files = graphFiles(o.input.root); } catch {}
          append({ bundle: fn, options: o, code, files });
        } catch {}
        return result;
      };
    }
  }
  return wrapped;
};
