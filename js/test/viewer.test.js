// The viewer page in headless Chromium: it loads a real .glb, draws its strips in many
// colours, shows the figures this package gives for the method picked, and downloads a
// stripified .glb that the Khronos validator passes and that holds the same triangles.
// The screenshot it takes is the one in docs/javascript.md.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { NodeIO, Primitive } from '@gltf-transform/core';
import puppeteer from 'puppeteer-core';
import validator from 'gltf-validator';

import { ready, stripify, strips, unstripify } from '../src/index.js';
import { jsDir, repoDir, triangleSet } from './support.js';

const model = '/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb';
// A .gltf with its buffer and its texture beside it.
const boxDir = '/usr/share/assimp/models/glTF2/BoxTextured-glTF';
const box = ['BoxTextured.gltf', 'BoxTextured0.bin', 'CesiumLogoFlat.png'].map((f) => path.join(boxDir, f));
const page_dir = path.join(jsDir, 'examples/viewer');
const screenshot = process.env.LINTAVOR_VIEWER_SCREENSHOT ?? path.join(repoDir, 'build/js/viewer.png');
const chromium = process.env.LINTAVOR_CHROMIUM ?? '/usr/bin/chromium';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm' };

// The page's folder over HTTP on a port of its own: module scripts do not load from file:.
function serve(root) {
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const file = path.join(root, decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
    if (!file.startsWith(root) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// What the page should show for method: this package's figures over the file's primitives.
async function expectedFigures(method, file = model) {
  const document = await new NodeIO().read(file);
  const figures = { triangles: 0, strips: 0, indices: 0 };
  for (const mesh of document.getRoot().listMeshes()) {
    for (const primitive of mesh.listPrimitives()) {
      assert.equal(primitive.getMode(), Primitive.Mode.TRIANGLES);
      const list = Uint32Array.from(primitive.getIndices().getArray());
      const vertexCount = primitive.getAttribute('POSITION').getCount();
      figures.triangles += list.length / 3;
      figures.strips += strips(list, { vertexCount, method }).offsets.length - 1;
      figures.indices += stripify(list, { vertexCount, method, form: 'joined' }).length;
    }
  }
  const count = (n) => n.toLocaleString('en-US');
  return { triangles: count(figures.triangles), strips: count(figures.strips), indices: count(figures.indices),
    perTriangle: (figures.indices / figures.triangles).toFixed(3) };
}

async function shownFigures(page) {
  await page.waitForFunction(() => document.body.dataset.state === 'shown' || document.body.dataset.state === 'error');
  const state = await page.evaluate(() => [document.body.dataset.state, document.getElementById('status').textContent]);
  assert.equal(state[0], 'shown', state[1]);
  return page.evaluate(() => ({
    triangles: document.getElementById('triangles').textContent,
    strips: document.getElementById('strips').textContent,
    indices: document.getElementById('indices').textContent,
    perTriangle: document.getElementById('per-triangle').textContent,
  }));
}

// The drawn picture's pixels: how many differ from the background, and how many colours.
function pictureColours(page) {
  return page.evaluate(() => {
    const view = document.getElementById('view');
    const copy = document.createElement('canvas');
    copy.width = view.width;
    copy.height = view.height;
    const context = copy.getContext('2d');
    context.drawImage(view, 0, 0);
    const { data } = context.getImageData(0, 0, copy.width, copy.height);
    let drawn = 0;
    const colours = new Set();
    for (let i = 0; i < data.length; i += 4) {
      const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
      if (Math.abs(r - 0x20) + Math.abs(g - 0x24) + Math.abs(b - 0x2a) < 6) continue;
      drawn += 1;
      colours.add(`${r >> 4},${g >> 4},${b >> 4}`);
    }
    return { drawn: drawn / (data.length / 4), colours: colours.size };
  });
}

await ready;
const work = mkdtempSync(path.join(tmpdir(), 'lintavor-viewer-'));
const server = await serve(page_dir);
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  // WebGL on the software renderer, the only one without a GPU.
  '--enable-unsafe-swiftshader'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, args, userDataDir: path.join(work, 'profile'),
});
test.after(async () => {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
});

test('the page shows the strips of a .glb, their figures, and downloads the stripified file', async () => {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('requestfailed', (request) => problems.push(`${request.url()}: ${request.failure()?.errorText}`));
  await page.setViewport({ width: 1100, height: 700 });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');

  await (await page.$('#file')).uploadFile(model);
  assert.deepEqual(await shownFigures(page), await expectedFigures('LNLS'));
  const picture = await pictureColours(page);
  assert.ok(picture.drawn > 0.05, `the mesh covers ${picture.drawn} of the picture`);
  assert.ok(picture.colours > 50, `${picture.colours} colours`);
  mkdirSync(path.dirname(screenshot), { recursive: true });
  await page.screenshot({ path: screenshot });

  await page.select('#method', 'RN');
  assert.deepEqual(await shownFigures(page), await expectedFigures('RN'));

  const downloads = path.join(work, 'downloads');
  mkdirSync(downloads);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#download');
  const name = '2CylinderEngine-RN.glb';
  await page.waitForFunction(() => document.body.dataset.state !== 'busy');
  for (let i = 0; i < 200 && !readdirSync(downloads).includes(name); ++i) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const glb = new Uint8Array(readFileSync(path.join(downloads, name)));
  const report = await validator.validateBytes(glb, { maxIssues: 0 });
  assert.equal(report.issues.numErrors + report.issues.numWarnings, 0);
  const io = new NodeIO();
  const [before, after] = [await io.read(model), await io.readBinary(glb)];
  const prims = (d) => d.getRoot().listMeshes().flatMap((m) => m.listPrimitives());
  const afterPrims = prims(after);
  prims(before).forEach((p, i) => {
    const q = afterPrims[i];
    const list = q.getMode() === Primitive.Mode.TRIANGLE_STRIP
      ? unstripify(Uint32Array.from(q.getIndices().getArray())) : q.getIndices().getArray();
    assert.deepEqual(triangleSet(list), triangleSet(p.getIndices().getArray()));
  });
  assert.ok(afterPrims.some((q) => q.getMode() === Primitive.Mode.TRIANGLE_STRIP));
  assert.deepEqual(problems, []);
});

test('a .gltf opened with its buffer and image, then a .glb dropped on the picture', async () => {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');

  await (await page.$('#file')).uploadFile(...box);
  assert.deepEqual(await shownFigures(page), await expectedFigures('LNLS', box[0]));
  assert.equal(await page.$eval('#name', (e) => e.textContent), 'BoxTextured.gltf');

  // A drop of the .glb's bytes, as a file manager's drop gives them.
  const bytes = [...readFileSync(model)];
  await page.evaluate((data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], 'engine.glb'));
    document.querySelector('main').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, bytes);
  await page.waitForFunction(() => document.getElementById('name').textContent === 'engine.glb');
  assert.deepEqual(await shownFigures(page), await expectedFigures('LNLS'));
  assert.deepEqual(problems, []);
});
