// The package's functions over one instance of the WebAssembly module. Every call copies
// its input into the module's memory, runs the C library and copies the result out;
// whatever it took there is released before it returns.

/** The selection methods, as the C library numbers them (LINTAVOR_RN .. LINTAVOR_LNLS). */
export const METHODS = Object.freeze(['RN', 'LNRN', 'LS', 'LNLN', 'LNLS']);

const DEFAULT_METHOD = 'LNLN';
const MAX_UINT32 = 0xffffffff;
const MAX_UINT16 = 0xffff;
// LINTAVOR_MAX_TRIANGLES: above it the library refuses the list, so it is refused before
// its copy would need more memory than WebAssembly has.
const MAX_INDICES = 3 * 357913939;
const SIZE_BYTES = 4; // size_t of wasm32

// The library's result codes, the names a caller can test error.code against, and the
// JavaScript error each becomes: RangeError where a value is out of its range.
const RESULTS = new Map([
  [-1, ['LINTAVOR_E_NULL_ARGUMENT', Error]],
  [-2, ['LINTAVOR_E_METHOD', RangeError]],
  [-3, ['LINTAVOR_E_INDEX_COUNT', RangeError]],
  [-4, ['LINTAVOR_E_TOO_LARGE', RangeError]],
  [-5, ['LINTAVOR_E_INDEX_RANGE', RangeError]],
  [-6, ['LINTAVOR_E_RESTART_INDEX', RangeError]],
  [-7, ['LINTAVOR_E_OUT_OF_MEMORY', Error]],
  [-8, ['LINTAVOR_E_CACHE_SIZE', RangeError]],
]);
const E_METHOD = -2;
const E_INDEX_COUNT = -3;
const E_TOO_LARGE = -4;
const E_OUT_OF_MEMORY = -7;
const E_CACHE_SIZE = -8;

/** The FIFO cache sizes stripifyCache grows strips for (the C library's 3 .. 256). */
export const MIN_CACHE_SIZE = 3;
export const MAX_CACHE_SIZE = 256;
const DEFAULT_CACHE_SIZE = 16;

function cString(exports, pointer) {
  const bytes = new Uint8Array(exports.memory.buffer, pointer >>> 0);
  return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}

function libraryError(exports, code) {
  const [name, Kind] = RESULTS.get(code) ?? ['LINTAVOR_E_UNKNOWN', Error];
  const error = new Kind(`lintavor: ${cString(exports, exports.lintavor_error_message(code))}`);
  error.code = name;
  return error;
}

// Runs body with an allocator on the module's heap and frees all it took, however it ends.
function withHeap(exports, body) {
  const taken = [];
  const allocate = (bytes) => {
    // malloc's size is a 32-bit size_t: a larger request cannot be met.
    const pointer = bytes > MAX_UINT32 ? 0 : exports.malloc(Math.max(bytes, 1)) >>> 0;
    if (pointer === 0) throw libraryError(exports, E_OUT_OF_MEMORY);
    taken.push(pointer);
    return pointer;
  };
  try {
    return body(allocate);
  } finally {
    for (const pointer of taken) exports.free(pointer);
  }
}

function isIndex(value, max) {
  return Number.isInteger(value) && value >= 0 && value <= max;
}

// The indices as a typed array the module can take, and the call's width.
function indexInput(indices) {
  if (indices instanceof Uint32Array) return { values: indices, width: WIDE };
  if (indices instanceof Uint16Array) return { values: indices, width: NARROW };
  if (!Array.isArray(indices) && !(ArrayBuffer.isView(indices) && !(indices instanceof DataView))) {
    throw new TypeError('lintavor: indices must be a Uint32Array, a Uint16Array or an array');
  }
  for (let i = 0; i < indices.length; ++i) {
    const value = indices[i];
    if (typeof value !== 'number') {
      throw new TypeError(`lintavor: index ${i} is not a number`);
    }
    if (!isIndex(value, MAX_UINT32)) {
      throw new RangeError(`lintavor: index ${i} (${value}) is not an integer from 0 to 2^32 - 1`);
    }
  }
  return { values: Uint32Array.from(indices), width: WIDE };
}

