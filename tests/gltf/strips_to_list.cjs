// node strips_to_list.cjs INPUT OUTPUT: INPUT with every TRIANGLE_STRIP primitive written as
// the TRIANGLES list of its non-degenerate triangles, each with its winding (the other
// primitives as they are), read and written by @gltf-transform/core; compressed input is
// decoded. For the size of a file's triangle lists beside its strips.
const { NodeIO } = require('@gltf-transform/core');
const { KHRDracoMeshCompression, EXTMeshoptCompression, KHRMeshQuantization } = require('@gltf-transform/extensions');
const draco3d = require('draco3dgltf');
const { MeshoptDecoder } = require('meshoptimizer');

const kTriangles = 4, kStrip = 5;

(async () => {
  const [input, output] = process.argv.slice(2);
  await MeshoptDecoder.ready;
  const io = new NodeIO()
    .registerExtensions([KHRDracoMeshCompression, EXTMeshoptCompression, KHRMeshQuantization])
    .registerDependencies({ 'draco3d.decoder': await draco3d.createDecoderModule(), 'meshopt.decoder': MeshoptDecoder });
  const doc = await io.read(input);
  for (const mesh of doc.getRoot().listMeshes()) {
    for (const p of mesh.listPrimitives()) {
      if (p.getMode() !== kStrip || !p.getIndices()) continue;
      const s = p.getIndices().getArray(), list = [];
      for (let i = 0; i + 2 < s.length; ++i) {
        const t = i % 2 === 0 ? [s[i], s[i + 1], s[i + 2]] : [s[i + 1], s[i], s[i + 2]];
        if (t[0] !== t[1] && t[1] !== t[2] && t[0] !== t[2]) list.push(...t);
      }
      const Type = s.constructor;
      p.getIndices().setArray(new Type(list));
      p.setMode(kTriangles);
    }
  }
  for (const name of ['KHR_draco_mesh_compression', 'EXT_meshopt_compression']) {
    const e = doc.getRoot().listExtensionsUsed().find((x) => x.extensionName === name);
    if (e) e.dispose();
  }
  await io.write(output, doc);
})().catch((e) => {
  console.error('strips_to_list: ' + e.message);
  process.exit(1);
});
