// Writes the compressed glTF files of the round-trip tests into the folder given, made with
// @gltf-transform/core and its extensions over the npm encoders (draco3dgltf, meshoptimizer):
//   draco.glb, draco.gltf + draco.bin: KHR_draco_mesh_compression over two primitives (a
//     torus with normals and texture coordinates, and a grid of 8-bit colours) and a line
//     primitive that Draco leaves as it is.
//   meshopt.glb, meshopt.gltf + meshopt.bin: EXT_meshopt_compression, with its fallback
//     buffer, over a torus (positions, normals as 8-bit octahedral, 16-bit texture
//     coordinates), a grid without indices and an animation of rotations (quaternion
//     filter) and translations (exponential filter).
//   meshopt_khr.gltf: meshopt.gltf under the name KHR_meshopt_compression, whose first
//     version of the vertex codec and filters is the same (@gltf-transform does not write
//     it), over meshopt.bin.
const fs = require('fs');
const path = require('path');
const { Document, NodeIO } = require('@gltf-transform/core');
const { KHRDracoMeshCompression, EXTMeshoptCompression, KHRMeshQuantization } =
  require('@gltf-transform/extensions');
const draco3d = require('draco3dgltf');
const { MeshoptEncoder, MeshoptDecoder } = require('meshoptimizer');

// A torus of around by tube quads, two triangles each, with normals and texture coordinates.
function torus(around, tube) {
  const position = [], normal = [], uv = [], index = [];
  for (let j = 0; j < tube; ++j) {
    for (let i = 0; i < around; ++i) {
      const u = (2 * Math.PI * i) / around, v = (2 * Math.PI * j) / tube;
      position.push((1 + 0.3 * Math.cos(v)) * Math.cos(u), (1 + 0.3 * Math.cos(v)) * Math.sin(u), 0.3 * Math.sin(v));
      normal.push(Math.cos(v) * Math.cos(u), Math.cos(v) * Math.sin(u), Math.sin(v));
      uv.push(i / around, j / tube);
    }
  }
  for (let j = 0; j < tube; ++j) {
    for (let i = 0; i < around; ++i) {
      const a = j * around + i, b = j * around + ((i + 1) % around);
      const c = ((j + 1) % tube) * around + i, d = ((j + 1) % tube) * around + ((i + 1) % around);
      index.push(a, b, d, a, d, c);
    }
  }
  return { position, normal, uv, index };
}

function grid(columns, rows) {
  const position = [], color = [], index = [];
  for (let j = 0; j <= rows; ++j) {
    for (let i = 0; i <= columns; ++i) {
      position.push(i / columns, j / rows, 0.1 * Math.sin(i + j));
      color.push((i * 37) & 255, (j * 53) & 255, 128, 255);
    }
  }
  for (let j = 0; j < rows; ++j) {
    for (let i = 0; i < columns; ++i) {
      const a = j * (columns + 1) + i, b = a + 1, c = a + columns + 1, d = c + 1;
      index.push(a, b, d, a, d, c);
    }
  }
  return { position, color, index };
}

function accessor(doc, buffer, type, array, normalized) {
  return doc.createAccessor().setType(type).setArray(array).setBuffer(buffer).setNormalized(!!normalized);
}

async function io() {
  return new NodeIO()
    .registerExtensions([KHRDracoMeshCompression, EXTMeshoptCompression, KHRMeshQuantization])
    .registerDependencies({
      'draco3d.encoder': await draco3d.createEncoderModule(),
      'draco3d.decoder': await draco3d.createDecoderModule(),
      'meshopt.encoder': MeshoptEncoder,
      'meshopt.decoder': MeshoptDecoder,
    });
}

