// The module's memory: every call releases what it took, also when it fails; 10 000 calls
// leave the memory as large as the first few did; a large mesh grows it; and a call that
// finds no memory throws and leaves the module usable; and no result depends on what the
// heap's reused blocks held before, in the plain and the SIMD build.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { METHODS, bindLibrary } from '../src/library.js';
import { instantiate, moduleFile } from '../src/wasm.js';
import { grid, triangleSet } from './support.js';

// An instance of the package's functions of its own, whose module the tests can look into.
const { ready, strips, stripify, stripifyCache, unstripify, exports } = bindLibrary(instantiate(moduleFile));
await ready;
const lib = exports();

// dlmalloc's uordblks: the bytes of the blocks in use.
function bytesInUse() {
  const at = lib.malloc(64) >>> 0;
  lib.mallinfo(at);
  const used = new Uint32Array(lib.memory.buffer, at, 10)[7];
  lib.free(at);
  return used - 64;
}

test('10 000 calls, some failing, hold the memory to what the first ones took', () => {
  const { indices, vertexCount } = grid(20, 25);
  const narrow = Uint16Array.from(indices);
  const calls = [
    () => stripify(indices, { vertexCount, method: 'LNLS', form: 'joined' }),
    () => stripify(narrow, { vertexCount, method: 'RN' }),
    () => strips(indices, { vertexCount, method: 'LS', seed: 3 }),
    () => unstripify(stripify(indices, { vertexCount })),
    () => assert.throws(() => stripify(indices, { vertexCount: 10 }), RangeError),
    () => stripifyCache(indices, { vertexCount, cacheSize: 32, form: 'joined' }),
    () => stripifyCache(narrow, { vertexCount }),
    () => assert.throws(() => stripifyCache(indices, { vertexCount: 10 }), RangeError),
  ];
  for (let i = 0; i < 50; ++i) calls[i % calls.length]();
  const baseline = bytesInUse();
  const size = lib.memory.buffer.byteLength;
  for (let i = 0; i < 10000; ++i) {
    calls[i % calls.length]();
    if (i % 1000 === 999) assert.equal(bytesInUse(), baseline, `after ${i + 1} calls`);
  }
  assert.equal(lib.memory.buffer.byteLength, size);
});

test('a mesh larger than the first memory grows it and comes out whole', () => {
  const { indices, vertexCount } = grid(700, 500);
  const before = lib.memory.buffer.byteLength;
  assert.ok(indices.byteLength * 2 > before, 'the mesh outgrows the first memory');
  const used = bytesInUse();
  const joined = stripify(indices, { vertexCount, method: 'LNLS', form: 'joined' });
  assert.ok(lib.memory.buffer.byteLength > before);
  assert.equal(bytesInUse(), used);
  assert.ok(joined.length < indices.length / 2);
  assert.deepEqual(triangleSet(unstripify(joined)), triangleSet(indices));
});

test('a call that finds no memory throws an Error and leaves the module usable', () => {
  // Hold all but a few megabytes of the module's 4 GiB, so that the run's tables do not fit.
  const held = [];
  for (let block = 256 << 20; block >= 1 << 20; ) {
    const at = lib.malloc(block) >>> 0;
    if (at === 0) block >>>= 1;
    else held.push(at);
  }
  const { indices, vertexCount } = grid(300, 300);
  try {
    assert.throws(() => stripify(indices, { vertexCount }), (error) => {
      assert.equal(error.constructor, Error);
      assert.equal(error.code, 'LINTAVOR_E_OUT_OF_MEMORY');
      assert.equal(error.message, 'lintavor: out of memory');
      return true;
    });
  } finally {
    for (const at of held) lib.free(at);
  }
  const small = grid(4, 4);
  assert.deepEqual(triangleSet(unstripify(stripify(small.indices))), triangleSet(small.indices));
});

// Fills the blocks malloc hands out next with bytes of a fixed pseudo-random sequence.
function scribble(module, seed) {
  let state = seed;
  const taken = [];
  for (let k = 0; k < 64; ++k) {
    const bytes = 16 + ((k * 7919) % 40000);
    const at = module.malloc(bytes) >>> 0;
    const words = new Uint32Array(module.memory.buffer, at, bytes >>> 2);
    for (let i = 0; i < words.length; ++i) {
      state ^= state << 13;
      state ^= state >>> 17;
      state ^= state << 5;
      words[i] = state >>> 0;
    }
    taken.push(at);
  }
  for (let k = 0; k < taken.length; k += 2) module.free(taken[k]);
  for (let k = 1; k < taken.length; k += 2) module.free(taken[k]);
}

test('the results do not depend on what the heap held before, in either build', async () => {
  const { indices, vertexCount } = grid(20, 25);
  const meshes = [
    { indices, vertexCount },
    { indices: Uint16Array.from(indices), vertexCount },
    // The viewer test's box: 36 indices into 24 vertices.
    { indices: Uint32Array.from([0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9, 12, 13, 14,
      15, 14, 13, 16, 17, 18, 19, 18, 17, 20, 21, 22, 23, 22, 21]), vertexCount: 24 },
  ];
  const results = (library) => meshes.flatMap((mesh) => METHODS.flatMap((method) => {
    const options = { vertexCount: mesh.vertexCount, method };
    return [
      library.strips(mesh.indices, { ...options, seed: 5 }),
      library.stripify(mesh.indices, { ...options, form: 'joined' }),
      library.stripify(mesh.indices, options),
    ];
  }));
  for (const file of ['lintavor.wasm', 'lintavor-simd.wasm']) {
    const fresh = bindLibrary(instantiate(file));
    await fresh.ready;
    const expected = results(fresh);
    const used = bindLibrary(instantiate(file));
    await used.ready;
    for (const seed of [0x9e3779b9, 0x85ebca6b, 0xc2b2ae35]) {
      scribble(used.exports(), seed);
      assert.deepEqual(results(used), expected, `${file} after heap ${seed.toString(16)}`);
    }
  }
});
