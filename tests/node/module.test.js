'use strict';
const test = require('node:test');
const assert = require('node:assert');
const zek = require('../..');

test('getTargetTriple returns the triple the host compares', () => {
  assert.strictEqual(zek.getTargetTriple(), 'x86_64-unknown-linux-musl');
});
