// Triangle strips for indexed triangle meshes: the Lintavor C library compiled to
// WebAssembly, with SIMD where the runtime has it.
import { bindLibrary } from './library.js';
import { instantiate, moduleFile } from './wasm.js';

export { METHODS, MIN_CACHE_SIZE, MAX_CACHE_SIZE } from './library.js';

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
 * Strips grown for a FIFO post-transform vertex cache of cacheSize entries (3 .. 256,
 * default 16) as one index buffer, in form 'restart' (the default) or 'joined' as stripify
 * gives them: short strips, each running back along the one before while its vertices are
 * still cached, so that drawing them transforms about as few vertices as a cache-optimised
 * triangle list at little more than half its indices.
 */
export const stripifyCache = library.stripifyCache;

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