function methodNumber(exports, method = DEFAULT_METHOD) {
  if (typeof method !== 'string') throw new TypeError('lintavor: method must be a string');
  const number = METHODS.indexOf(method);
  if (number < 0) throw libraryError(exports, E_METHOD);
  return number;
}

function cacheSizeOf(exports, cacheSize = DEFAULT_CACHE_SIZE) {
  if (typeof cacheSize !== 'number') throw new TypeError('lintavor: cacheSize must be a number');
  if (!Number.isInteger(cacheSize) || cacheSize < MIN_CACHE_SIZE || cacheSize > MAX_CACHE_SIZE) {
    throw libraryError(exports, E_CACHE_SIZE);
  }
  return cacheSize;
}

function highestPlusOne(values) {
  let highest = -1;
  for (let i = 0; i < values.length; ++i) if (values[i] > highest) highest = values[i];
  return highest + 1;
}

// vertexCount as the library's size_t: one past the highest index when not given.
function vertexCountOf(options, values) {
  if (options.vertexCount === undefined) return highestPlusOne(values);
  const count = options.vertexCount;
  if (typeof count !== 'number') throw new TypeError('lintavor: vertexCount must be a number');
  if (!Number.isInteger(count) || count < 0) {
    throw new RangeError('lintavor: vertexCount must be an integer of 0 or more');
  }
  // Beyond a 32-bit size_t the library's own limit refuses it just the same.
  return Math.min(count, MAX_UINT32);
}

function restartIndexOf(options, width) {
  const max = width === NARROW ? MAX_UINT16 : MAX_UINT32;
  if (options.restartIndex === undefined) return max;
  const index = options.restartIndex;
  if (typeof index !== 'number') throw new TypeError('lintavor: restartIndex must be a number');
  if (!isIndex(index, max)) {
    throw new RangeError(`lintavor: restartIndex must be an integer from 0 to ${max}`);
  }
  return index;
}

function optionsOf(options) {
  if (options === undefined) return {};
  if (options === null || typeof options !== 'object') {
    throw new TypeError('lintavor: options must be an object');
  }
  return options;
}

// The library's count checks, in its order, made before the copy that a list beyond its
// limit would not fit.
function checkTriangleList(exports, values) {
  if (values.length % 3 !== 0) throw libraryError(exports, E_INDEX_COUNT);
  if (values.length > MAX_INDICES) throw libraryError(exports, E_TOO_LARGE);
}

// The index width of a call: 32-bit, or 16-bit (the C library's ...16 functions) for
// Uint16Array input.
const WIDE = { bytes: 4, View: Uint32Array, suffix: '' };
const NARROW = { bytes: 2, View: Uint16Array, suffix: '16' };

// Copies values into a fresh block of the module's memory, in the call's width.
function copyIn(allocate, exports, values, width) {
  const pointer = allocate(width.bytes * values.length);
  new width.View(exports.memory.buffer, pointer, values.length).set(values);
  return pointer;
}

function copyOut(exports, pointer, count, width) {
  return new width.View(exports.memory.buffer, pointer, count).slice();
}

function sizeAt(exports, pointer) {
  return new Uint32Array(exports.memory.buffer, pointer, 1)[0];
}

/**
 * stripify, stripifyCache, strips and unstripify (see index.js) over the module whose exports
 * exportsPromise gives, and ready, which resolves once it is loaded; exports() gives them to
 * the tests.
 */
