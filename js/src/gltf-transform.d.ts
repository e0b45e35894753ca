import type { Transform } from '@gltf-transform/core';

import type { Method } from './index.js';

export interface StripsTransformOptions {
  /** The selection method; 'LNLN' by default. */
  method?: Method;
}

/**
 * A glTF-Transform transform: every indexed TRIANGLES primitive becomes a TRIANGLE_STRIP
 * with one joined index buffer (each triangle with its winding, seams degenerate) wherever
 * that holds fewer indices than the list; the index accessors it replaced are disposed of
 * once nothing else uses them. Throws a RangeError for an unknown method.
 */
export declare function strips(options?: StripsTransformOptions): Transform;
