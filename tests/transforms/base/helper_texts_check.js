// Runs the working runtime helper texts of the catalogue and checks what they do.
// Usage: node helper_texts_check.js <path of helper_texts.inc>
'use strict';
const fs = require('fs');
const assert = require('assert');

const inc = fs.readFileSync(process.argv[2], 'utf8');
const texts = {};
for (const m of inc.matchAll(/\{"(\w+)", R"__zek__\(([\s\S]*?)\)__zek__"\}/g)) texts[m[1]] = m[2];
assert.strictEqual(Object.keys(texts).length, 97);

const working = ['_define_property', '_object_destructuring_empty', '_object_spread', '_object_spread_props',
  '_object_without_properties', '_object_without_properties_loose', '_to_primitive', '_to_property_key', '_type_of',
  '_tagged_template_literal', '_tagged_template_literal_loose', '_identity', '_class_private_field_loose_key'];
const h = new Function(working.map((n) => texts[n]).join('\n') +
  '\nreturn {' + working.join(', ') + '};')();

const sym = Symbol('s');
const src = { a: 1, b: 2, [sym]: 3 };
Object.defineProperty(src, 'hidden', { value: 4, enumerable: false });
assert.deepStrictEqual(h._object_spread({ z: 0 }, src, null, { c: 5 }), { z: 0, a: 1, b: 2, [sym]: 3, c: 5 });
const target = h._object_spread_props({}, { get g() { return 7; } });
assert.strictEqual(Object.getOwnPropertyDescriptor(target, 'g').get(), 7);
assert.deepStrictEqual(h._object_without_properties(src, ['a']), { b: 2, [sym]: 3 });
assert.deepStrictEqual(h._object_without_properties_loose(src, ['a']), { b: 2 });
assert.deepStrictEqual(h._object_without_properties(null, []), {});
assert.throws(() => h._object_destructuring_empty(null), TypeError);
assert.deepStrictEqual(h._object_destructuring_empty({}), {});
assert.strictEqual(h._to_property_key(12), '12');
assert.strictEqual(h._to_property_key(sym), sym);
assert.strictEqual(h._to_property_key({ [Symbol.toPrimitive]: () => 'k' }), 'k');
assert.throws(() => h._to_primitive({ [Symbol.toPrimitive]: () => ({}) }), TypeError);
assert.strictEqual(h._type_of(sym), 'symbol');
assert.strictEqual(h._type_of(null), 'object');
const o = {};
assert.strictEqual(h._define_property(o, 'x', 1), o);
h._define_property(o, 'x', 2);
assert.deepStrictEqual(Object.getOwnPropertyDescriptor(o, 'x'), { value: 2, enumerable: true, configurable: true, writable: true });
const strings = ['a', 'b'];
const frozen = h._tagged_template_literal(strings, ['a\\n', 'b']);
assert.ok(Object.isFrozen(frozen) && Object.isFrozen(frozen.raw));
assert.deepStrictEqual(frozen.raw, ['a\\n', 'b']);
const loose = h._tagged_template_literal_loose(['x']);
assert.ok(!Object.isFrozen(loose));
assert.deepStrictEqual(loose.raw, ['x']);
assert.strictEqual(h._identity(3), 3);
assert.strictEqual(h._class_private_field_loose_key('p'), '__private_0_p');
assert.strictEqual(h._class_private_field_loose_key('p'), '__private_1_p');

// Every other entry throws a clear error when called.
const stub = new Function(texts._class_call_check + '\nreturn _class_call_check;')();
assert.throws(() => stub(), /the runtime helper _class_call_check is not available/);
