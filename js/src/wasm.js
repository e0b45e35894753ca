// Loads a standalone WebAssembly build of the C library from dist/ with
// WebAssembly.instantiate, in Node and in browsers alike, and gives it the few system
// functions it imports: an empty environment, a clock, and exit as an exception.

// The smallest module with a SIMD instruction (a function returning i32x4.splat(0)): it
// validates exactly where the runtime has WebAssembly SIMD.
const simdProbe = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, 0x03,
  0x02, 0x01, 0x00, 0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x11, 0x0b,
]);

/** The build for this runtime: the SIMD one where it has WebAssembly SIMD. */
export const moduleFile = WebAssembly.validate(simdProbe) ? 'lintavor-simd.wasm' : 'lintavor.wasm';

async function wasmBytes(wasmUrl) {
  if (wasmUrl.protocol === 'file:') {
    // Node's fetch does not read file: URLs.
    const { readFile } = await import('node:fs/promises');
    return readFile(wasmUrl);
  }
  const response = await fetch(wasmUrl);
  if (!response.ok) throw new Error(`lintavor: cannot load ${wasmUrl}: HTTP ${response.status}`);
  return response.arrayBuffer();
}

function systemImports(memoryOf) {
  const view = () => new DataView(memoryOf().buffer);
  return {
    env: {
      // Views on memory are made afresh after every call, so growth needs no notice.
      emscripten_notify_memory_growth() {},
    },
    wasi_snapshot_preview1: {
      // No environment: the library's thread budget falls back to the one thread it has.
      environ_sizes_get(countAt, bytesAt) {
        view().setUint32(countAt, 0, true);
        view().setUint32(bytesAt, 0, true);
        return 0;
      },
      environ_get() {
        return 0;
      },
      clock_time_get(clockId, precision, timeAt) {
        const nanoseconds = BigInt(Math.round(performance.now() * 1e6));
        view().setBigUint64(timeAt, nanoseconds, true);
        return 0;
      },
      proc_exit(code) {
        throw new Error(`lintavor: the WebAssembly module exited with code ${code}`);
      },
    },
  };
}

/** The exports of a new instance of dist/file. */
export async function instantiate(file) {
  let memory = null;
  const { instance } = await WebAssembly.instantiate(
    await wasmBytes(new URL(`../dist/${file}`, import.meta.url)),
    systemImports(() => memory),
  );
  memory = instance.exports.memory;
  instance.exports._initialize();
  return instance.exports;
}
