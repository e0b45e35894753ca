// node meshopt_sizes.cjs ORVU LIST_MESHOPT WORK IN...: for each glTF (or mesh) file IN, the
// bytes of orvu's .glb output with and without --compress meshopt beside the same file's
// triangle lists (strips_to_list.cjs) written uncompressed and compressed by orvu's encoder
// (LIST_MESHOPT: bench/gltf_list_meshopt), and per indexed primitive of triangles the bytes
// of its indices as orvu's encoder would store them, encoded by the npm meshoptimizer
// encoder where that is smaller: its strips (--always-strips) in INDICES mode, its list in
// INDICES and in TRIANGLES mode. Prints a Markdown table of files and one of the
// primitives' index bytes summed per file, with what choosing per primitive the smaller of
// strips (INDICES) and list (TRIANGLES) would give. For docs/gltf-files.md.
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { NodeIO } = require('@gltf-transform/core');
const { KHRDracoMeshCompression, EXTMeshoptCompression, KHRMeshQuantization } = require('@gltf-transform/extensions');
const draco3d = require('draco3dgltf');
const { MeshoptDecoder, MeshoptEncoder } = require('meshoptimizer');

const kTriangles = 4;

// The bytes that orvu's encoder writes for an index view: compressed where that is smaller
// (8-bit indices, which meshopt does not take, stay as they are).
function encoded(array, mode) {
  if (array.BYTES_PER_ELEMENT === 1) return array.byteLength;
  const bytes = new Uint8Array(array.buffer, array.byteOffset, array.byteLength);
  return Math.min(array.byteLength,
    MeshoptEncoder.encodeGltfBuffer(bytes, array.length, array.BYTES_PER_ELEMENT, mode).length);
}

(async () => {
  const [orvu, listMeshopt, work, ...inputs] = process.argv.slice(2);
  await Promise.all([MeshoptDecoder.ready, MeshoptEncoder.ready]);
  const io = new NodeIO()
    .registerExtensions([KHRDracoMeshCompression, EXTMeshoptCompression, KHRMeshQuantization])
    .registerDependencies({ 'draco3d.decoder': await draco3d.createDecoderModule(), 'meshopt.decoder': MeshoptDecoder });
  fs.mkdirSync(work, { recursive: true });
  const files = ['| file | triangles | list | strips | list, meshopt | strips, meshopt | strips/list, meshopt |',
    '|---|---:|---:|---:|---:|---:|---:|'];
  const parts = ['| file | indexed primitives | kept as lists | strips, INDICES | list, INDICES | list, TRIANGLES | ' +
    'orvu writes | smaller of the two each | primitives it would change |',
    '|---|---:|---:|---:|---:|---:|---:|---:|---:|'];
  for (const [n, input] of inputs.entries()) {
    const name = path.basename(input), at = (s) => path.join(work, `${n}-${s}.glb`);
    const run = (args) => execFileSync(orvu, ['run', input, ...args, '--quiet']);
    run(['-o', at('strips')]);
    run(['-o', at('always'), '--always-strips']);
    run(['-o', at('strips-meshopt'), '--compress', 'meshopt']);
    execFileSync('node', [path.join(__dirname, 'strips_to_list.cjs'), at('strips'), at('list')]);
    execFileSync(listMeshopt, [at('list'), at('list-meshopt')]);
    const size = (s) => fs.statSync(at(s)).size;
    const read = async (s) => (await io.read(at(s))).getRoot().listMeshes();
    const written = await read('strips'), always = await read('always'), lists = await read('list');
    const sum = { prims: 0, kept: 0, strips: 0, listIndices: 0, listTriangles: 0, written: 0, best: 0, flips: 0 };
    let triangles = 0;
    lists.forEach((mesh, m) => mesh.listPrimitives().forEach((list, i) => {
      if (list.getMode() !== kTriangles) return;
      const indices = list.getIndices();
      triangles += (indices ? indices.getCount() : list.getAttribute('POSITION').getCount()) / 3;
      const strip = always[m].listPrimitives()[i];
      if (!indices || !strip.getIndices()) return;
      // Kept as it was where the default run left a list.
      const kept = written[m].listPrimitives()[i].getMode() === kTriangles;
      const l = indices.getArray();
      const sizes = { strips: encoded(strip.getIndices().getArray(), 'INDICES'),
        listIndices: encoded(l, 'INDICES'), listTriangles: encoded(l, 'TRIANGLES') };
      sum.prims += 1;
      sum.kept += kept ? 1 : 0;
      sum.strips += sizes.strips;
      sum.listIndices += sizes.listIndices;
      sum.listTriangles += sizes.listTriangles;
      sum.written += kept ? sizes.listTriangles : sizes.strips;
      sum.best += Math.min(sizes.strips, sizes.listTriangles);
      if (kept !== sizes.listTriangles <= sizes.strips) sum.flips += 1;
    }));
    const ratio = (size('strips-meshopt') / size('list-meshopt')).toFixed(2);
    files.push(`| ${name} | ${triangles} | ${size('list')} | ${size('strips')} | ${size('list-meshopt')} | ` +
      `${size('strips-meshopt')} | ${ratio} |`);
    parts.push(`| ${name} | ${sum.prims} | ${sum.kept} | ${sum.strips} | ${sum.listIndices} | ${sum.listTriangles} | ` +
      `${sum.written} | ${sum.best} | ${sum.flips} |`);
  }
  console.log(files.join('\n') + '\n\n' + parts.join('\n'));
})().catch((e) => {
  console.error('meshopt_sizes: ' + (e.stack || e));
  process.exit(1);
});
