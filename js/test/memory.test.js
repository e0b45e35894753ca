// The module's memory: every call releases what it took, also when it fails; 10 000 calls
// leave the memory as large as the first few did; a large mesh grows it; and a call that
// finds no memory throws and leaves the module usable.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { bindLibrary } from '../src/library.js';
import { instantiate, moduleFile } from '../src/wasm.js';
import { grid, triangleSet } from './support.js';

// An instance of the package's functions of its own, whose module the tests can look into.
const { ready, strips, stripify, unstripify, exports } = bindLibrary(instantiate(moduleFile));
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
