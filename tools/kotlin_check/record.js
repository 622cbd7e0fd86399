'use strict';
// Preloaded into a Node test file (node -r record.js file.test.js): wraps the module so that
// every toKotlinCode call appends its options, one JSON line each, to $ZEK_KT_RECORD. The test
// runs unchanged; check.js compiles what it asked for.
const fs = require('fs');
const path = require('path');
const Module = require('module');

const out = process.env.ZEK_KT_RECORD;
const root = path.resolve(__dirname, '..', '..');
const entry = require.resolve(root);
let wrapped = null;

const load = Module._load;
Module._load = function (request, parent, isMain) {
  const real = load.apply(this, arguments);
  let file;
  try { file = Module._resolveFilename(request, parent, isMain); } catch { return real; }
  if (file !== entry) return real;
  if (!wrapped) {
    wrapped = Object.create(real);
    wrapped.toKotlinCode = (options, ...rest) => {
      try { fs.appendFileSync(out, JSON.stringify(JSON.parse(Buffer.from(options).toString('utf8'))) + '\n'); } catch {}
      return real.toKotlinCode(options, ...rest);
    };
  }
  return wrapped;
};
