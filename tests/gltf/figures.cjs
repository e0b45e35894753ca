// node figures.cjs FILE: one line of JSON about a glTF file for the table of
// docs/gltf-files.md: its validator counts (errors, warnings, infos and their codes), its
// size with the files it names, and over its primitives of triangles the indices they
// draw with (their vertices in order when they have none), how many there are, how many
// are TRIANGLES lists and how many strips.
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');
const { NodeIO } = require('@gltf-transform/core');
const { KHRDracoMeshCompression, EXTMeshoptCompression, KHRMeshQuantization } = require('@gltf-transform/extensions');
const draco3d = require('draco3dgltf');
const { MeshoptDecoder } = require('meshoptimizer');

(async () => {
  const file = process.argv[2];
  const bytes = fs.readFileSync(file);
  let size = bytes.length;
  const report = await validator.validateBytes(new Uint8Array(bytes), {
    uri: path.basename(file),
    maxIssues: 0,
    externalResourceFunction: (uri) => new Promise((resolve, reject) => {
      fs.readFile(path.resolve(path.dirname(file), decodeURIComponent(uri)), (err, data) => {
        if (err) return reject(err.toString());
        size += data.length;
        resolve(new Uint8Array(data));
      });
    }),
  });
  const infos = [...new Set(report.issues.messages.filter((m) => m.severity === 2).map((m) => m.code))];
  await MeshoptDecoder.ready;
  const io = new NodeIO()
    .registerExtensions([KHRDracoMeshCompression, EXTMeshoptCompression, KHRMeshQuantization])
    .registerDependencies({ 'draco3d.decoder': await draco3d.createDecoderModule(), 'meshopt.decoder': MeshoptDecoder });
  let indices = 0, lists = 0, strips = 0, primitives = 0;
  for (const mesh of (await io.read(file)).getRoot().listMeshes()) {
    for (const p of mesh.listPrimitives()) {
      if (![4, 5, 6].includes(p.getMode())) continue;
      ++primitives;
      indices += p.getIndices() ? p.getIndices().getCount() : p.getAttribute('POSITION').getCount();
      if (p.getMode() === 4) ++lists;
      if (p.getMode() === 5) ++strips;
    }
  }
  console.log(JSON.stringify({ errors: report.issues.numErrors, warnings: report.issues.numWarnings,
    infos: report.issues.numInfos, info_codes: infos, size, indices, primitives, lists, strips }));
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