export function bindLibrary(exportsPromise) {
  let lib = null;
  const ready = exportsPromise.then((exports) => {
    lib = exports;
  });
  const loaded = () => {
    if (lib === null) throw new Error('lintavor: await ready before the first call');
    return lib;
  };

  // One index buffer from the C library's function named stem (lintavor_stripify or
  // lintavor_stripify_cache) in the options' form and the input's width; choice (the method
  // or the cache size) read from the options by chosen.
  function indexBuffer(stem, chosen, indices, options) {
    const exports = loaded();
    const opts = optionsOf(options);
    const { values, width } = indexInput(indices);
    const choice = chosen(exports, opts);
    const vertexCount = vertexCountOf(opts, values);
    const form = opts.form ?? 'restart';
    if (form !== 'restart' && form !== 'joined') {
      throw new RangeError("lintavor: form must be 'restart' or 'joined'");
    }
    const restart = form === 'restart' ? restartIndexOf(opts, width) : 0;
    checkTriangleList(exports, values);
    return withHeap(exports, (allocate) => {
      const input = copyIn(allocate, exports, values, width);
      const output = allocate(width.bytes * (exports.lintavor_stripify_bound(values.length) >>> 0));
      const written = allocate(SIZE_BYTES);
      const { suffix } = width;
      const result =
        form === 'restart'
          ? exports[`${stem}${suffix}`](
              output, written, input, values.length, vertexCount, choice, restart)
          : exports[`${stem}_joined${suffix}`](
              output, written, input, values.length, vertexCount, choice);
      if (result !== 0) throw libraryError(exports, result);
      return copyOut(exports, output, sizeAt(exports, written), width);
    });
  }

  function stripify(indices, options) {
    return indexBuffer('lintavor_stripify', (exports, opts) => methodNumber(exports, opts.method),
      indices, options);
  }

  function stripifyCache(indices, options) {
    return indexBuffer('lintavor_stripify_cache',
      (exports, opts) => cacheSizeOf(exports, opts.cacheSize), indices, options);
  }

  function strips(indices, options) {
    const exports = loaded();
    const opts = optionsOf(options);
    const { values, width } = indexInput(indices);
    const method = methodNumber(exports, opts.method);
    const vertexCount = vertexCountOf(opts, values);
    const seed = opts.seed ?? 0;
    if (typeof seed !== 'number' && typeof seed !== 'bigint') {
      throw new TypeError('lintavor: seed must be a number or a bigint');
    }
    if (typeof seed === 'number' && !Number.isSafeInteger(seed)) {
      throw new RangeError('lintavor: seed must be an integer');
    }
    const seed64 = BigInt.asUintN(64, BigInt(seed));
    checkTriangleList(exports, values);
    return withHeap(exports, (allocate) => {
      const input = copyIn(allocate, exports, values, width);
      const most = exports.lintavor_strip_count_bound(values.length) >>> 0;
      const vertices = allocate(width.bytes * (exports.lintavor_stripify_bound(values.length) >>> 0));
      const offsets = allocate(SIZE_BYTES * (most + 1));
      const colors = allocate(16 * most);
      const countAt = allocate(SIZE_BYTES);
      const result = exports[`lintavor_stripify_strips${width.suffix}`](
        vertices, offsets, colors, countAt, input, values.length, vertexCount, method, seed64);
      if (result !== 0) throw libraryError(exports, result);
      const count = sizeAt(exports, countAt);
      const offsetArray = new Uint32Array(exports.memory.buffer, offsets, count + 1).slice();
      return {
        vertices: copyOut(exports, vertices, offsetArray[count], width),
        offsets: offsetArray,
        colors: new Float32Array(exports.memory.buffer, colors, 4 * count).slice(),
      };
    });
  }

  function unstripify(indices, options) {
    const exports = loaded();
    const opts = optionsOf(options);
    const { values, width } = indexInput(indices);
    const restart = restartIndexOf(opts, width);
    return withHeap(exports, (allocate) => {
      const input = copyIn(allocate, exports, values, width);
      const bound = exports.lintavor_unstripify_bound(values.length) >>> 0;
      const output = allocate(width.bytes * bound);
      const count = exports[`lintavor_unstripify${width.suffix}`](output, input, values.length, restart) >>> 0;
      return copyOut(exports, output, count, width);
    });
  }

  return { ready, stripify, stripifyCache, strips, unstripify, exports: loaded };
}
