// Bad inputs: each call throws the JavaScript error a caller would expect, with the C
// library's message and result code where the library refuses the input; good inputs of
// every accepted kind give the same strips.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { MAX_CACHE_SIZE, METHODS, MIN_CACHE_SIZE, ready, strips, stripify, stripifyCache, unstripify } from '../src/index.js';
import { bindLibrary } from '../src/library.js';
import { grid, triangleSet } from './support.js';

await ready;

const quad = new Uint32Array([0, 1, 2, 2, 1, 3]);

const refusals = [
  // [what, call, error class, code or message pattern]
  ['a count that is not a multiple of 3', () => stripify([0, 1, 2, 3]), RangeError, 'LINTAVOR_E_INDEX_COUNT'],
  ['an index not below vertexCount', () => stripify(quad, { vertexCount: 3 }), RangeError, 'LINTAVOR_E_INDEX_RANGE'],
  ['an unknown method', () => stripify(quad, { method: 'LNXX' }), RangeError, 'LINTAVOR_E_METHOD'],
  ['a method given as a number', () => stripify(quad, { method: 2 }), TypeError, /method must be a string/],
  ['a triangle using the restart index', () => stripify(quad, { restartIndex: 3 }), RangeError, 'LINTAVOR_E_RESTART_INDEX'],
  ['a 16-bit triangle using 0xffff', () => stripify(new Uint16Array([0, 1, 0xffff])), RangeError, 'LINTAVOR_E_RESTART_INDEX'],
  ['a 16-bit restart index above 0xffff', () => stripify(new Uint16Array(quad), { restartIndex: 0x10000 }), RangeError, /restartIndex must be an integer from 0 to 65535/],
  ['a restart index that is not an integer', () => stripify(quad, { restartIndex: 1.5 }), RangeError, /restartIndex/],
  ['a restart index given as a string', () => stripify(quad, { restartIndex: '7' }), TypeError, /restartIndex must be a number/],
  ['an unknown form', () => stripify(quad, { form: 'fan' }), RangeError, /form must be 'restart' or 'joined'/],
  ['a negative vertexCount', () => stripify(quad, { vertexCount: -1 }), RangeError, /vertexCount/],
  ['a vertexCount beyond the library limit', () => stripify(quad, { vertexCount: 2 ** 31 }), RangeError, 'LINTAVOR_E_TOO_LARGE'],
  ['a 16-bit list with more than 65536 vertices', () => stripify(new Uint16Array(quad), { vertexCount: 65537 }), RangeError, 'LINTAVOR_E_TOO_LARGE'],
  ['a vertexCount given as a string', () => stripify(quad, { vertexCount: '4' }), TypeError, /vertexCount must be a number/],
  ['indices given as a string', () => stripify('0 1 2'), TypeError, /indices must be/],
  ['indices given as null', () => stripify(null), TypeError, /indices must be/],
  ['indices in a DataView', () => stripify(new DataView(quad.buffer)), TypeError, /indices must be/],
  ['a negative index in an array', () => stripify([0, -1, 2]), RangeError, /index 1 \(-1\)/],
  ['a fractional index', () => stripify(new Float32Array([0, 1.5, 2])), RangeError, /index 1 \(1.5\)/],
  ['an index of 2^32', () => stripify([0, 1, 2 ** 32]), RangeError, /index 2/],
  ['a bigint index', () => stripify(new BigUint64Array([0n, 1n, 2n])), TypeError, /index 0 is not a number/],
  ['options that are not an object', () => stripify(quad, 'LNLS'), TypeError, /options must be an object/],
  ['strips with a seed that is not an integer', () => strips(quad, { seed: 0.5 }), RangeError, /seed/],
  ['strips with an odd count', () => strips([0, 1]), RangeError, 'LINTAVOR_E_INDEX_COUNT'],
  ['unstripify of a non-array', () => unstripify({}), TypeError, /indices must be/],
  ['a cache size of 2', () => stripifyCache(quad, { cacheSize: 2 }), RangeError, 'LINTAVOR_E_CACHE_SIZE'],
  ['a cache size of 257', () => stripifyCache(quad, { cacheSize: 257 }), RangeError, 'LINTAVOR_E_CACHE_SIZE'],
  ['a cache size of 2^32 + 16', () => stripifyCache(quad, { cacheSize: 2 ** 32 + 16 }), RangeError, 'LINTAVOR_E_CACHE_SIZE'],
  ['a fractional cache size', () => stripifyCache(quad, { cacheSize: 16.5 }), RangeError, 'LINTAVOR_E_CACHE_SIZE'],
  ['a cache size given as a string', () => stripifyCache(quad, { cacheSize: '16' }), TypeError, /cacheSize must be a number/],
  ['cache strips with an odd count', () => stripifyCache([0, 1]), RangeError, 'LINTAVOR_E_INDEX_COUNT'],
  ['cache strips with an index not below vertexCount', () => stripifyCache(quad, { vertexCount: 3 }), RangeError, 'LINTAVOR_E_INDEX_RANGE'],
  ['cache strips using the restart index', () => stripifyCache(quad, { restartIndex: 2 }), RangeError, 'LINTAVOR_E_RESTART_INDEX'],
  ['cache strips in an unknown form', () => stripifyCache(quad, { form: 'list' }), RangeError, /form must be/],
];

