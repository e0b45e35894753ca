// The strips of a glTF file, each in its own colour: the file is read with glTF-Transform,
// every triangle primitive is stripified by the lintavor package in the page, drawn with
// three.js, and the stripified file can be downloaded as a .glb.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { Primitive, WebIO } from '@gltf-transform/core';
import { ready, stripify, strips, unstripify } from 'lintavor';
import { strips as stripsTransform } from 'lintavor/gltf-transform';

const $ = (id) => document.getElementById(id);
const io = new WebIO();
const count = (n) => n.toLocaleString('en-US');

// The file shown: its name and how to read it afresh (the download transforms a new copy).
let source = null;

// --- three.js scene -------------------------------------------------------------------

const canvas = $('view');
const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true });
renderer.setPixelRatio(window.devicePixelRatio);
const scene = new THREE.Scene();
scene.background = new THREE.Color(0x20242a);
scene.add(new THREE.HemisphereLight(0xffffff, 0x404850, 1.1));
const sun = new THREE.DirectionalLight(0xffffff, 1.4);
const camera = new THREE.PerspectiveCamera(40, 1, 0.01, 1000);
camera.add(sun);
sun.position.set(0.5, 1, 0.3);
scene.add(camera);
const controls = new OrbitControls(camera, canvas);
let shown = null;

function render() {
  renderer.render(scene, camera);
}

function resize() {
  const { clientWidth: width, clientHeight: height } = canvas;
  renderer.setSize(width, height, false);
  camera.aspect = width / Math.max(height, 1);
  camera.updateProjectionMatrix();
  render();
}
window.addEventListener('resize', resize);
controls.addEventListener('change', render);
resize();

function frame(object) {
  const box = new THREE.Box3().setFromObject(object);
  if (box.isEmpty()) return;
  const center = box.getCenter(new THREE.Vector3());
  const radius = box.getSize(new THREE.Vector3()).length() / 2 || 1;
  // Close enough that the bounding sphere just fits the picture's height.
  const distance = (0.8 * radius) / Math.sin(THREE.MathUtils.degToRad(camera.fov / 2));
  camera.position.copy(center).add(new THREE.Vector3(0.6, 0.45, 1).normalize().multiplyScalar(distance));
  camera.near = distance / 100;
  camera.far = distance * 100;
  camera.updateProjectionMatrix();
  controls.target.copy(center);
  controls.update();
}

// --- reading the file -----------------------------------------------------------------

async function bytesOf(file) {
  return new Uint8Array(await file.arrayBuffer());
}

// The .glb or .gltf among files; the others are the .gltf's resources, by name.
async function sourceOf(files) {
  const list = [...files];
  const main = list.find((f) => /\.(glb|gltf)$/i.test(f.name));
  if (!main) throw new Error('no .glb or .gltf among the files');
  if (/\.glb$/i.test(main.name)) {
    const bytes = await bytesOf(main);
    return { name: main.name, read: () => io.readBinary(bytes) };
  }
  const json = JSON.parse(await main.text());
  const resources = {};
  for (const f of list) if (f !== main) resources[f.name] = await bytesOf(f);
  return { name: main.name, read: () => io.readJSON({ json: structuredClone(json), resources }) };
}

// A primitive's triangle list, whatever its triangle mode; null for points and lines.
function triangleList(primitive, vertexCount) {
  const stored = primitive.getIndices()?.getArray();
  const indices = stored ? Uint32Array.from(stored) : Uint32Array.from({ length: vertexCount }, (_, i) => i);
  switch (primitive.getMode()) {
    case Primitive.Mode.TRIANGLES:
      return indices.subarray(0, indices.length - (indices.length % 3));
    case Primitive.Mode.TRIANGLE_STRIP:
      return unstripify(indices);
    case Primitive.Mode.TRIANGLE_FAN: {
      const list = new Uint32Array(3 * Math.max(indices.length - 2, 0));
      for (let i = 2; i < indices.length; ++i) list.set([indices[0], indices[i - 1], indices[i]], 3 * (i - 2));
      return list;
    }
    default:
      return null;
  }
}

function positionsOf(accessor) {
  // getElement undoes normalized and quantized storage.
  const out = new Float32Array(3 * accessor.getCount());
  const element = [0, 0, 0];
  for (let i = 0; i < accessor.getCount(); ++i) out.set(accessor.getElement(i, element), 3 * i);
  return out;
}

// Every strip's triangles, each vertex with its strip's colour; the swap and seam triangles
// (a repeated index) are left out.
function stripGeometry(positions, result) {
  const { vertices, offsets, colors } = result;
  const position = [];
  const color = [];
  const linear = new THREE.Color();
  for (let s = 0; s + 1 < offsets.length; ++s) {
    // The strip colours are meant as sRGB; three.js lights in linear values.
    linear.setRGB(colors[4 * s], colors[4 * s + 1], colors[4 * s + 2], THREE.SRGBColorSpace);
    const rgb = [linear.r, linear.g, linear.b];
    for (let i = offsets[s]; i + 2 < offsets[s + 1]; ++i) {
      const odd = (i - offsets[s]) % 2 === 1;
      const corners = odd ? [vertices[i + 1], vertices[i], vertices[i + 2]] : [vertices[i], vertices[i + 1], vertices[i + 2]];
      if (corners[0] === corners[1] || corners[1] === corners[2] || corners[0] === corners[2]) continue;
      for (const v of corners) {
        position.push(positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]);
        color.push(rgb[0], rgb[1], rgb[2]);
      }
    }
  }
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.Float32BufferAttribute(position, 3));
  geometry.setAttribute('color', new THREE.Float32BufferAttribute(color, 3));
  geometry.computeVertexNormals();
  return geometry;
}

