'use strict';
// An independent reader of the Swift the module writes: tree-sitter with its Swift grammar. No
// Swift compiler installs here; the grammar reads nearly all Swift, and the few forms it wrongly
// rejects are listed below, each beside the rule of the language that makes it Swift. Such a form
// is rewritten, character for character, into one the grammar reads before the text is parsed, so
// the places of the errors left stay those of the text.
const fs = require('node:fs');
const path = require('node:path');
const Parser = require('tree-sitter');
const SwiftGrammar = require('tree-sitter-swift');

const parser = new Parser();
parser.setLanguage(SwiftGrammar);

// The grammar's false alarms: what the form is, the rule that makes it Swift, a sample the
// grammar rejects, and the rewrite that keeps the text's length.
const FALSE_ALARMS = [
  {
    what: '`$` inside an identifier (`__$getOriginalPosition`)',
    rule: 'an identifier character may be `$` after the first one, as in the compiler-made `$x` projections',
    sample: 'var __$getOriginalPosition = 1\n',
    rewrite: (text) => text.replace(/(?<=[A-Za-z0-9_$])\$(?=[A-Za-z0-9_$])/g, '_'),
  },
  {
    what: 'a block comment at the start of a line with code after it (`/* c */ var x = 1`), after a statement',
    rule: 'a comment is whitespace between tokens; the line break before it still ends the statement',
    sample: 'f()\n/* c */ var x = 1\n/* d */ g()\n',
    rewrite: (text) => text.replace(/^([ \t]*)\/\*[^\n]*?\*\/(?=[ \t]*[^\s/])/gm,
      (m, indent) => indent + ' '.repeat(m.length - indent.length)),
  },
  {
    what: 'the empty tuple `()` as a value (`return ()`, `var x = ()`)',
    rule: 'a tuple expression may have no elements: `()` is the one value of Void',
    sample: 'var x = ()\nf(())\n',
    rewrite: (text) => text.replace(/(?<=(?:^|[=(,\[:]|\breturn)[ \t]*)\(\)(?![ \t]*(?:->|in\b|async\b|throws\b))/gm, '0 '),
  },
  {
    what: 'a variadic parameter of a closure or a function type (`{ (_ xs: NSNumber...) in`, `(String...) -> Void`)',
    rule: 'a parameter type followed by `...` is variadic in closure parameters and function types as in declarations',
    sample: 'var q = { (_ xs: NSNumber...) in\n    return 1\n}\nvar g: (_ r: String...) -> Void\n',
    rewrite: (text) => text.replace(/(?<=[A-Za-z0-9_>\]?])\.\.\.(?=\)[ \t]*(?:in\b|->))/g, '   '),
  },
  {
    what: 'the metatype of a function type (`(() -> Void).self`)',
    rule: 'a postfix `.self` after a parenthesized type is the type used as a value',
    sample: 'var t = (() -> Void).self\n',
    rewrite: (text) => text.replace(/\(\([^()]*\) -> [A-Za-z_][A-Za-z0-9_.<>?]*\)(?=\.self\b)/g,
      (m) => 'T' + '_'.repeat(m.length - 1)),
  },
];

// The grammar's errors in a text after the false alarms' rewrites (with `asIs`, in the text as it
// stands): "line:column text" of each ERROR node and MISSING token.
function swiftSyntaxErrors(code, { asIs = false } = {}) {
  let text = code;
  if (!asIs) for (const alarm of FALSE_ALARMS) text = alarm.rewrite(text);
  const tree = parser.parse(text);
  const found = [];
  const walk = (node) => {
    if (node.type === 'ERROR' || node.isMissing) {
      const shown = node.isMissing ? `missing ${node.type}` : JSON.stringify(text.slice(node.startIndex, node.startIndex + 40));
      found.push(`${node.startPosition.row + 1}:${node.startPosition.column + 1} ${shown}`);
      return;
    }
    if (node.hasError) for (const child of node.children) walk(child);
  };
  if (tree.rootNode.hasError) walk(tree.rootNode);
  return found;
}

// Fails, showing the text, where the grammar reads an error in it.
function assertSwift(code, what = '') {
  const found = swiftSyntaxErrors(code);
  if (found.length > 0) throw new Error(`not Swift${what ? ` (${what})` : ''}: ${found.join('; ')}\n${code}`);
  return code;
}

// The module with its Swift functions reading what they produce: the code of a code record and
// of its chunks, the file a writing function wrote. Calls still throw and settle as the module's
// own do.
function readingSwift(zek) {
  const written = (options, text) => {
    const output = JSON.parse(Buffer.from(options).toString('utf8')).output || {};
    const record = JSON.parse(text);
    const file = path.join(output.outDir || '', record.filename);
    if (record.filename && fs.existsSync(file)) assertSwift(fs.readFileSync(file, 'utf8'), file);
    return text;
  };
  const code = (text) => {
    const record = JSON.parse(text);
    assertSwift(record.code);
    for (const [name, [, chunk]] of Object.entries(record.chunks || {})) assertSwift(chunk.code, name);
    return text;
  };
  return Object.assign(Object.create(zek), {
    toSwiftCode: (options, ...rest) => zek.toSwiftCode(options, ...rest).then(code),
    toSwift: (options, ...rest) => zek.toSwift(options, ...rest).then((text) => written(options, text)),
    bundleSwift: (options, ...rest) => zek.bundleSwift(options, ...rest).then((text) => written(options, text)),
  });
}

module.exports = { FALSE_ALARMS, swiftSyntaxErrors, assertSwift, readingSwift };
