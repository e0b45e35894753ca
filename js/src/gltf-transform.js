// A glTF-Transform transform: every indexed TRIANGLES primitive becomes a TRIANGLE_STRIP
// with one joined index buffer, each triangle keeping its winding, wherever that buffer
// holds fewer indices than the list; the index accessors it replaced are disposed of once
// nothing else uses them.
import { Primitive, PropertyType } from '@gltf-transform/core';

import { MAX_CACHE_SIZE, METHODS, MIN_CACHE_SIZE, ready, stripify, stripifyCache } from './index.js';

const NAME = 'lintavor-strips';

// The joined strips of a list accessor, in an array of the list's own component type, or
// null when they would not be shorter: by method, or with method 'cache' grown for a cache
// of cacheSize entries.
function joinedStrips(list, vertexCount, method, cacheSize) {
  const array = list.getArray();
  // 8-bit lists go through the 16-bit call; the strips hold only the list's indices.
  const indices = array instanceof Uint8Array ? Uint16Array.from(array) : array;
  // A 16-bit list may index the first 65536 of more vertices, all the 16-bit call takes.
  const count = indices instanceof Uint16Array ? Math.min(vertexCount, 0x10000) : vertexCount;
  const joined =
    method === 'cache'
      ? stripifyCache(indices, { vertexCount: count, cacheSize, form: 'joined' })
      : stripify(indices, { vertexCount: count, method, form: 'joined' });
  if (joined.length >= array.length) return null;
  return array instanceof Uint8Array ? Uint8Array.from(joined) : joined;
}

/**
 * The transform: `await document.transform(strips({ method: 'LNLS' }))`. method is one of
 * METHODS ('LNLN' by default), or 'cache' for strips grown for a FIFO vertex cache of
 * cacheSize entries (MIN_CACHE_SIZE .. MAX_CACHE_SIZE, 16 by default).
 */
export function strips(options = {}) {
  const method = options.method ?? 'LNLN';
  if (!METHODS.includes(method) && method !== 'cache') {
    throw new RangeError(`${NAME}: method must be one of ${METHODS.join(', ')} or cache`);
  }
  const cacheSize = options.cacheSize ?? 16;
  if (options.cacheSize !== undefined && method !== 'cache') {
    throw new RangeError(`${NAME}: cacheSize goes with method 'cache'`);
  }
  if (!Number.isInteger(cacheSize) || cacheSize < MIN_CACHE_SIZE || cacheSize > MAX_CACHE_SIZE) {
    throw new RangeError(
      `${NAME}: cacheSize must be an integer from ${MIN_CACHE_SIZE} to ${MAX_CACHE_SIZE}`);
  }
  const transform = async (document) => {
    await ready;
    const logger = document.getLogger();
    // One strip accessor per list and vertex count, for lists that primitives share.
    const made = new Map();
    const replaced = new Set();
    let converted = 0;
    let kept = 0;
    for (const mesh of document.getRoot().listMeshes()) {
      for (const primitive of mesh.listPrimitives()) {
        const list = primitive.getIndices();
        const position = primitive.getAttribute('POSITION');
        // A primitive without indices stores no list that strips could shrink.
        if (primitive.getMode() !== Primitive.Mode.TRIANGLES || !list || !position) continue;
        const vertexCount = position.getCount();
        let byCount = made.get(list);
        if (!byCount) made.set(list, (byCount = new Map()));
        if (!byCount.has(vertexCount)) {
          const joined = joinedStrips(list, vertexCount, method, cacheSize);
          byCount.set(
            vertexCount,
            joined &&
              document
                .createAccessor(list.getName())
                .setType('SCALAR')
                .setArray(joined)
                .setBuffer(list.getBuffer() ?? document.getRoot().listBuffers()[0] ?? null),
          );
        }
        const strip = byCount.get(vertexCount);
        if (!strip) {
          kept += 1;
          continue;
        }
        primitive.setIndices(strip).setMode(Primitive.Mode.TRIANGLE_STRIP);
        replaced.add(list);
        converted += 1;
      }
    }
    for (const list of replaced) {
      if (list.listParents().every((parent) => parent.propertyType === PropertyType.ROOT)) list.dispose();
    }
    logger.debug(`${NAME}: ${converted} primitives to strips, ${kept} kept as lists.`);
  };
  return Object.defineProperty(transform, 'name', { value: NAME });
}
