// node render.cjs ORVU WORK: runs `orvu run IN -o OUT.glb` and `-o OUT.gltf` on glTF files
// of three sources (the files tests/gltf/make_fixtures.cjs writes, the hand-made ones in
// tests/data/gltf, a choice of Debian's assimp-testmodels, textured ones among them), draws
// each input and output with three.js's GLTFLoader in headless Chromium from six cameras
// framing the input's bounding box, and requires the pictures to be the same pixel for
// pixel but for a step of rounding (page.html says why; each input drawn against itself
// with its triangles' corners rotated shows it), with blended materials drawn opaque
// where blending order shows. Files of several kinds (the bundled torus knot, textured,
// of many primitives, with lists kept as they were) are also written with
// `--compress meshopt`, as .glb and .gltf, and drawn through three.js's meshopt support with
// the decoder of the npm meshoptimizer package (tests/gltf's lock file): each must look as
// the same run's uncompressed output does. Then it turns one output wrong on purpose (its
// triangles turned, a triangle dropped) and requires the pictures to differ. WORK is
// emptied and filled with the outputs, and with PNG pictures of any view that differs.
// Exits 1 on any failure.
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { NodeIO, Primitive } = require('@gltf-transform/core');
const puppeteer = require('puppeteer-core');

const here = __dirname;
const repo = path.resolve(here, '../..');
const assimp = '/usr/share/assimp/models/glTF2';
const meshoptimizer = path.join(repo, 'tests/gltf/node_modules/meshoptimizer');
const chromium = process.env.LINTAVOR_CHROMIUM ?? '/usr/bin/chromium';

// Small files of many shapes: external, embedded and .glb textures, texture coordinates and
// transforms, a blended material, a skin, morph targets, every primitive mode of triangles.
const assimpFiles = [
  'BoxTextured-glTF/BoxTextured.gltf',
  'BoxTextured-glTF-Binary/BoxTextured.glb',
  'BoxTextured-glTF-Embedded/BoxTextured.gltf',
  'BoxTexcoords-glTF/boxTexcoords.gltf',
  'textureTransform/TextureTransformTest.gltf',
  'ClearCoat-glTF/ClearCoatTest.gltf',
  'simple_skin/simple_skin.gltf',
  'glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf',
  // Those with triangles: strips, fans and lists, with and without indices.
  ...[4, 5, 6, 11, 12, 13, 14, 15].map((i) =>
    `glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_${String(i).padStart(2, '0')}.gltf`),
  '2CylinderEngine-glTF-Binary/2CylinderEngine.glb',
].map((f) => path.join(assimp, f));

function fail(what) {
  console.error('render: ' + what);
  process.exit(1);
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.png': 'image/png', '.jpg': 'image/jpeg',
  '.gltf': 'model/gltf+json', '.glb': 'model/gltf-binary' };

