// Generated glTF documents for the transform's tests, made with @gltf-transform/core.
import { Document, Primitive } from '@gltf-transform/core';

function gridMesh(columns, rows) {
  const position = [];
  const normal = [];
  const uv = [];
  const index = [];
  for (let j = 0; j <= rows; ++j) {
    for (let i = 0; i <= columns; ++i) {
      position.push(i / columns, j / rows, 0.1 * Math.sin(i + j));
      normal.push(0, 0, 1);
      uv.push(i / columns, j / rows);
    }
  }
  for (let j = 0; j < rows; ++j) {
    for (let i = 0; i < columns; ++i) {
      const a = j * (columns + 1) + i;
      const b = a + 1;
      const c = a + columns + 1;
      const d = c + 1;
      index.push(a, b, d, a, d, c);
    }
  }
  return { position, normal, uv, index };
}

function torusMesh(around, tube) {
  const position = [];
  const index = [];
  for (let j = 0; j < tube; ++j) {
    for (let i = 0; i < around; ++i) {
      const u = (2 * Math.PI * i) / around;
      const v = (2 * Math.PI * j) / tube;
      const r = 1 + 0.3 * Math.cos(v);
      position.push(r * Math.cos(u), r * Math.sin(u), 0.3 * Math.sin(v));
    }
  }
  for (let j = 0; j < tube; ++j) {
    for (let i = 0; i < around; ++i) {
      const at = (jj, ii) => (jj % tube) * around + (ii % around);
      index.push(at(j, i), at(j, i + 1), at(j + 1, i + 1), at(j, i), at(j + 1, i + 1), at(j + 1, i));
    }
  }
  return { position, index };
}

/**
 * One document of every case the transform meets: lists of 8, 16 and 32 bits that strips
 * shrink, a triangle they cannot, triangles without indices, lines, a list two primitives
 * share, a list a line primitive also reads, and a 16-bit list of a primitive with more
 * than 65536 vertices.
 */
export function mixedDocument() {
  const document = new Document();
  const buffer = document.createBuffer();
  const scene = document.createScene();
  const accessor = (type, array) =>
    document.createAccessor().setType(type).setArray(array).setBuffer(buffer);
  const material = document.createMaterial('grey').setBaseColorFactor([0.7, 0.7, 0.7, 1]);
  const addMesh = (name, primitives) => {
    const mesh = document.createMesh(name);
    for (const p of primitives) mesh.addPrimitive(p);
    scene.addChild(document.createNode(name).setMesh(mesh));
    return mesh;
  };
  const primitive = (attributes, indices, mode = Primitive.Mode.TRIANGLES) => {
    const p = document.createPrimitive().setMode(mode).setMaterial(material);
    for (const [name, a] of Object.entries(attributes)) p.setAttribute(name, a);
    if (indices) p.setIndices(indices);
    return p;
  };

  const g = gridMesh(40, 30);
  addMesh('grid16', [
    primitive(
      {
        POSITION: accessor('VEC3', new Float32Array(g.position)),
        NORMAL: accessor('VEC3', new Float32Array(g.normal)),
        TEXCOORD_0: accessor('VEC2', new Float32Array(g.uv)),
      },
      accessor('SCALAR', new Uint16Array(g.index)),
    ),
  ]);

  const t = torusMesh(300, 260);
  addMesh('torus32', [
    primitive({ POSITION: accessor('VEC3', new Float32Array(t.position)) },
      accessor('SCALAR', new Uint32Array(t.index))),
  ]);

  addMesh('one-triangle', [
    primitive({ POSITION: accessor('VEC3', new Float32Array([0, 0, 0, 1, 0, 0, 0, 1, 0])) },
      accessor('SCALAR', new Uint16Array([0, 1, 2]))),
  ]);

  addMesh('no-indices', [
    primitive({ POSITION: accessor('VEC3', new Float32Array([0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1])) }),
  ]);

  const small = gridMesh(8, 8);
  const smallPosition = accessor('VEC3', new Float32Array(small.position));
  const shared = accessor('SCALAR', new Uint8Array(small.index));
  addMesh('shared8', [primitive({ POSITION: smallPosition }, shared),
    primitive({ POSITION: accessor('VEC3', new Float32Array(small.position).map((x) => x + 2)) }, shared)]);

  const lines = gridMesh(6, 5);
  const lineList = accessor('SCALAR', new Uint16Array(lines.index));
  const linePosition = accessor('VEC3', new Float32Array(lines.position));
  addMesh('lines-share', [
    primitive({ POSITION: linePosition }, lineList),
    primitive({ POSITION: linePosition }, lineList, Primitive.Mode.LINES),
  ]);

  // A 16-bit list over the first vertices of more than 65536.
  const wide = gridMesh(10, 10);
  const widePosition = new Float32Array(3 * 70000);
  widePosition.set(wide.position);
  addMesh('wide16', [
    primitive({ POSITION: accessor('VEC3', widePosition) }, accessor('SCALAR', new Uint16Array(wide.index))),
  ]);
  return document;
}