for (const [what, call, Kind, expected] of refusals) {
  test(`refuses ${what}`, () => {
    assert.throws(call, (error) => {
      assert.ok(error instanceof Kind, `${error.name}: ${error.message}`);
      assert.match(error.message, /^lintavor: /);
      if (typeof expected === 'string') assert.equal(error.code, expected);
      else assert.match(error.message, expected);
      return true;
    });
  });
}

test("the library's messages come with its result codes", () => {
  assert.throws(() => stripify(quad, { vertexCount: 3 }), {
    name: 'RangeError',
    message: 'lintavor: an index is not below the vertex count',
  });
  assert.throws(() => stripify([0, 1]), {
    message: 'lintavor: the index count is not a multiple of 3',
  });
});

test('every kind of index array gives the same strips', () => {
  const { indices, vertexCount } = grid(7, 5);
  const expected = stripify(indices, { vertexCount, method: 'LNLS' });
  for (const input of [Array.from(indices), Int32Array.from(indices), Float64Array.from(indices)]) {
    const result = stripify(input, { vertexCount, method: 'LNLS' });
    assert.ok(result instanceof Uint32Array);
    assert.deepEqual(result, expected);
  }
  // vertexCount defaults to one past the highest index.
  assert.deepEqual(stripify(indices, { method: 'LNLS' }), expected);
});

test('every method holds every triangle once, with its winding, in both forms', () => {
  const { indices, vertexCount } = grid(12, 9);
  for (const method of METHODS) {
    for (const form of ['restart', 'joined']) {
      const buffer = stripify(indices, { vertexCount, method, form });
      assert.deepEqual(triangleSet(unstripify(buffer)), triangleSet(indices), `${method} ${form}`);
    }
  }
});

test('the cache strips hold every triangle once, with its winding, in both forms and widths', () => {
  const { indices, vertexCount } = grid(30, 20);
  for (const cacheSize of [MIN_CACHE_SIZE, 16, 32, MAX_CACHE_SIZE]) {
    for (const form of ['restart', 'joined']) {
      const buffer = stripifyCache(indices, { vertexCount, cacheSize, form });
      assert.deepEqual(triangleSet(unstripify(buffer)), triangleSet(indices), `${cacheSize} ${form}`);
      const narrow = stripifyCache(Uint16Array.from(indices), { vertexCount, cacheSize, form });
      assert.ok(narrow instanceof Uint16Array);
      assert.deepEqual(triangleSet(unstripify(narrow)), triangleSet(indices), `${cacheSize} ${form} 16`);
    }
  }
  // 16 entries by default.
  assert.deepEqual(stripifyCache(indices), stripifyCache(indices, { cacheSize: 16 }));
});

test('an empty list gives empty results', () => {
  assert.deepEqual(stripify(new Uint32Array(0)), new Uint32Array(0));
  assert.deepEqual(stripify(new Uint16Array(0), { form: 'joined' }), new Uint16Array(0));
  assert.deepEqual(strips([]), { vertices: new Uint32Array(0), offsets: new Uint32Array([0]), colors: new Float32Array(0) });
  assert.deepEqual(unstripify([]), new Uint32Array(0));
});

test('16-bit input gives 16-bit results with 0xffff between strips', () => {
  const two = new Uint16Array([0, 1, 2, 5, 6, 7]);
  const restart = stripify(two);
  assert.ok(restart instanceof Uint16Array);
  assert.deepEqual([...restart].filter((i) => i === 0xffff).length, 1);
  assert.ok(unstripify(restart) instanceof Uint16Array);
  assert.deepEqual(triangleSet(unstripify(restart)), triangleSet(two));
});

test('a seed changes the colours only', () => {
  const { indices } = grid(6, 6);
  const a = strips(indices, { method: 'LS', seed: 1 });
  const b = strips(indices, { method: 'LS', seed: 2n });
  assert.deepEqual(a.vertices, b.vertices);
  assert.deepEqual(a.offsets, b.offsets);
  assert.notDeepEqual(a.colors, b.colors);
  for (const c of a.colors.filter((_, i) => i % 4 !== 3)) assert.ok(c >= 0.5 && c < 5 / 6);
});

test('a call before the module is loaded says to await ready', () => {
  const unloaded = bindLibrary(new Promise(() => {}));
  assert.throws(() => unloaded.stripify([0, 1, 2]), { name: 'Error', message: 'lintavor: await ready before the first call' });
});
