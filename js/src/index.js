// Triangle strips for indexed triangle meshes: the Lintavor C library compiled to
// WebAssembly, with SIMD where the runtime has it.
import { bindLibrary } from './library.js';
import { instantiate, moduleFile } from './wasm.js';

export { METHODS } from './library.js';

const library = bindLibrary(instantiate(moduleFile));

/** Resolves once the WebAssembly module is loaded; every other function needs it. */
export const ready = library.ready;

/**
 * Covers the triangle list indices with strips and returns them as one index buffer: with
 * form 'restart' (the default) restartIndex between each two strips, with 'joined' as one
 * strip whose seams are degenerate triangles (for glTF).
 */
export const stripify = library.stripify;

/**
 * The strips apart, as the module gives them: strip s is
 * vertices[offsets[s]] .. vertices[offsets[s + 1] - 1], with colour
 * colors[4 * s] .. colors[4 * s + 3] (r, g, b, a), drawn from seed.
 */
export const strips = library.strips;

/**
 * The triangle list of a strip buffer cut by restartIndex (for a joined buffer any index it
 * does not hold, as the default), odd triangles flipped back to their winding, degenerate
 * triangles left out.
 */
export const unstripify = library.unstripify;