// The page and three.js, and the files under roots by their absolute paths, so that the
// relative URIs of a .gltf resolve as they do on disk; nothing else.
function serve(roots) {
  const server = http.createServer((request, response) => {
    const url = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    let file = null;
    if (url === '/favicon.ico') {
      response.writeHead(204).end();
      return;
    }
    if (url === '/') file = path.join(here, 'page.html');
    else if (url.startsWith('/three/')) file = path.join(here, 'node_modules', url);
    else if (url.startsWith('/meshoptimizer/')) file = path.join(meshoptimizer, url.slice('/meshoptimizer/'.length));
    else if (url.startsWith('/fs/')) file = path.resolve(url.slice(3));
    const allowed = file && (file.startsWith(path.join(here, 'node_modules/three') + '/') || file === path.join(here, 'page.html') ||
      file.startsWith(meshoptimizer + '/') || roots.some((r) => file.startsWith(r + '/')));
    if (!allowed || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      console.error(`render: no ${url}`);
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Wrong on purpose, in a copy of OUTPUT, in its first primitive of indexed triangles:
// every triangle turned (a strip read from one more index, a list with two corners of each
// swapped), or its last triangle dropped. The copy is a .glb with everything inside, so
// that nothing is written beside it: a .gltf would write its buffers and images to the
// URIs it names, which may be beside the input.
async function spoil(output, copy, how) {
  const io = new NodeIO();
  const document = await io.read(output);
  const modes = [Primitive.Mode.TRIANGLE_STRIP, Primitive.Mode.TRIANGLES];
  const primitive = document.getRoot().listMeshes().flatMap((m) => m.listPrimitives())
    .find((p) => modes.includes(p.getMode()) && p.getIndices());
  if (!primitive) fail(`${output} has no indexed triangles to spoil`);
  const indices = primitive.getIndices();
  const s = Array.from(indices.getArray());
  const strip = primitive.getMode() === Primitive.Mode.TRIANGLE_STRIP;
  if (how === 'flip' && strip) s.unshift(s[0]);
  else if (how === 'flip') for (let i = 0; i + 2 < s.length; i += 3) [s[i + 1], s[i + 2]] = [s[i + 2], s[i + 1]];
  else if (how === 'drop' && strip) s[s.length - 1] = s[s.length - 2];
  else if (how === 'drop') s.length -= 3;
  if (how !== 'none') indices.setArray(new (indices.getArray().constructor)(s));
  fs.writeFileSync(copy, await io.writeBinary(document));
}

// The modes of the views that a glTF file holds compressed by EXT_meshopt_compression.
function compressedModes(file) {
  const bytes = fs.readFileSync(file);
  const json = file.endsWith('.glb') ? JSON.parse(bytes.subarray(20, 20 + bytes.readUInt32LE(12)).toString())
    : JSON.parse(bytes.toString());
  return (json.bufferViews ?? []).map((v) => v.extensions?.EXT_meshopt_compression?.mode).filter(Boolean);
}

(async () => {
  const [orvu, workArg] = process.argv.slice(2);
  if (!orvu || !workArg) fail('usage: node render.cjs ORVU WORK');
  const work = path.resolve(workArg);
  fs.rmSync(work, { recursive: true, force: true });
  const fixtures = path.join(work, 'fixtures');
  execFileSync('node', [path.join(repo, 'tests/gltf/make_fixtures.cjs'), fixtures], { stdio: 'inherit' });
  const handMade = path.join(repo, 'tests/data/gltf');
  const inputs = [
    ...['scene.gltf', 'big.glb', 'parts.gltf', 'flat.glb'].map((f) => path.join(fixtures, f)),
    // The hand-made files with something to see (the others' positions are all zero).
    ...['sparse_indices.glb', 'sparse_indices.gltf', 'sparse_only.gltf', 'unbacked_beside_backed.gltf']
      .map((f) => path.join(handMade, f)),
    ...assimpFiles,
  ];

  // --compress meshopt drawn as the uncompressed output: strips in INDICES mode, the
  // lists kept in TRIANGLES mode (flat.glb's faceted torus, one of the engine's parts;
  // texcoord_crash's five are too small to compress), vertex streams in ATTRIBUTES mode. The assimp files are copies, so that nothing is written
  // beside the package's files.
  const copies = path.join(work, 'meshopt-inputs');
  for (const f of ['BoxTextured-glTF', 'issue_3269']) {
    fs.cpSync(path.join(assimp, f), path.join(copies, f), { recursive: true });
  }
  const packedInputs = [
    path.join(repo, 'data/torus_knot.ply'),
    path.join(copies, 'BoxTextured-glTF/BoxTextured.gltf'),
    path.join(copies, 'issue_3269/texcoord_crash.gltf'),
    ...['scene.gltf', 'flat.glb', 'big.glb'].map((f) => path.join(fixtures, f)),
    path.join(assimp, '2CylinderEngine-glTF-Binary/2CylinderEngine.glb'),
  ];
  const server = await serve([work, handMade, assimp].map((r) => path.resolve(r)));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
    userDataDir: path.join(work, 'profile') });
  let failed = 0;
  try {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
    page.on('requestfailed', (r) => problems.push(`${r.url()}: ${r.failure()?.errorText}`));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => document.body.dataset.state === 'ready');
    const url = (file) => '/fs' + encodeURI(file);

    // The views that differ, with their pictures written beside output.
    async function compare(input, output, name, { opaque = false, rotate = 0 } = {}) {
      const views = await page.evaluate((a, b, o, r) => window.compare(a, b, o, r), url(input), url(output),
        opaque, rotate);
      if (problems.length) fail(`${name}: ${problems.join('; ')}`);
      const differing = views.filter((v) => v.differing > 0);
      views.forEach((v, i) => {
        if (!v.differing) return;
        console.log(`${name}: view ${i}${opaque ? ' opaque' : ''}: first pixels [x, y, before, after]: ` +
          JSON.stringify(v.where));
        for (const side of ['input', 'output']) {
          fs.writeFileSync(`${output}${opaque ? '.opaque' : ''}.view${i}.${side}.png`,
            Buffer.from(v[side].split(',')[1], 'base64'));
        }
      });
      const rounded = views.reduce((n, v) => n + v.rounded, 0);
      const pixels = `${differing.length} views (${differing.map((v) => v.differing).join(', ')} pixels)`;
      const status = (differing.length ? `DIFFERS in ${pixels}` : 'same') + (rounded ? `, ${rounded} pixels a step off` : '');
      return { views, differing, status };
    }

    for (const [n, input] of inputs.entries()) {
      const dir = path.join(work, String(n));
      fs.mkdirSync(dir, { recursive: true });
      const name = path.relative(input.startsWith(assimp) ? assimp : path.dirname(input), input);
      // What the rasteriser's rounding alone gives: the input against itself with its
      // triangles started at their second and third corners.
      const rotated = [];
      for (const rotate of [1, 2]) {
        const control = await compare(input, input, name, { opaque: true, rotate });
        rotated.push(control.status);
        if (control.differing.length) ++failed;
      }
      console.log(`${name}, its corners rotated: ${rotated.join('; ')}`);
      for (const ext of ['.glb', '.gltf']) {
        const output = path.join(dir, path.basename(input).replace(/\.gl(tf|b)$/, '') + '.orvu' + ext);
        execFileSync(orvu, ['run', input, '-o', output, '--quiet'], { stdio: ['ignore', 'ignore', 'inherit'] });
        const { views, differing, status } = await compare(input, output, name);
        const drawn = Math.max(...views.map((v) => v.drawn));
        if (drawn === 0) fail(`${name}: nothing drawn in any view`);
        let shown = status;
        // Blending adds up the triangles that cover a pixel in the order they are drawn,
        // and strips draw them in another order than the list: those pixels may differ.
        // Drawn opaque, nothing may.
        if (differing.length && views[0].blended) {
          const opaque = await compare(input, output, name, { opaque: true });
          shown = `blended: ${status}; drawn opaque: ${opaque.status}`;
          if (opaque.differing.length) ++failed;
        } else if (differing.length) {
          ++failed;
        }
        console.log(`${name} -> ${ext}: ${shown} (${views.length} views, up to ${drawn} pixels drawn)`);
      }
    }

    // --compress meshopt drawn as the uncompressed output (packedInputs above).
    for (const [n, input] of packedInputs.entries()) {
      const dir = path.join(work, 'meshopt', String(n));
      fs.mkdirSync(dir, { recursive: true });
      const stem = path.basename(input).replace(/\.(gltf|glb|ply)$/, '');
      const plain = path.join(dir, stem + '.orvu.glb');
      execFileSync(orvu, ['run', input, '-o', plain, '--quiet'], { stdio: ['ignore', 'ignore', 'inherit'] });
      for (const ext of ['.glb', '.gltf']) {
        const packed = path.join(dir, stem + '.meshopt' + ext);
        execFileSync(orvu, ['run', input, '-o', packed, '--compress', 'meshopt', '--quiet'],
          { stdio: ['ignore', 'ignore', 'inherit'] });
        const modes = compressedModes(packed);
        if (!modes.length) fail(`${packed} has no view compressed by EXT_meshopt_compression`);
        const { views, differing, status } = await compare(plain, packed, `${stem} meshopt${ext}`);
        if (differing.length) ++failed;
        const drawn = Math.max(...views.map((v) => v.drawn));
        if (drawn === 0) fail(`${stem}: nothing drawn in any view`);
        console.log(`${input.startsWith(copies + '/') ? path.relative(copies, input) : path.basename(input)} ` +
          `--compress meshopt -> ${ext} (${[...new Set(modes)].sort().join(', ')}): ${status} beside the uncompressed .glb`);
      }
    }

    // The comparison must see a fault: in copies of a box that orvu wrote.
    const box = path.join(work, String(inputs.indexOf(assimpFiles[0])), 'BoxTextured.orvu.glb');
    for (const [how, what] of [['none', 'rewritten as it was'], ['flip', 'its triangles turned'], ['drop', 'a triangle dropped']]) {
      const copy = path.join(work, `spoilt-${how}.glb`);
      await spoil(box, copy, how);
      const { differing, status } = await compare(box, copy, what);
      console.log(`${path.basename(box)}, ${what}: ${status}`);
      if ((differing.length > 0) !== (how !== 'none')) ++failed;
    }
  } finally {
    await browser.close();
    server.close();
  }
  if (failed) fail(`${failed} comparisons went wrong; pictures in ${work}`);
  console.log(`render: ${inputs.length} files, their .glb and .gltf outputs drawn alike; ` +
    `${packedInputs.length} files' --compress meshopt outputs drawn as their uncompressed ones`);
})().catch((e) => fail(e.stack || String(e)));
