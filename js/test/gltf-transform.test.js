// The glTF-Transform transform on generated documents: the Khronos validator finds no
// error or warning in its output, every primitive holds the same triangles with their
// winding, only the primitives whose strips are shorter changed, and no accessor it
// replaced is left behind.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { NodeIO, Primitive, PropertyType } from '@gltf-transform/core';
import validator from 'gltf-validator';

import { METHODS, ready, stripifyCache, unstripify } from '../src/index.js';

await ready;
import { strips } from '../src/gltf-transform.js';
import { mixedDocument } from './gltf-fixtures.js';
import { triangleSet } from './support.js';

const io = new NodeIO();

async function validate(glb) {
  const report = await validator.validateBytes(glb, { maxIssues: 0 });
  const { numErrors, numWarnings, messages } = report.issues;
  const serious = messages.filter((m) => m.severity <= 1);
  assert.equal(numErrors + numWarnings, 0, JSON.stringify(serious, null, 1));
  return report;
}

// Per primitive of every mesh: its mode and its triangles, each with its winding.
function primitiveTriangles(document) {
  return document.getRoot().listMeshes().flatMap((mesh) =>
    mesh.listPrimitives().map((p) => {
      const indices = p.getIndices()?.getArray();
      const mode = p.getMode();
      let triangles = null;
      if (mode === Primitive.Mode.TRIANGLES && indices) triangles = triangleSet(indices);
      // A joined strip holds no restart index; any index it lacks serves.
      if (mode === Primitive.Mode.TRIANGLE_STRIP) {
        triangles = triangleSet(unstripify(Uint32Array.from(indices), { restartIndex: 0xffffffff }));
      }
      return { mesh: mesh.getName(), mode, count: indices?.length ?? 0, triangles };
    }));
}

function unusedAccessors(document) {
  return document.getRoot().listAccessors()
    .filter((a) => a.listParents().every((parent) => parent.propertyType === PropertyType.ROOT));
}

test('the input itself is valid', async () => {
  await validate(await io.writeBinary(mixedDocument()));
});

const transforms = [
  ...METHODS.map((method) => ({ method })),
  { method: 'cache' },
  { method: 'cache', cacheSize: 32 },
];

for (const options of transforms) {
  const name = options.cacheSize ? `cache ${options.cacheSize}` : options.method;
  test(`${name}: a valid file of the same triangles, strips only where shorter`, async () => {
    const input = mixedDocument();
    const before = primitiveTriangles(input);
    const accessorsBefore = input.getRoot().listAccessors().length;
    const document = mixedDocument();
    await document.transform(strips(options));
    const glb = await io.writeBinary(document);
    await validate(glb);
    const after = primitiveTriangles(await io.readBinary(glb));
    assert.equal(after.length, before.length);
    const modes = {};
    for (let i = 0; i < before.length; ++i) {
      const [b, a] = [before[i], after[i]];
      assert.deepEqual(a.triangles, b.triangles, `${b.mesh}: the same triangles`);
      (modes[b.mesh] ??= []).push(a.mode);
      if (a.mode === Primitive.Mode.TRIANGLE_STRIP) assert.ok(a.count < b.count, b.mesh);
    }
    const { TRIANGLES, TRIANGLE_STRIP, LINES } = Primitive.Mode;
    assert.deepEqual(modes, {
      grid16: [TRIANGLE_STRIP],
      torus32: [TRIANGLE_STRIP],
      'one-triangle': [TRIANGLES],
      'no-indices': [TRIANGLES],
      shared8: [TRIANGLE_STRIP, TRIANGLE_STRIP],
      'lines-share': [TRIANGLE_STRIP, LINES],
      wide16: [TRIANGLE_STRIP],
    });
    // Five strip accessors came (the two shared8 primitives read one); the lists of grid16,
    // torus32, shared8 and wide16 went, and lines-share's stays for its lines.
    assert.equal(document.getRoot().listAccessors().length, accessorsBefore + 5 - 4);
    assert.deepEqual(unusedAccessors(document), []);
    const [first, second] = document.getRoot().listMeshes()[4].listPrimitives();
    assert.equal(first.getIndices(), second.getIndices());
    assert.ok(first.getIndices().getArray() instanceof Uint8Array);
    assert.ok(document.getRoot().listMeshes()[1].listPrimitives()[0].getIndices().getArray() instanceof Uint32Array);
    assert.ok(glb.byteLength < (await io.writeBinary(input)).byteLength);
  });
}

test('a second run changes nothing more', async () => {
  const document = mixedDocument();
  await document.transform(strips({ method: 'LNLS' }));
  const once = await io.writeBinary(document);
  await document.transform(strips({ method: 'LNLS' }));
  assert.deepEqual(await io.writeBinary(document), once);
});

test('an unknown method is refused when the transform is made', () => {
  assert.throws(() => strips({ method: 'best' }), RangeError);
});

// A 3-entry cache's strips are a triangle or two each: longer than every list here, so
// every primitive stays as it was.
test('cache 3: no strips where they would not be shorter', async () => {
  const input = await io.writeBinary(mixedDocument());
  const document = mixedDocument();
  await document.transform(strips({ method: 'cache', cacheSize: 3 }));
  assert.deepEqual(await io.writeBinary(document), input);
});

test('a cache size outside 3 .. 256, or without the cache method, is refused when made', () => {
  for (const cacheSize of [2, 257, 16.5, '16']) {
    assert.throws(() => strips({ method: 'cache', cacheSize }), /cacheSize must be an integer from 3 to 256/);
  }
  assert.throws(() => strips({ method: 'LNLS', cacheSize: 16 }), /cacheSize goes with method 'cache'/);
});

test('the cache strips of a file are the package\'s stripifyCache, joined', async () => {
  const document = mixedDocument();
  const torus = document.getRoot().listMeshes()[1].listPrimitives()[0];
  const list = torus.getIndices().getArray().slice();
  const vertexCount = torus.getAttribute('POSITION').getCount();
  await document.transform(strips({ method: 'cache', cacheSize: 24 }));
  assert.deepEqual(torus.getIndices().getArray(),
    stripifyCache(list, { vertexCount, cacheSize: 24, form: 'joined' }));
});

test('a real file: valid, the same triangles, smaller', async () => {
  const file = '/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb';
  const before = primitiveTriangles(await io.read(file));
  const document = await io.read(file);
  await document.transform(strips({ method: 'LNLS' }));
  const glb = await io.writeBinary(document);
  await validate(glb);
  const after = primitiveTriangles(await io.readBinary(glb));
  assert.deepEqual(after.map((p) => p.triangles), before.map((p) => p.triangles));
  assert.ok(after.some((p) => p.mode === Primitive.Mode.TRIANGLE_STRIP));
  assert.deepEqual(unusedAccessors(document), []);
  assert.ok(glb.byteLength < (await io.writeBinary(await io.read(file))).byteLength);
});
