// Writes the glTF files of the round-trip tests into the folder given, made with
// @gltf-transform/core so that they come from another writer than orvu's:
//   scene.gltf + scene.bin + dot.png: one mesh of four primitives (8-bit indices with
//     normals and a material with an extension, 16-bit indices with texture coordinates and
//     a textured material, no indices with normals, and lines, which orvu keeps), used by
//     two nodes.
//   big.glb: 32-bit indices (a grid of 75 551 vertices), a triangle strip and a triangle
//     fan, and a primitive with a morph target and a sparse accessor, in three meshes of
//     three nodes.
//   flat.glb: a flat-shaded torus (every triangle three vertices of its own with its face's
//     normal, 16-bit indices), whose strips would take more indices than its list, beside a
//     smooth one in the same mesh, where strips pay.
//   parts.gltf + parts.bin: three primitives in four buffers, the first, second and fourth
//     embedded as data URIs and the third a file, so that a .glb written from it has to
//     gather the embedded ones into its BIN chunk.
//   and the compressed files of make_compressed.cjs.
const fs = require('fs');
const path = require('path');
const { Document, NodeIO } = require('@gltf-transform/core');
const { writeCompressed, torus: torusWithNormals } = require('./make_compressed.cjs');

function grid(columns, rows, normals) {
  const position = [], normal = [], uv = [], index = [];
  for (let j = 0; j <= rows; ++j) {
    for (let i = 0; i <= columns; ++i) {
      position.push(i / columns, j / rows, 0.1 * Math.sin(i + j));
      normal.push(0, 0, 1);
      uv.push(i / columns, j / rows);
    }
  }
  for (let j = 0; j < rows; ++j) {
    for (let i = 0; i < columns; ++i) {
      const a = j * (columns + 1) + i, b = a + 1, c = a + columns + 1, d = c + 1;
      index.push(a, b, d, a, d, c);
    }
  }
  return { position, normal: normals ? normal : null, uv, index };
}

// The compressed files' torus without its normals.
function torus(around, tube) {
  const { position, uv, index } = torusWithNormals(around, tube);
  return { position, uv, index };
}

function accessor(doc, buffer, type, array) {
  return doc.createAccessor().setType(type).setArray(array).setBuffer(buffer);
}

function primitive(doc, buffer, shape, indexArray, mode) {
  const p = doc.createPrimitive().setAttribute('POSITION', accessor(doc, buffer, 'VEC3', new Float32Array(shape.position)));
  if (shape.normal) p.setAttribute('NORMAL', accessor(doc, buffer, 'VEC3', new Float32Array(shape.normal)));
  if (shape.uvs) p.setAttribute('TEXCOORD_0', accessor(doc, buffer, 'VEC2', new Float32Array(shape.uv)));
  if (indexArray) p.setIndices(accessor(doc, buffer, 'SCALAR', indexArray));
  if (mode !== undefined) p.setMode(mode);
  return p;
}

// An indexed shape flat-shaded, as exporters write one: every triangle three vertices of its
// own, each with the triangle's normal, and indices in order.
function flat(shape) {
  const position = [], normal = [], index = [];
  for (let t = 0; t < shape.index.length; t += 3) {
    const [a, b, c] = [0, 1, 2].map((k) => shape.position.slice(3 * shape.index[t + k], 3 * shape.index[t + k] + 3));
    const u = [0, 1, 2].map((k) => b[k] - a[k]), v = [0, 1, 2].map((k) => c[k] - a[k]);
    const n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
    const length = Math.hypot(...n);
    for (const corner of [a, b, c]) {
      position.push(...corner);
      normal.push(...n.map((x) => x / length));
      index.push(index.length);
    }
  }
  return { position, normal, index };
}

// The triangles of an indexed shape with every corner a vertex of its own.
function unindexed(shape) {
  const position = [], normal = [];
  for (const v of shape.index) {
    position.push(...shape.position.slice(3 * v, 3 * v + 3));
    normal.push(...shape.normal.slice(3 * v, 3 * v + 3));
  }
  return { position, normal };
}

