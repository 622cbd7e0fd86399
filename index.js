'use strict';
// Loads the native module built by CMake into build/ (see scripts/build.sh).
const path = require('path');

const candidates = [
  process.env.ZEK_ADDON_PATH,
  path.join(__dirname, 'build', 'zek.node'),
].filter(Boolean);

let addon;
let lastError;
for (const file of candidates) {
  try {
    addon = require(file);
    break;
  } catch (e) {
    lastError = e;
  }
}
if (!addon) {
  throw new Error(`zek: cannot load the native module (build it with scripts/build.sh): ${lastError && lastError.message}`);
}
module.exports = addon;
