// What the suites share: paths, generated meshes, and the hash the native corpus writer uses.
import { fileURLToPath } from 'node:url';

export const jsDir = fileURLToPath(new URL('..', import.meta.url));
export const repoDir = fileURLToPath(new URL('../..', import.meta.url));

// FNV-1a (32-bit) over the little-endian bytes of 32-bit words, as tests/js/corpus_writer.cpp.
export function wordHash(words) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < words.length; ++i) {
    const word = words[i];
    for (let b = 0; b < 32; b += 8) {
      hash = Math.imul(hash ^ ((word >>> b) & 0xff), 16777619) >>> 0;
    }
  }
  return hash >>> 0;
}

// A grid of w x h quads, two triangles each, counter-clockwise seen from +z.
export function grid(w, h) {
  const indices = new Uint32Array(6 * w * h);
  let at = 0;
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) {
      const a = y * (w + 1) + x;
      const b = a + 1;
      const c = a + w + 1;
      const d = c + 1;
      indices.set([a, b, d, a, d, c], at);
      at += 6;
    }
  }
  return { indices, vertexCount: (w + 1) * (h + 1) };
}

// The triangles of a list in a fixed order, each rotated to start at its lowest corner, so
// that two lists holding the same triangles with the same winding compare equal.
export function triangleSet(indices) {
  const triangles = [];
  for (let t = 0; t + 2 < indices.length; t += 3) {
    const c = [indices[t], indices[t + 1], indices[t + 2]];
    if (c[0] === c[1] || c[1] === c[2] || c[0] === c[2]) continue;
    const r = c.indexOf(Math.min(...c));
    triangles.push(`${c[r]},${c[(r + 1) % 3]},${c[(r + 2) % 3]}`);
  }
  return triangles.sort();
}
