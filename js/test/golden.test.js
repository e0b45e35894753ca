// Both WebAssembly builds (plain and SIMD) against the native C library on the golden
// corpus: the same strips, colours, joined and restart buffers, and cache strips, bit for bit,
// for 32-bit and 16-bit input.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { bindLibrary } from '../src/library.js';
import { instantiate } from '../src/wasm.js';
import { repoDir, wordHash } from './support.js';

// The native writer of the release build, or the one LINTAVOR_CORPUS_WRITER names.
const writer =
  process.env.LINTAVOR_CORPUS_WRITER ??
  path.join(repoDir, 'build/release/tests/js/js_corpus_writer');

function nativeCorpus() {
  const dir = mkdtempSync(path.join(tmpdir(), 'lintavor-corpus-'));
  execFileSync(writer, [dir]);
  const corpus = JSON.parse(readFileSync(path.join(dir, 'corpus.json'), 'utf8'));
  for (const entry of corpus) {
    const bytes = readFileSync(path.join(dir, entry.file));
    entry.indices = new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4).slice();
  }
  rmSync(dir, { recursive: true });
  return corpus;
}

function stripsHash(result) {
  const words = [...result.vertices, ...result.offsets];
  const colorBits = new Uint32Array(result.colors.buffer, result.colors.byteOffset, result.colors.length);
  return wordHash([...words, ...colorBits]);
}

// 16-bit results widened as the native 32-bit ones read: the restart index 0xffff is ~0u.
function widened(buffer16) {
  return Uint32Array.from(buffer16, (i) => (i === 0xffff ? 0xffffffff : i));
}

const corpus = nativeCorpus();

test('the corpus holds every mesh of the golden file', () => {
  const golden = readFileSync(path.join(repoDir, 'tests/engine/golden_strips.txt'), 'utf8');
  const meshes = new Set(golden.split('\n').filter(Boolean).map((line) => line.split(' ')[0]));
  assert.deepEqual(corpus.map((entry) => entry.mesh), [...meshes]);
  for (const entry of corpus) assert.equal(entry.runs.length, 5);
});

for (const file of ['lintavor.wasm', 'lintavor-simd.wasm']) {
  const { ready, strips, stripify, stripifyCache } = bindLibrary(instantiate(file));
  await ready;
  for (const entry of corpus) {
    test(`${file}, ${entry.mesh}: the native library's strips, bit for bit`, () => {
      const { indices, vertexCount } = entry;
      for (const run of entry.runs) {
        const options = { vertexCount, method: run.method };
        const result = strips(indices, { ...options, seed: 1 });
        assert.equal(result.offsets.length - 1, run.strips, `${run.method}: strip count`);
        assert.equal(stripsHash(result), run.stripsHash, `${run.method}: strips and colours`);
        assert.equal(wordHash(stripify(indices, { ...options, form: 'joined' })), run.joinedHash,
          `${run.method}: joined`);
        assert.equal(wordHash(stripify(indices, options)), run.restartHash, `${run.method}: restart`);
        if (vertexCount > 0xffff) continue;
        const narrow = Uint16Array.from(indices);
        const joined16 = stripify(narrow, { ...options, form: 'joined' });
        assert.ok(joined16 instanceof Uint16Array);
        assert.equal(wordHash(joined16), run.joinedHash, `${run.method}: joined, 16-bit`);
        assert.equal(wordHash(widened(stripify(narrow, options))), run.restartHash,
          `${run.method}: restart, 16-bit`);
        const result16 = strips(narrow, { ...options, seed: 1 });
        assert.ok(result16.vertices instanceof Uint16Array);
        assert.equal(stripsHash(result16), run.stripsHash, `${run.method}: strips, 16-bit`);
      }
    });
    test(`${file}, ${entry.mesh}: the native library's cache strips, bit for bit`, () => {
      const { indices, vertexCount } = entry;
      assert.equal(entry.cache.length, 3);
      for (const run of entry.cache) {
        const options = { vertexCount, cacheSize: run.cacheSize };
        const what = `cache ${run.cacheSize}`;
        assert.equal(wordHash(stripifyCache(indices, { ...options, form: 'joined' })),
          run.joinedHash, `${what}: joined`);
        assert.equal(wordHash(stripifyCache(indices, options)), run.restartHash,
          `${what}: restart`);
        // The 16-bit calls once per mesh, for the default size.
        if (vertexCount > 0xffff || run.cacheSize !== 16) continue;
        const narrow = Uint16Array.from(indices);
        const joined16 = stripifyCache(narrow, { ...options, form: 'joined' });
        assert.ok(joined16 instanceof Uint16Array);
        assert.equal(wordHash(joined16), run.joinedHash, `${what}: joined, 16-bit`);
        assert.equal(wordHash(widened(stripifyCache(narrow, options))), run.restartHash,
          `${what}: restart, 16-bit`);
      }
    });
  }
}
