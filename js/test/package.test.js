// The package as users get it: npm pack's tarball installed offline into an empty project,
// where the library, the transform (with @gltf-transform/core installed beside it) and the
// TypeScript declarations work.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { jsDir } from './support.js';

const npm = (args, cwd) =>
  execFileSync('npm', [...args, '--offline', '--no-audit', '--no-fund', '--loglevel=error'], {
    cwd,
    encoding: 'utf8',
  });

const work = mkdtempSync(path.join(tmpdir(), 'lintavor-package-'));
test.after(() => rmSync(work, { recursive: true, force: true }));

const project = path.join(work, 'project');

test('npm pack gives a tarball with both modules, the sources and their declarations', () => {
  const packed = JSON.parse(npm(['pack', '--json', '--pack-destination', work], jsDir));
  const files = packed[0].files.map((f) => f.path).sort();
  assert.deepEqual(files, [
    'README.md', 'dist/lintavor-simd.wasm', 'dist/lintavor.wasm', 'package.json',
    'src/gltf-transform.d.ts', 'src/gltf-transform.js', 'src/index.d.ts', 'src/index.js',
    'src/library.js', 'src/wasm.js',
  ]);
});

test('it installs into an empty project offline and works there', () => {
  const tarball = readdirSync(work).find((f) => f.endsWith('.tgz'));
  execFileSync('mkdir', [project]);
  writeFileSync(path.join(project, 'package.json'), JSON.stringify({ name: 'empty', private: true, type: 'module' }));
  npm(['install', path.join(work, tarball)], project);
  writeFileSync(path.join(project, 'use.js'), `
import { METHODS, ready, stripify, strips, unstripify } from 'lintavor';
await ready;
const list = new Uint16Array([0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5]);
const joined = stripify(list, { method: 'LNLS', form: 'joined' });
const back = unstripify(joined);
console.log(JSON.stringify({ methods: METHODS, joined: [...joined], kind: joined.constructor.name,
  back: back.length, strips: strips(list).offsets.length - 1 }));
`);
  const out = JSON.parse(execFileSync('node', ['use.js'], { cwd: project, encoding: 'utf8' }));
  assert.deepEqual(out, {
    methods: ['RN', 'LNRN', 'LS', 'LNLN', 'LNLS'], joined: [0, 1, 2, 3, 4, 5], kind: 'Uint16Array',
    back: 12, strips: 1,
  });
});

test('the transform works there beside @gltf-transform/core', () => {
  npm(['install', '@gltf-transform/core@4.5.1'], project);
  writeFileSync(path.join(project, 'transform.js'), `
import { Document, Primitive } from '@gltf-transform/core';
import { strips } from 'lintavor/gltf-transform';
const document = new Document();
const buffer = document.createBuffer();
const position = document.createAccessor().setType('VEC3').setBuffer(buffer)
  .setArray(new Float32Array([0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 2, 0, 1, 2, 0]));
const indices = document.createAccessor().setType('SCALAR').setBuffer(buffer)
  .setArray(new Uint16Array([0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5]));
const primitive = document.createPrimitive().setAttribute('POSITION', position).setIndices(indices);
document.createMesh().addPrimitive(primitive);
await document.transform(strips({ method: 'LNLS' }));
console.log(JSON.stringify({ strip: primitive.getMode() === Primitive.Mode.TRIANGLE_STRIP,
  indices: [...primitive.getIndices().getArray()], accessors: document.getRoot().listAccessors().length }));
`);
  const out = JSON.parse(execFileSync('node', ['transform.js'], { cwd: project, encoding: 'utf8' }));
  assert.deepEqual(out, { strip: true, indices: [0, 1, 2, 3, 4, 5], accessors: 2 });
});

test('its TypeScript declarations hold for a typed program', () => {
  writeFileSync(path.join(project, 'typed.ts'), `
import { METHODS, ready, stripify, strips, unstripify, type Method } from 'lintavor';
import { strips as stripsTransform } from 'lintavor/gltf-transform';
await ready;
const method: Method = METHODS[4];
const narrow: Uint16Array = stripify(new Uint16Array([0, 1, 2]), { method, form: 'joined' });
const wide: Uint32Array = stripify([0, 1, 2], { vertexCount: 3, restartIndex: 7 });
const apart = strips(new Uint32Array([0, 1, 2]), { seed: 5n });
const offsets: Uint32Array = apart.offsets;
const back: Uint32Array = unstripify(wide, { restartIndex: 7 });
const transform = stripsTransform({ method: 'LNLN' });
export { narrow, offsets, back, transform };
`);
  const tsc = path.join(jsDir, 'node_modules/typescript/bin/tsc');
  execFileSync('node', [tsc, '--noEmit', '--strict', '--module', 'nodenext', '--moduleResolution', 'nodenext',
    '--target', 'es2022', '--skipLibCheck', 'typed.ts'], { cwd: project, encoding: 'utf8' });
});
