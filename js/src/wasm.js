// Loads the standalone WebAssembly build of the C library (dist/lintavor.wasm) with
// WebAssembly.instantiate, in Node and in browsers alike, and gives it the few system
// functions it imports: an empty environment, a clock, and exit as an exception.

const wasmUrl = new URL('../dist/lintavor.wasm', import.meta.url);

async function wasmBytes() {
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

async function instantiate() {
  let memory = null;
  const { instance } = await WebAssembly.instantiate(
    await wasmBytes(),
    systemImports(() => memory),
  );
  memory = instance.exports.memory;
  instance.exports._initialize();
  return instance.exports;
}

/** The module's exports, once loaded. */
export const exportsReady = instantiate();
