'use strict';
// Runs the main job on the bundled example: for now, loads the module and reports its target.
const zek = require('..');
console.log(`zek native module loaded; target triple: ${zek.getTargetTriple()}`);
