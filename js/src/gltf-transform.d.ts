import type { Transform } from '@gltf-transform/core';

import type { Method } from './index.js';

export interface StripsTransformOptions {
  /** The selection method, or 'cache' for strips grown for a vertex cache; 'LNLN' by default. */
  method?: Method | 'cache';
  /** With method 'cache': the FIFO vertex cache's entries, 3 to 256; 16 by default. */
  cacheSize?: number;
}

/**
 * A glTF-Transform transform: every indexed TRIANGLES primitive becomes a TRIANGLE_STRIP
 * with one joined index buffer (each triangle with its winding, seams degenerate) wherever
 * that holds fewer indices than the list; the index accessors it replaced are disposed of
 * once nothing else uses them. Throws a RangeError for an unknown method or a cache size
outside 3 .. 256 or without method 'cache'.
 */
export declare function strips(options?: StripsTransformOptions): Transform;
