// node compare.cjs INPUT OUTPUT [--colors] [--8bit] [--all-strips]: reads both glTF files with
// @gltf-transform/core and checks that OUTPUT is INPUT with its triangles as strips: every
// primitive of triangles (TRIANGLES, TRIANGLE_STRIP or TRIANGLE_FAN) became one
// TRIANGLE_STRIP, or was kept as it was (mode, indices and attributes; not with
// --all-strips or --colors), with the same triangles, each with its winding, compared by the values of its corners' attributes
// and morph targets (COLOR_0 aside); its indices use the smallest type of at least 16 bits
// (with --8bit: of any size) that holds them, and no restart value;
// the other primitives, the nodes, materials, textures and extensions are as they were. --colors
// also asks for a COLOR_0 in every stripified primitive. Prints one line per primitive and
// exits 1 at the first difference. A compressed INPUT (Draco, meshopt) is read through
// @gltf-transform/extensions with the npm decoders, and OUTPUT is to hold it uncompressed:
// the compression extensions are to be gone from its lists and nothing else. With --meshopt,
// OUTPUT is to hold its views compressed by EXT_meshopt_compression (orvu's --compress
// meshopt): the extension named in both lists and carried by some buffer view; it is read
// with meshoptimizer's reference decoder, which holds each mode's bytes to the extension's
// bitstream (header bytes included), and a triangle list kept as it was may come back with
// each triangle started at another corner (TRIANGLES mode), in its order and winding.
const { NodeIO } = require('@gltf-transform/core');
const { KHRDracoMeshCompression, EXTMeshoptCompression, KHRMeshQuantization } = require('@gltf-transform/extensions');
const draco3d = require('draco3dgltf');
const path = require('path');
const { MeshoptDecoder } = require('meshoptimizer');

const kCompression = ['KHR_draco_mesh_compression', 'EXT_meshopt_compression', 'KHR_meshopt_compression'];

const kTriangles = 4, kStrip = 5, kFan = 6;

function fail(what) {
  console.error('compare: ' + what);
  process.exit(1);
}

function sequence(p) {
  const indices = p.getIndices();
  if (indices) return Array.from(indices.getArray());
  return Array.from({ length: p.getAttribute('POSITION').getCount() }, (_, i) => i);
}

// The non-degenerate triangles of a primitive, as corner index triples in its winding.
function triangles(p) {
  const s = sequence(p), mode = p.getMode(), out = [];
  if (mode === kTriangles) {
    for (let i = 0; i + 2 < s.length; i += 3) out.push([s[i], s[i + 1], s[i + 2]]);
  } else {
    for (let i = 0; i + 2 < s.length; ++i) {
      if (mode === kFan) out.push([s[i + 1], s[i + 2], s[0]]);
      else out.push(i % 2 === 0 ? [s[i], s[i + 1], s[i + 2]] : [s[i + 1], s[i], s[i + 2]]);
    }
  }
  return out.filter((t) => t[0] !== t[1] && t[1] !== t[2] && t[0] !== t[2]);
}

// Each triangle as the values of its corners, as the smallest of its three rotations so
// that the winding and nothing else decides how it reads (two corners of equal values
// included); sorted.
function corners(p) {
  const named = p.listSemantics().filter((s) => s !== 'COLOR_0').sort().map((s) => [s, p.getAttribute(s)]);
  p.listTargets().forEach((t, i) => t.listSemantics().sort().forEach((s) => named.push([`target ${i} ${s}`, t.getAttribute(s)])));
  const key = (v) => named.map(([s, a]) => s + '=' + Array.from(a.getElement(v, [])).join(',')).join(';');
  return triangles(p).map((t) => {
    const c = t.map(key);
    const rotations = [0, 1, 2].map((k) => [c[k], c[(k + 1) % 3], c[(k + 2) % 3]].join(' | '));
    return rotations.reduce((a, b) => (b < a ? b : a));
  }).sort();
}

// The same indices, or with rotated the same triangles in the same order, each maybe
// started at another corner.
function sameSequence(a, b, rotated) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 3) {
    const t = a.slice(i, i + 3), u = b.slice(i, i + 3);
    const turns = rotated && t.length === 3 ? [0, 1, 2] : [0];
    if (!turns.some((k) => t.every((v, c) => v === u[(c + k) % t.length]))) return false;
  }
  return true;
}

function smallestIndexType(indices, allow8) {
  const array = indices.getArray();
  const largest = array.reduce((m, v) => Math.max(m, v), 0);
  const reserved = array instanceof Uint8Array ? 0xff : array instanceof Uint16Array ? 0xffff : 0xffffffff;
  if (array.includes(reserved)) return 'a restart value among the indices';
  const smallest = largest < 0xff && allow8 ? Uint8Array : largest < 0xffff ? Uint16Array : Uint32Array;
  if (!(array instanceof smallest)) return `indices up to ${largest} stored in ${array.constructor.name}`;
  return '';
}

