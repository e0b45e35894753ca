// Writes a mesh of an npm package that exports { positions, cells } (bunny, teapot,
// snowden's hi/lo) as an OFF file, for cache_strips_bench to read:
//   node bench/npm_mesh_to_off.js MODULE OUT.off
// MODULE is resolved from the current folder (where the package is installed).
'use strict';
const fs = require('fs');
const path = require('path');

const [moduleName, out] = process.argv.slice(2);
if (!moduleName || !out) {
  process.stderr.write('usage: node npm_mesh_to_off.js MODULE OUT.off\n');
  process.exit(2);
}
const mesh = require(require.resolve(moduleName, { paths: [process.cwd()] }));
const lines = ['OFF', `${mesh.positions.length} ${mesh.cells.length} 0`];
for (const p of mesh.positions) lines.push(`${p[0]} ${p[1]} ${p[2]}`);
for (const c of mesh.cells) lines.push(`${c.length} ${c.join(' ')}`);
fs.writeFileSync(out, lines.join('\n') + '\n');
