/** The selection methods: which neighbour a growing strip takes next. */
export declare const METHODS: readonly ['RN', 'LNRN', 'LS', 'LNLN', 'LNLS'];
export type Method = (typeof METHODS)[number];

/** Resolves once the WebAssembly module is loaded; await it before the first call. */
export declare const ready: Promise<void>;

/** Triangle indices, three per triangle. Uint16Array input gives Uint16Array results. */
export type Indices = Uint32Array | Uint16Array | ArrayLike<number>;

export interface StripifyOptions {
  /** One past the highest vertex index; by default one past the highest index given. */
  vertexCount?: number;
  /** The selection method; 'LNLN' by default. */
  method?: Method;
  /** 'restart' (the default): restartIndex between strips; 'joined': one strip, seams degenerate. */
  form?: 'restart' | 'joined';
  /** The index between strips of form 'restart'; by default 0xffffffff (0xffff for 16-bit). */
  restartIndex?: number;
}

/** The FIFO cache sizes stripifyCache takes: 3 and 256. */
export declare const MIN_CACHE_SIZE: 3;
export declare const MAX_CACHE_SIZE: 256;

export interface StripifyCacheOptions {
  /** One past the highest vertex index; by default one past the highest index given. */
  vertexCount?: number;
  /** The FIFO vertex cache's entries the strips are grown for, 3 to 256; 16 by default. */
  cacheSize?: number;
  /** 'restart' (the default): restartIndex between strips; 'joined': one strip, two indices per seam. */
  form?: 'restart' | 'joined';
  /** The index between strips of form 'restart'; by default 0xffffffff (0xffff for 16-bit). */
  restartIndex?: number;
}

export interface StripsOptions {
  vertexCount?: number;
  method?: Method;
  /** The seed of the strips' colours; 0 by default. The strips never depend on it. */
  seed?: number | bigint;
}

export interface Strips<T extends Uint32Array | Uint16Array> {
  /** Every strip's vertices, one strip after another. */
  vertices: T;
  /** Strip s is vertices[offsets[s]] .. vertices[offsets[s + 1] - 1]; one entry more than strips. */
  offsets: Uint32Array;
  /** r, g, b, a for each strip: r, g, b in [0.5, 5/6), a = 0. */
  colors: Float32Array;
}

export interface UnstripifyOptions {
  /** The index that cuts strips; by default 0xffffffff (0xffff for 16-bit). */
  restartIndex?: number;
}

/**
 * Covers a triangle list with strips and returns them as one index buffer. Throws a
 * RangeError (error.code 'LINTAVOR_E_...') for a count that is not a multiple of 3, an index
 * not below vertexCount, a triangle using the restart index or an unknown method; a
 * TypeError for arguments of the wrong type; an Error when memory runs out.
 */
export declare function stripify(indices: Uint16Array, options?: StripifyOptions): Uint16Array;
export declare function stripify(indices: Indices, options?: StripifyOptions): Uint32Array;

/**
 * Strips grown for a FIFO post-transform vertex cache of cacheSize entries, as one index
 * buffer: about as few vertex transforms as a cache-optimised triangle list at less than
 * half its indices. Errors as for stripify; a cacheSize outside 3 .. 256 is a RangeError
 * with error.code 'LINTAVOR_E_CACHE_SIZE'.
 */
export declare function stripifyCache(indices: Uint16Array, options?: StripifyCacheOptions): Uint16Array;
export declare function stripifyCache(indices: Indices, options?: StripifyCacheOptions): Uint32Array;

/** The strips apart, with a colour each, as the module gives them. */
export declare function strips(indices: Uint16Array, options?: StripsOptions): Strips<Uint16Array>;
export declare function strips(indices: Indices, options?: StripsOptions): Strips<Uint32Array>;

/** The triangle list of a strip buffer, each triangle with its winding, degenerate ones left out. */
export declare function unstripify(indices: Uint16Array, options?: UnstripifyOptions): Uint16Array;
export declare function unstripify(indices: Indices, options?: UnstripifyOptions): Uint32Array;
