// Copies what the viewer page loads into examples/viewer/vendor/, from the installed
// packages and this package's own sources and module, so that the page needs nothing from
// elsewhere: three.js with its orbit controls, @gltf-transform/core with property-graph,
// and lintavor, each with its licence.
import { cpSync, mkdirSync, rmSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const js = fileURLToPath(new URL('..', import.meta.url));
const vendor = `${js}examples/viewer/vendor/`;
const modules = `${js}node_modules/`;

const copies = [
  ['three/build/three.module.js', 'three/three.module.js'],
  ['three/build/three.core.js', 'three/three.core.js'],
  ['three/examples/jsm/controls/OrbitControls.js', 'three/addons/controls/OrbitControls.js'],
  ['three/LICENSE', 'three/LICENSE'],
  ['@gltf-transform/core/dist/index.js', 'gltf-transform/core.js'],
  ['@gltf-transform/core/LICENSE.md', 'gltf-transform/LICENSE.md'],
  ['property-graph/dist/index.mjs', 'property-graph/index.mjs'],
  ['property-graph/LICENSE', 'property-graph/LICENSE'],
];

rmSync(vendor, { recursive: true, force: true });
for (const [from, to] of copies) {
  mkdirSync(`${vendor}${to}`.replace(/[^/]*$/, ''), { recursive: true });
  cpSync(`${modules}${from}`, `${vendor}${to}`);
}
cpSync(`${js}src`, `${vendor}lintavor/src`, { recursive: true });
cpSync(`${js}dist`, `${vendor}lintavor/dist`, { recursive: true });
