'use strict';
// The main job on the bundled example: compile examples/counter.zek (or the file given on the
// command line) to Kotlin with toKotlinCode and print the Kotlin text.
const path = require('path');
const zek = require('..');

const file = path.resolve(process.argv[2] || path.join(__dirname, 'counter.zek'));

(async () => {
  const options = {
    input: { filename: file, root: path.dirname(file) },
    output: { package: 'com.example', noColor: !process.stderr.isTTY },
  };
  try {
    const result = JSON.parse(await zek.toKotlinCode(Buffer.from(JSON.stringify(options))));
    process.stdout.write(result.code);
  } catch (e) {
    console.error(e.message);
    process.exit(1);
  }
})();