function same(a, b, what) {
  if (JSON.stringify(a) !== JSON.stringify(b)) fail(`${what}: ${JSON.stringify(a)} became ${JSON.stringify(b)}`);
}

(async () => {
  const [input, output, ...flags] = process.argv.slice(2);
  await MeshoptDecoder.ready;
  const meshopt = flags.includes('--meshopt');
  const reader = (decoder) => new NodeIO()
    .registerExtensions([KHRDracoMeshCompression, EXTMeshoptCompression, KHRMeshQuantization])
    .registerDependencies({ 'draco3d.decoder': draco, 'meshopt.decoder': decoder });
  const draco = await draco3d.createDecoderModule();
  const io = reader(MeshoptDecoder);
  const reference = path.join(path.dirname(require.resolve('meshoptimizer')), 'meshopt_decoder_reference.js');
  const outputIo = meshopt ? reader((await import(reference)).MeshoptDecoder) : io;
  const raw = [(await io.readAsJSON(input)).json, (await outputIo.readAsJSON(output)).json];
  const uncompressed = (list) => list && list.filter((e) => !kCompression.includes(e));
  for (const list of ['extensionsUsed', 'extensionsRequired']) {
    let named = raw[1][list] || [];
    if (meshopt) {
      if (!named.includes('EXT_meshopt_compression')) fail(`${list} of the output lacks EXT_meshopt_compression`);
      named = named.filter((e) => e !== 'EXT_meshopt_compression');
    }
    if (named.some((e) => kCompression.includes(e))) fail(`${list} of the output names compression`);
    same(uncompressed(raw[0][list]) || [], named, list);
  }
  if (meshopt && !(raw[1].bufferViews || []).some((v) => v.extensions && v.extensions.EXT_meshopt_compression))
    fail('no buffer view of the output is compressed');
  same((raw[0].materials || []).map((m) => m.extensions), (raw[1].materials || []).map((m) => m.extensions),
       'material extensions');
  const a = (await io.read(input)).getRoot(), b = (await outputIo.read(output)).getRoot();
  same(a.listNodes().map((n) => [n.getName(), n.getTranslation(), n.getScale(), n.getExtras(), a.listMeshes().indexOf(n.getMesh())]),
       b.listNodes().map((n) => [n.getName(), n.getTranslation(), n.getScale(), n.getExtras(), b.listMeshes().indexOf(n.getMesh())]), 'nodes');
  same(a.listMaterials().map((m) => [m.getName(), m.getBaseColorFactor(), m.getEmissiveFactor()]),
       b.listMaterials().map((m) => [m.getName(), m.getBaseColorFactor(), m.getEmissiveFactor()]), 'materials');
  same(a.listTextures().map((t) => [t.getName(), t.getSize()]), b.listTextures().map((t) => [t.getName(), t.getSize()]),
       'textures');
  const meshes = a.listMeshes(), outMeshes = b.listMeshes();
  same(meshes.map((m) => m.listPrimitives().length), outMeshes.map((m) => m.listPrimitives().length), 'primitives per mesh');
  let total = 0;
  meshes.forEach((mesh, m) => mesh.listPrimitives().forEach((p, i) => {
    const q = outMeshes[m].listPrimitives()[i], where = `mesh ${m} primitive ${i}`;
    same(a.listMaterials().indexOf(p.getMaterial()), b.listMaterials().indexOf(q.getMaterial()), where + ' material');
    if (![kTriangles, kStrip, kFan].includes(p.getMode())) {
      same(q.getMode(), p.getMode(), where + ' mode');
      same(sequence(q), sequence(p), where + ' indices');
      console.log(`${where}: mode ${p.getMode()}, kept`);
      return;
    }
    const strict = flags.includes('--all-strips') || flags.includes('--colors');
    if (!strict && q.getMode() === p.getMode() && sameSequence(sequence(p), sequence(q), meshopt && p.getMode() === kTriangles)) {
      same(corners(q), corners(p), where + ' kept as it was');
      total += corners(p).length;
      console.log(`${where}: mode ${p.getMode()}, kept as it was`);
      return;
    }
    if (q.getMode() !== kStrip || !q.getIndices()) fail(where + ' is not an indexed triangle strip');
    const fault = smallestIndexType(q.getIndices(), flags.includes('--8bit'));
    if (fault) fail(`${where}: ${fault}`);
    if (flags.includes('--colors') && !q.getAttribute('COLOR_0')) fail(where + ' has no COLOR_0');
    const before = corners(p), after = corners(q);
    if (before.length !== after.length) fail(`${where}: ${before.length} triangles became ${after.length}`);
    for (let t = 0; t < before.length; ++t) {
      if (before[t] !== after[t]) fail(`${where}: triangle ${before[t]} is not in the output as it was`);
    }
    total += before.length;
    console.log(`${where}: ${before.length} triangles, ${q.getIndices().getCount()} strip indices`);
  }));
  console.log(`compare: the same ${total} triangles with their winding`);
})().catch((e) => fail(e.stack || String(e)));