function dracoScene() {
  const doc = new Document();
  const buffer = doc.createBuffer('draco').setURI('draco.bin');
  const ring = torus(32, 16), sheet = grid(12, 9);
  const mesh = doc.createMesh('Compressed')
    .addPrimitive(doc.createPrimitive()
      .setAttribute('POSITION', accessor(doc, buffer, 'VEC3', new Float32Array(ring.position)))
      .setAttribute('NORMAL', accessor(doc, buffer, 'VEC3', new Float32Array(ring.normal)))
      .setAttribute('TEXCOORD_0', accessor(doc, buffer, 'VEC2', new Float32Array(ring.uv)))
      .setIndices(accessor(doc, buffer, 'SCALAR', new Uint16Array(ring.index)))
      .setMaterial(doc.createMaterial('Ring').setBaseColorFactor([0.2, 0.6, 0.9, 1])))
    .addPrimitive(doc.createPrimitive()
      .setAttribute('POSITION', accessor(doc, buffer, 'VEC3', new Float32Array(sheet.position)))
      .setAttribute('COLOR_0', accessor(doc, buffer, 'VEC4', new Uint8Array(sheet.color), true))
      .setIndices(accessor(doc, buffer, 'SCALAR', new Uint16Array(sheet.index))));
  const lines = doc.createMesh('Lines').addPrimitive(doc.createPrimitive().setMode(1)
    .setAttribute('POSITION', accessor(doc, buffer, 'VEC3', new Float32Array([0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0]))));
  doc.createScene().addChild(doc.createNode('Ring').setMesh(mesh))
    .addChild(doc.createNode('Lines').setMesh(lines).setTranslation([0, 2, 0]));
  doc.createExtension(KHRDracoMeshCompression).setRequired(true)
    .setEncoderOptions({ method: KHRDracoMeshCompression.EncoderMethod.EDGEBREAKER });
  return doc;
}

function meshoptScene() {
  const doc = new Document();
  const buffer = doc.createBuffer('meshopt').setURI('meshopt.bin');
  const ring = torus(40, 20), sheet = grid(10, 6);
  const normals = new Int8Array(ring.normal.map((v) => Math.round(v * 127)));
  const uvs = new Uint16Array(ring.uv.map((v) => Math.round(v * 65535)));
  doc.createExtension(KHRMeshQuantization).setRequired(true);
  const flat = [];
  for (const v of sheet.index) flat.push(...sheet.position.slice(3 * v, 3 * v + 3));
  const mesh = doc.createMesh('Compressed')
    .addPrimitive(doc.createPrimitive()
      .setAttribute('POSITION', accessor(doc, buffer, 'VEC3', new Float32Array(ring.position)))
      .setAttribute('NORMAL', accessor(doc, buffer, 'VEC3', normals, true))
      .setAttribute('TEXCOORD_0', accessor(doc, buffer, 'VEC2', uvs, true))
      .setIndices(accessor(doc, buffer, 'SCALAR', new Uint16Array(ring.index))))
    .addPrimitive(doc.createPrimitive()
      .setAttribute('POSITION', accessor(doc, buffer, 'VEC3', new Float32Array(flat))));
  const node = doc.createNode('Ring').setMesh(mesh);
  doc.createScene().addChild(node);
  const times = accessor(doc, buffer, 'SCALAR', new Float32Array([0, 1, 2]));
  const turns = accessor(doc, buffer, 'VEC4', new Float32Array([0, 0, 0, 1, 0, 0.7071068, 0, 0.7071068, 0, 1, 0, 0]));
  const moves = accessor(doc, buffer, 'VEC3', new Float32Array([0, 0, 0, 1.5, 0.25, 0, 3, 0, 0.125]));
  const spin = doc.createAnimationSampler().setInput(times).setOutput(turns);
  const slide = doc.createAnimationSampler().setInput(times).setOutput(moves);
  doc.createAnimation('Turn').addSampler(spin).addSampler(slide)
    .addChannel(doc.createAnimationChannel().setTargetNode(node).setTargetPath('rotation').setSampler(spin))
    .addChannel(doc.createAnimationChannel().setTargetNode(node).setTargetPath('translation').setSampler(slide));
  doc.createExtension(EXTMeshoptCompression).setRequired(true)
    .setEncoderOptions({ method: EXTMeshoptCompression.EncoderMethod.FILTER });
  return doc;
}

async function writeCompressed(out) {
  fs.mkdirSync(out, { recursive: true });
  const files = await io();
  await MeshoptEncoder.ready;
  const write = async (doc, name) => {
    fs.writeFileSync(path.join(out, name + '.glb'), await files.writeBinary(doc));
    const { json, resources } = await files.writeJSON(doc);
    fs.writeFileSync(path.join(out, name + '.gltf'), JSON.stringify(json, null, 2));
    for (const [uri, bytes] of Object.entries(resources)) fs.writeFileSync(path.join(out, uri), bytes);
  };
  await write(dracoScene(), 'draco');
  await write(meshoptScene(), 'meshopt');
  const text = fs.readFileSync(path.join(out, 'meshopt.gltf'), 'utf8');
  fs.writeFileSync(path.join(out, 'meshopt_khr.gltf'), text.replaceAll('EXT_meshopt_compression', 'KHR_meshopt_compression'));
}

module.exports = { writeCompressed, io, torus };

if (require.main === module) {
  writeCompressed(process.argv[2]).catch((e) => {
    console.error(e);
    process.exit(1);
  });
}
