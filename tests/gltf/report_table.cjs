// node report_table.cjs ORVU WORK [--strict]: runs `orvu run IN -o OUT --json` on glTF files of several
// sources (Debian's assimp-testmodels glTF 2.0 files, the files make_fixtures.cjs writes,
// the hand-made ones in tests/data/gltf) and the Khronos validator on each input and
// output, and prints a Markdown table: the validator's errors/warnings/infos before and
// after, the size before and after (the file with the buffers and images it names outside
// itself), indices per triangle as orvu's JSON gives them and as the output holds them, the
// primitives kept as they were (from orvu's JSON notes), and every finding the output has
// more of than the input. OUT has the input's extension; WORK is emptied and holds them.
// --strict: exits 1 when an output has an error or a warning more than its input.
const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

const repo = path.resolve(__dirname, '../..');
const assimp = '/usr/share/assimp/models/glTF2';
const kTriangleModes = [4, 5, 6];

function filesUnder(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const p = path.join(dir, e.name);
    return e.isDirectory() ? filesUnder(p) : /\.gl(tf|b)$/i.test(e.name) ? [p] : [];
  }).sort();
}

// The JSON of a .gltf or of a .glb's first chunk; null when it is neither.
function gltfJson(file) {
  const bytes = fs.readFileSync(file);
  try {
    if (bytes.readUInt32LE(0) === 0x46546c67) {
      const length = bytes.readUInt32LE(12);
      return JSON.parse(bytes.subarray(20, 20 + length).toString('utf8'));
    }
    return JSON.parse(bytes.toString('utf8'));
  } catch {
    return null;
  }
}

// The file's bytes with those of the files its buffers and images name beside it.
function size(file) {
  const json = gltfJson(file);
  let total = fs.statSync(file).size;
  for (const r of [...(json?.buffers ?? []), ...(json?.images ?? [])]) {
    if (typeof r.uri !== 'string' || r.uri.startsWith('data:') || r.uri === '') continue;
    const p = path.resolve(path.dirname(file), decodeURIComponent(r.uri));
    if (fs.existsSync(p)) total += fs.statSync(p).size;
  }
  return total;
}

// The indices (or vertices, without indices) of the primitives of triangles.
function triangleIndices(file) {
  const json = gltfJson(file);
  let n = 0;
  for (const mesh of json?.meshes ?? []) {
    for (const p of mesh.primitives ?? []) {
      if (!kTriangleModes.includes(p.mode ?? 4)) continue;
      const accessor = json.accessors?.[p.indices ?? p.attributes?.POSITION];
      n += accessor?.count ?? 0;
    }
  }
  return n;
}

async function validate(file) {
  const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
    uri: path.basename(file),
    maxIssues: 0,
    externalResourceFunction: (uri) => new Promise((resolve, reject) => {
      fs.readFile(path.resolve(path.dirname(file), decodeURIComponent(uri)), (err, data) =>
        err ? reject(err.toString()) : resolve(new Uint8Array(data)));
    }),
  });
  const counts = new Map();
  for (const m of report.issues.messages) {
    const key = `${['error', 'warning', 'info', 'hint'][m.severity]} ${m.code}`;
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  const i = report.issues;
  return { summary: `${i.numErrors}/${i.numWarnings}/${i.numInfos}`, counts };
}

// The findings of after that before has fewer of, by severity: "UNUSED_OBJECT ×2".
function more(before, after, severity) {
  const out = [];
  for (const [key, n] of after.counts) {
    const [s, code] = key.split(' ');
    const grown = n - (before.counts.get(key) ?? 0);
    if (s === severity && grown > 0) out.push(`${code} ×${grown}`);
  }
  return out.sort();
}

const kb = (n) => (n < 10240 ? `${n} B` : `${(n / 1024).toFixed(0)} KB`);
const cell = (s) => String(s).replace(/\|/g, '\\|').replace(/\n/g, ' ');

(async () => {
  const [orvu, workArg, ...flags] = process.argv.slice(2);
  if (!orvu || !workArg || flags.some((f) => f !== '--strict')) {
    console.error('usage: node report_table.cjs ORVU WORK [--strict]');
    process.exit(2);
  }
  const work = path.resolve(workArg);
  fs.rmSync(work, { recursive: true, force: true });
  const fixtures = path.join(work, 'fixtures');
  execFileSync('node', [path.join(__dirname, 'make_fixtures.cjs'), fixtures], { stdio: ['ignore', 'ignore', 'inherit'] });
  const sources = [
    ['assimp-testmodels', assimp, filesUnder(assimp)],
    ['make_fixtures.cjs', fixtures, filesUnder(fixtures)],
    ['tests/data/gltf', path.join(repo, 'tests/data/gltf'), filesUnder(path.join(repo, 'tests/data/gltf'))],
  ];
  console.log('| source | file | validator in (E/W/I) | out (E/W/I) | size in → out | idx/tri (orvu) | idx/tri in → out (file) | kept as they were | new errors and warnings | new infos |');
  console.log('|---|---|---|---|---|---|---|---|---|---|');
  const flagged = [];
  let n = 0;
  for (const [source, root, files] of sources) {
    for (const input of files) {
      const name = path.relative(root, input);
      const dir = path.join(work, 'out', String(n++));
      fs.mkdirSync(dir, { recursive: true });
      const output = path.join(dir, path.basename(input).replace(/\.(gltf|glb)$/i, '.orvu.$1'));
      const run = spawnSync(orvu, ['run', input, '-o', output, '--json', '-', '--quiet'], { encoding: 'utf8' });
      const before = await validate(input);
      const row = [source, name, before.summary];
      if (run.status !== 0 || !fs.existsSync(output)) {
        const message = (run.stderr || run.error?.message || '').trim().split('\n').pop()
          .replace(input, 'FILE');
        console.log('| ' + [...row, `orvu exits ${run.status}: ${message}`, '', '', '', '', '', ''].map(cell).join(' | ') + ' |');
        continue;
      }
      const json = JSON.parse(run.stdout);
      const after = await validate(output);
      const written = json.index_buffer === 'restart' ? json.restart_indices : json.joined_indices;
      const perTriangle = (count) => (json.triangles ? (count / json.triangles).toFixed(2) : '');
      const kept = (json.notes ?? []).filter((note) => /kept as it was/.test(note))
        .map((note) => note.replace(/:.*$/, ''));
      const errors = [...more(before, after, 'error'), ...more(before, after, 'warning')];
      const infos = more(before, after, 'info');
      if (errors.length) flagged.push(`${source} ${name}: ${errors.join(', ')}`);
      row.push(after.summary, `${kb(size(input))} → ${kb(size(output))}`, perTriangle(written),
        `${perTriangle(triangleIndices(input))} → ${perTriangle(triangleIndices(output))}`, kept.join('; '),
        errors.length ? `**${errors.join(', ')}**` : '', infos.join(', '));
      console.log('| ' + row.map(cell).join(' | ') + ' |');
    }
  }
  console.log(`\n${n} files; ${flagged.length} outputs with errors or warnings their input does not have.`);
  for (const f of flagged) console.log(`- ${f}`);
  if (flagged.length && flags.includes('--strict')) process.exit(1);
})().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
