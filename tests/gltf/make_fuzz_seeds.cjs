// node make_fuzz_seeds.cjs FOLDER: writes seeds for fuzz_gltf_reader into FOLDER, in the
// fuzz target's own form (a first byte even for a .glb, odd for a .gltf followed by a zero
// byte and the bytes of its one external buffer), made with @gltf-transform/core in the
// layouts glTF allows: .glb and .gltf with a .bin, interleaved and separate vertex
// streams, 8-, 16- and 32-bit indices and none, strips and fans, sparse accessors, morph
// targets, several buffers, and the second bit of the first byte set for strip colours.
const fs = require('fs');
const path = require('path');
const { Document, NodeIO, VertexLayout } = require('@gltf-transform/core');

function quads(columns, rows) {
  const position = [], normal = [], uv = [], index = [];
  for (let j = 0; j <= rows; ++j) {
    for (let i = 0; i <= columns; ++i) {
      position.push(i, j, (i * j) % 3);
      normal.push(0, 0, 1);
      uv.push(i / columns, j / rows);
    }
  }
  for (let j = 0; j < rows; ++j) {
    for (let i = 0; i < columns; ++i) {
      const a = j * (columns + 1) + i;
      index.push(a, a + 1, a + columns + 2, a, a + columns + 2, a + columns + 1);
    }
  }
  return { position, normal, uv, index };
}

function accessor(doc, buffer, type, array) {
  return doc.createAccessor().setType(type).setArray(array).setBuffer(buffer);
}

// One document per layout: the shapes each seed holds.
function documents() {
  const out = [];
  for (const [name, Indices] of [['u8', Uint8Array], ['u16', Uint16Array], ['u32', Uint32Array], ['none', null]]) {
    const doc = new Document();
    const buffer = doc.createBuffer();
    const q = quads(4, 3);
    const p = doc.createPrimitive()
      .setAttribute('POSITION', accessor(doc, buffer, 'VEC3', new Float32Array(q.position)))
      .setAttribute('NORMAL', accessor(doc, buffer, 'VEC3', new Float32Array(q.normal)))
      .setAttribute('TEXCOORD_0', accessor(doc, buffer, 'VEC2', new Float32Array(q.uv)));
    if (Indices) p.setIndices(accessor(doc, buffer, 'SCALAR', new Indices(q.index)));
    doc.createScene().addChild(doc.createNode().setMesh(doc.createMesh().addPrimitive(p)));
    out.push([`indices_${name}`, doc]);
  }
  {
    const doc = new Document();
    const buffer = doc.createBuffer();
    const ribbon = [], fan = [0, 0, 0];
    for (let i = 0; i < 10; ++i) ribbon.push(i >> 1, i & 1, 0);
    for (let i = 0; i <= 8; ++i) fan.push(Math.cos(i), Math.sin(i), 0);
    const mesh = doc.createMesh()
      .addPrimitive(doc.createPrimitive().setMode(5)
        .setAttribute('POSITION', accessor(doc, buffer, 'VEC3', new Float32Array(ribbon))))
      .addPrimitive(doc.createPrimitive().setMode(6)
        .setAttribute('POSITION', accessor(doc, buffer, 'VEC3', new Float32Array(fan)))
        .setIndices(accessor(doc, buffer, 'SCALAR', new Uint16Array(fan.length / 3).map((_, i) => i))))
      .addPrimitive(doc.createPrimitive().setMode(1)
        .setAttribute('POSITION', accessor(doc, buffer, 'VEC3', new Float32Array(ribbon.slice(0, 6)))));
    doc.createScene().addChild(doc.createNode().setMesh(mesh));
    out.push(['strip_fan_lines', doc]);
  }
  {
    const doc = new Document();
    const buffer = doc.createBuffer();
    const q = quads(3, 3);
    const bump = new Float32Array(q.position.length);
    bump[3 * 5 + 2] = 0.5;
    const p = doc.createPrimitive()
      .setAttribute('POSITION', accessor(doc, buffer, 'VEC3', new Float32Array(q.position)).setSparse(true))
      .setIndices(accessor(doc, buffer, 'SCALAR', new Uint8Array(q.index)));
    p.addTarget(doc.createPrimitiveTarget().setAttribute('POSITION', accessor(doc, buffer, 'VEC3', bump).setSparse(true)));
    doc.createScene().addChild(doc.createNode().setMesh(doc.createMesh().addPrimitive(p).setWeights([0.5])));
    out.push(['sparse_morph', doc]);
  }
  {
    const doc = new Document();
    const first = doc.createBuffer('a'), second = doc.createBuffer('b');
    const q = quads(2, 2);
    const p = doc.createPrimitive()
      .setAttribute('POSITION', accessor(doc, first, 'VEC3', new Float32Array(q.position)))
      .setAttribute('COLOR_0', accessor(doc, second, 'VEC4', new Uint8Array(q.position.length / 3 * 4).fill(200)).setNormalized(true))
      .setIndices(accessor(doc, second, 'SCALAR', new Uint16Array(q.index)));
    doc.createScene().addChild(doc.createNode().setMesh(doc.createMesh().addPrimitive(p)));
    out.push(['two_buffers_colors', doc]);
  }
  return out;
}

async function main(folder) {
  fs.mkdirSync(folder, { recursive: true });
  for (const layout of [VertexLayout.INTERLEAVED, VertexLayout.SEPARATE]) {
    const io = new NodeIO().setVertexLayout(layout);
    for (const [name, doc] of documents()) {
      const stem = `gltf-transform_${name}_${layout.toLowerCase()}`;
      // A .glb holds one buffer at most.
      if (doc.getRoot().listBuffers().length < 2) {
        const glb = Buffer.from(await io.writeBinary(doc));
        fs.writeFileSync(path.join(folder, `${stem}.glb`), Buffer.concat([Buffer.from([0]), glb]));
        fs.writeFileSync(path.join(folder, `${stem}_colors.glb`), Buffer.concat([Buffer.from([2]), glb]));
      }
      const { json, resources } = await io.writeJSON(doc);
      const bins = Object.values(resources);
      // The target gives every URI the same bytes, so one buffer of a .gltf is a file and
      // the others are embedded.
      const names = Object.keys(resources);
      for (const b of json.buffers || []) {
        if (b.uri !== names[0]) b.uri = 'data:application/octet-stream;base64,' + Buffer.from(resources[b.uri]).toString('base64');
      }
      const text = Buffer.from(JSON.stringify(json));
      fs.writeFileSync(path.join(folder, `${stem}.gltf`),
        Buffer.concat([Buffer.from([1]), text, Buffer.from([0]), Buffer.from(bins[0] || [])]));
    }
  }
}

main(process.argv[2]).catch((e) => {
  console.error(e);
  process.exit(1);
});