async function main(out) {
  fs.mkdirSync(out, { recursive: true });
  const io = new NodeIO();

  const scene = new Document();
  const buffer = scene.createBuffer('data').setURI('scene.bin');
  const red = scene.createMaterial('Red').setBaseColorFactor([0.8, 0.1, 0.1, 1]);
  // A 1 x 1 PNG in a file of its own, so that its URI has to follow the output.
  const dot = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVQI12P4z8AAAAMBAQAY3Y2wAAAAAElFTkSuQmCC', 'base64');
  const textured = scene.createMaterial('Textured')
    .setBaseColorTexture(scene.createTexture('Dot').setImage(dot).setMimeType('image/png').setURI('dot.png'));
  const small = grid(6, 5, true);
  const ring = Object.assign(torus(24, 12), { uvs: true });
  const lines = { position: [0, 0, 0, 1, 0, 0, 1, 1, 0] };
  const mesh = scene.createMesh('Parts')
    .addPrimitive(primitive(scene, buffer, small, new Uint8Array(small.index)).setMaterial(red))
    .addPrimitive(primitive(scene, buffer, ring, new Uint16Array(ring.index)).setMaterial(textured))
    .addPrimitive(primitive(scene, buffer, unindexed(grid(4, 4, true)), null))
    .addPrimitive(primitive(scene, buffer, lines, new Uint8Array([0, 1, 1, 2]), 1));
  const first = scene.createNode('First').setMesh(mesh);
  const second = scene.createNode('Second').setMesh(mesh).setTranslation([3, 0, 0]).setExtras({ note: 'kept' });
  scene.createScene('Scene').addChild(first).addChild(second);
  const { json, resources } = await io.writeJSON(scene);
  // An extension that orvu knows nothing of, which must come through as it is.
  json.extensionsUsed = ['KHR_materials_emissive_strength'];
  json.materials[0].emissiveFactor = [1, 0.5, 0];
  json.materials[0].extensions = { KHR_materials_emissive_strength: { emissiveStrength: 2 } };
  fs.writeFileSync(path.join(out, 'scene.gltf'), JSON.stringify(json, null, 2));
  for (const [uri, bytes] of Object.entries(resources)) fs.writeFileSync(path.join(out, uri), bytes);

  const big = new Document();
  const bin = big.createBuffer();
  const wide = grid(300, 250, true);
  const ribbon = [], fan = [0, 0, 0];
  for (let i = 0; i < 12; ++i) ribbon.push(i >> 1, i & 1, 0);
  for (let i = 0; i <= 16; ++i) fan.push(Math.cos(i * Math.PI / 8), Math.sin(i * Math.PI / 8), 0);
  const grey = big.createMaterial('Grey');
  const large = big.createMesh('Large')
    .addPrimitive(primitive(big, bin, wide, new Uint32Array(wide.index)).setMaterial(grey));
  const shapes = big.createMesh('Shapes')
    .addPrimitive(primitive(big, bin, { position: ribbon }, null, 5))
    .addPrimitive(primitive(big, bin, { position: fan }, new Uint16Array(fan.length / 3).map((_, i) => i), 6));
  const patch = grid(3, 3, true);
  const bump = new Float32Array(patch.position.length);
  bump[3 * 5 + 2] = 0.5;
  const morphed = primitive(big, bin, patch, new Uint8Array(patch.index));
  morphed.getAttribute('POSITION').setSparse(true);
  morphed.addTarget(big.createPrimitiveTarget().setAttribute('POSITION', accessor(big, bin, 'VEC3', bump).setSparse(true)));
  const morph = big.createMesh('Morph').addPrimitive(morphed).setWeights([0.5]);
  big.createScene().addChild(big.createNode('Large').setMesh(large))
    .addChild(big.createNode('Shapes').setMesh(shapes).setScale([2, 2, 2]))
    .addChild(big.createNode('Morph').setMesh(morph).setTranslation([0, 0, 2]));
  fs.writeFileSync(path.join(out, 'big.glb'), await io.writeBinary(big));

  const faceted = new Document();
  const facetedBin = faceted.createBuffer();
  const facets = flat(torus(24, 8));
  const smooth = torus(24, 8);
  smooth.position = smooth.position.map((x, i) => (i % 3 === 2 ? x + 1 : x));
  const rings = faceted.createMesh('Rings')
    .addPrimitive(primitive(faceted, facetedBin, facets, new Uint16Array(facets.index)))
    .addPrimitive(primitive(faceted, facetedBin, smooth, new Uint16Array(smooth.index)));
  faceted.createScene().addChild(faceted.createNode('Rings').setMesh(rings));
  fs.writeFileSync(path.join(out, 'flat.glb'), await io.writeBinary(faceted));

  const parts = new Document();
  const stores = ['first.bin', 'second.bin', 'parts.bin', 'fourth.bin'].map((uri) => parts.createBuffer(uri).setURI(uri));
  const plate = grid(5, 3, true), hoop = Object.assign(torus(12, 6), { uvs: true });
  const pieces = parts.createMesh('Pieces')
    .addPrimitive(primitive(parts, stores[0], plate, new Uint8Array(plate.index)))
    .addPrimitive(primitive(parts, stores[1], hoop, new Uint16Array(hoop.index)));
  // One primitive across two buffers: its positions in the file, its indices embedded.
  const sheet = grid(4, 3, false);
  pieces.addPrimitive(parts.createPrimitive()
    .setAttribute('POSITION', accessor(parts, stores[2], 'VEC3', new Float32Array(sheet.position)))
    .setIndices(accessor(parts, stores[3], 'SCALAR', new Uint16Array(sheet.index))));
  parts.createScene().addChild(parts.createNode('Pieces').setMesh(pieces));
  const written = await io.writeJSON(parts);
  for (const b of written.json.buffers) {
    const bytes = written.resources[b.uri];
    if (b.uri === 'parts.bin') fs.writeFileSync(path.join(out, b.uri), bytes);
    else b.uri = 'data:application/octet-stream;base64,' + Buffer.from(bytes).toString('base64');
  }
  fs.writeFileSync(path.join(out, 'parts.gltf'), JSON.stringify(written.json, null, 2));
  await writeCompressed(out);
}

main(process.argv[2]).catch((e) => {
  console.error(e);
  process.exit(1);
});