// --- showing it -----------------------------------------------------------------------

async function show(method) {
  const started = performance.now();
  const gltf = await source.read();
  const material = new THREE.MeshStandardMaterial({
    vertexColors: true, flatShading: true, side: THREE.DoubleSide, roughness: 0.85,
  });
  const group = new THREE.Group();
  const figures = { triangles: 0, strips: 0, indices: 0 };
  const geometries = new Map();
  // Each primitive once for the figures, however many nodes draw it.
  const geometryOf = (primitive) => {
    if (geometries.has(primitive)) return geometries.get(primitive);
    const position = primitive.getAttribute('POSITION');
    const list = position ? triangleList(primitive, position.getCount()) : null;
    let geometry = null;
    if (list) {
      const vertexCount = position.getCount();
      const result = strips(list, { vertexCount, method, seed: 1 });
      figures.triangles += list.length / 3;
      figures.strips += result.offsets.length - 1;
      figures.indices += stripify(list, { vertexCount, method, form: 'joined' }).length;
      geometry = stripGeometry(positionsOf(position), result);
    }
    geometries.set(primitive, geometry);
    return geometry;
  };
  const drawMesh = (mesh, matrix) => {
    for (const primitive of mesh.listPrimitives()) {
      const geometry = geometryOf(primitive);
      if (!geometry) continue;
      const object = new THREE.Mesh(geometry, material);
      object.matrixAutoUpdate = false;
      object.matrix.fromArray(matrix);
      group.add(object);
    }
  };
  const root = gltf.getRoot();
  const nodes = root.listNodes().filter((node) => node.getMesh());
  for (const node of nodes) drawMesh(node.getMesh(), node.getWorldMatrix());
  // Meshes no node places are drawn where they are.
  const placed = new Set(nodes.map((node) => node.getMesh()));
  for (const mesh of root.listMeshes()) if (!placed.has(mesh)) drawMesh(mesh, new THREE.Matrix4().toArray());

  if (shown) {
    scene.remove(shown);
    shown.traverse((o) => o.geometry?.dispose());
  }
  shown = group;
  scene.add(group);
  group.updateMatrixWorld(true);
  frame(group);
  render();
  $('name').textContent = source.name;
  $('triangles').textContent = count(figures.triangles);
  $('strips').textContent = count(figures.strips);
  $('indices').textContent = count(figures.indices);
  $('per-triangle').textContent = figures.triangles ? (figures.indices / figures.triangles).toFixed(3) : '–';
  $('time').textContent = `${Math.round(performance.now() - started)} ms`;
}

function status(text, state) {
  $('status').textContent = text;
  document.body.dataset.state = state;
}

// Tasks run one at a time in the order asked, so that a slow file opened first cannot
// finish over one opened after it.
let pending = Promise.resolve();
function run(task) {
  pending = pending.then(() => runNow(task));
  return pending;
}

async function runNow(task) {
  status('Working…', 'busy');
  try {
    await ready;
    await task();
    status(`${source.name}: ${$('method').value}. Drag to turn, scroll to zoom; drop another file to replace it.`, 'shown');
  } catch (error) {
    status(`Cannot show it: ${error.message}`, 'error');
  }
}

async function open(files) {
  // Taken now: a drop's list is emptied once its event is over.
  const list = [...files];
  await run(async () => {
    source = await sourceOf(list);
    await show($('method').value);
    $('download').disabled = false;
  });
}

// GLB holds one buffer: the accessors of the others move into the first.
function intoOneBuffer(gltf) {
  const [first, ...others] = gltf.getRoot().listBuffers();
  for (const accessor of gltf.getRoot().listAccessors()) accessor.setBuffer(first);
  for (const other of others) other.dispose();
}

async function download() {
  const method = $('method').value;
  const gltf = await source.read();
  intoOneBuffer(gltf);
  await gltf.transform(stripsTransform({ method }));
  const bytes = await io.writeBinary(gltf);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'model/gltf-binary' }));
  link.download = `${source.name.replace(/\.(glb|gltf)$/i, '')}-${method}.glb`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

$('file').addEventListener('change', (event) => open(event.target.files));
$('method').addEventListener('change', () => source && run(() => show($('method').value)));
$('download').addEventListener('click', () => run(download));
const main = document.querySelector('main');
main.addEventListener('dragover', (event) => {
  event.preventDefault();
  main.classList.add('dropping');
});
main.addEventListener('dragleave', () => main.classList.remove('dropping'));
main.addEventListener('drop', (event) => {
  event.preventDefault();
  main.classList.remove('dropping');
  open(event.dataTransfer.files);
});
ready.then(() => status($('status').textContent, 'ready'));
