// The WebAssembly build against the native C library, both on one thread in one Node
// process: lintavor's joined strips of a 1 M-triangle grid and of its shuffled copy, the two
// libraries taking turns run by run. Medians in milliseconds; the WebAssembly time includes
// the package's copies into and out of the module's memory.
//
//   node wasm_vs_native.mjs NATIVE_ADDON [--runs N]     (js/dist built)
import { createRequire } from 'node:module';
import path from 'node:path';

import { bindLibrary } from '../../js/src/library.js';
import { instantiate } from '../../js/src/wasm.js';

const args = process.argv.slice(2);
const runsAt = args.indexOf('--runs');
const runs = runsAt >= 0 ? Number(args.splice(runsAt, 2)[1]) : 7;
const [addon] = args;
const native = createRequire(import.meta.url)(path.resolve(addon));

function grid(w, h) {
  const indices = new Uint32Array(6 * w * h);
  let at = 0;
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) {
      const a = y * (w + 1) + x;
      const c = a + w + 1;
      indices.set([a, a + 1, c + 1, a, c + 1, c], at);
      at += 6;
    }
  }
  return { indices, vertexCount: (w + 1) * (h + 1) };
}

// The triangles in a random order, each turned to start at a random corner (xorshift32).
function shuffled({ indices, vertexCount }) {
  let state = 12345;
  const next = (n) => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) % n;
  };
  const count = indices.length / 3;
  const order = Uint32Array.from({ length: count }, (_, i) => i);
  for (let i = count - 1; i > 0; --i) {
    const j = next(i + 1);
    [order[i], order[j]] = [order[j], order[i]];
  }
  const out = new Uint32Array(indices.length);
  for (let t = 0; t < count; ++t) {
    const r = next(3);
    for (let k = 0; k < 3; ++k) out[3 * t + k] = indices[3 * order[t] + ((k + r) % 3)];
  }
  return { indices: out, vertexCount };
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const time = (body) => {
  const start = process.hrtime.bigint();
  const result = body();
  return [Number(process.hrtime.bigint() - start) / 1e6, result];
};

const libraries = [];
for (const [name, file] of [['plain', 'lintavor.wasm'], ['simd', 'lintavor-simd.wasm']]) {
  const lintavor = bindLibrary(instantiate(file));
  await lintavor.ready;
  libraries.push({ name, lintavor });
}

const method = 'LNLS';
const methodNumber = 4;
const meshes = { grid: grid(1000, 500) };
meshes['shuffled grid'] = shuffled(meshes.grid);
console.log(`${runs} runs each, ${method}, joined, one thread; medians in ms`);
for (const [name, { indices, vertexCount }] of Object.entries(meshes)) {
  const times = { native: [] };
  for (const { name: lib } of libraries) times[lib] = [];
  let expected = 0;
  for (let r = 0; r < runs + 1; ++r) {
    const [nativeMs, written] = time(() => native.joined(indices, vertexCount, methodNumber));
    expected = written;
    if (r > 0) times.native.push(nativeMs);
    for (const { name: lib, lintavor } of libraries) {
      const [ms, strip] = time(() => lintavor.stripify(indices, { vertexCount, method, form: 'joined' }));
      if (strip.length !== expected) throw new Error(`${lib}: ${strip.length} indices, native ${expected}`);
      if (r > 0) times[lib].push(ms);
    }
  }
  const nativeMs = median(times.native);
  const row = [`${name} (${indices.length / 3} triangles, ${expected} indices): native ${nativeMs.toFixed(1)}`];
  for (const { name: lib } of libraries) {
    const ms = median(times[lib]);
    row.push(`${lib} ${ms.toFixed(1)} (${(nativeMs / ms).toFixed(2)}x native speed)`);
  }
  console.log(row.join(', '));
}
