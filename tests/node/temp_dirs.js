'use strict';
// Fresh folders in the system's temporary folder for the tests of one file, all removed when
// that file's tests are done: `const tempDir = require('./temp_dirs')('zek-name-')`.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');

module.exports = function tempDirs(prefix) {
  const made = [];
  test.after(() => {
    for (const dir of made) fs.rmSync(dir, { recursive: true, force: true });
  });
  return () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
    made.push(dir);
    return dir;
  };
};
