'use strict';
// The main job on the bundled example: parse examples/counter.zek (or the file given on the
// command line) and print a summary of its syntax tree; --json prints the whole tree.
const fs = require('fs');
const path = require('path');
const zek = require('..');

const args = process.argv.slice(2);
const json = args.includes('--json');
const file = args.find((a) => !a.startsWith('--')) || path.join(__dirname, 'counter.zek');

(async () => {
  const source = fs.readFileSync(file, 'utf8');
  let text;
  try {
    text = await zek.parse(source, Buffer.from(JSON.stringify({ filename: file })));
  } catch (e) {
    console.error(e.message);
    process.exit(1);
  }
  if (json) {
    console.log(text);
    return;
  }
  const module = JSON.parse(text);
  console.log(`zek ${zek.getTargetTriple()}: parsed ${path.relative(process.cwd(), file)} (${source.length} bytes)`);
  for (const item of module.body) {
    const decl = item.declaration || item;
    const name = (decl.identifier && decl.identifier.value) || (decl.id && decl.id.value) || '';
    console.log(`  ${item.type}${decl !== item ? ` ${decl.type}` : ''}${name ? ` ${name}` : ''}`);
  }
  console.log(`syntax tree: ${text.length} bytes of JSON`);
})();
