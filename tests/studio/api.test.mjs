// The studio's HTTP API over a real server on 127.0.0.1: the parameter list, builds and
// exports (compared byte for byte with what `tolvo grow` writes for the same request), leaf
// uploads, and every refusal, each a JSON answer with a 4xx status.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { edition, fixtures, runTolvo, startStudio, tempFolder, unzipStored } from './studio.mjs';

let studio;
let temp;
before(async () => { studio = await startStudio(); temp = tempFolder(); });
after(async () => { await studio.stop(); temp.remove(); });

const api = (route, init = {}) => fetch(new URL(route, studio.url), init);
const postJson = (route, body, headers = {}) =>
  api(route, { method: 'POST', headers: { 'Content-Type': 'application/json', ...headers }, body: typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body) });

// What `tolvo grow` writes for the parameters `params`, as the files of the output.
function grown(params, format, extra = []) {
  const paramsFile = temp.file(`params-${format}.json`);
  writeFileSync(paramsFile, JSON.stringify(params));
  const out = temp.file(`grown.${format}`);
  const r = runTolvo(['grow', '--params', paramsFile, ...extra, '-o', out]);
  assert.equal(r.status, 0, r.stderr);
  return out;
}

// A request of raw bytes, for headers fetch will not send as given (Host) and bodies it
// would not send at all.
function raw(text) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(studio.port, '127.0.0.1', () => socket.write(text));
    let data = '';
    socket.on('data', (d) => { data += d; });
    socket.on('end', () => resolve(data));
    socket.on('error', reject);
  });
}

const params = { TREE_LEVELS: 3, TREE_BRANCH_ANGLE: '30deg', LEAF_COUNT: 2, LEAF_SEGMENTS: 1 };

describe('the parameter list', () => {
  test('is what tolvo params --json lists', async () => {
    const listed = JSON.parse(runTolvo(['params', '--json']).stdout);
    assert.deepEqual(await (await api('/api/params')).json(), listed);
  });
  test('info names the edition and every group of the description', async () => {
    const info = await (await api('/api/info')).json();
    assert.equal(info.edition, edition());
    const groups = new Set((await (await api('/api/params')).json()).map((p) => p.group));
    assert.deepEqual(new Set(info.groups.map((g) => g.key)), groups);
  });
});

describe('a build', () => {
  test('answers the .glb tolvo grow writes, with its stats, enabling answers and box', async () => {
    const response = await postJson('/api/build', { params });
    assert.equal(response.status, 200);
    assert.equal(response.headers.get('content-type'), 'model/gltf-binary');
    const glb = Buffer.from(await response.arrayBuffer());
    assert.ok(glb.equals(readFileSync(grown(params, 'glb'))), 'the same bytes as tolvo grow');

    const built = JSON.parse(response.headers.get('tolvo-build'));
    const summary = runTolvo(['grow', '--params', temp.file('params-glb.json'), '-o', temp.file('again.glb')]).stdout;
    const wood = /wood "Tolvo": (\d+) points, (\d+) polygons/.exec(summary);
    assert.deepEqual([built.stats.wood.points, built.stats.wood.polygons], [Number(wood[1]), Number(wood[2])]);
    assert.equal(built.stats.bytes, glb.length);
    assert.ok(built.stats.triangles >= built.stats.polygons);
    assert.ok(built.stats.height > 0);
    assert.equal(built.stats.height, built.box.max[1] - built.box.min[1]);
    const names = (await (await api('/api/params')).json()).map((p) => p.name);
    assert.deepEqual(Object.keys(built.enabling), names);
    assert.equal(built.enabling.LEAF_SCALE_BY_RADIUS, true, 'leafy segments make the scale by radius count');
  });

  test('of the default tree answers with LEAF_SCALE_BY_RADIUS greyed out', async () => {
    const built = JSON.parse((await postJson('/api/build', {})).headers.get('tolvo-build'));
    assert.equal(built.enabling.LEAF_SCALE_BY_RADIUS, false);
  });

  test('that makes nothing is refused with the message of tolvo grow', async () => {
    const cli = runTolvo(['grow', '--set', 'LEAF_COUNT=0', '-o', temp.file('none.glb')]);
    const response = await postJson('/api/build', { params: { LEAF_COUNT: 0 } });
    assert.equal(response.status, 422);
    assert.equal(`tolvo: ${(await response.json()).error}\n`, cli.stderr);
  });

  test('many at once from one client are all answered, the last ones built', async () => {
    const answers = await Promise.all(Array.from({ length: 24 }, (_, i) =>
      postJson('/api/build', { params: { TREE_BRANCHES: i % 5 }, client: 'one' }).then(async (r) => { await r.arrayBuffer(); return r.status; })));
    assert.ok(answers.every((s) => s === 200 || s === 409), answers.join(' '));
    assert.ok(answers.includes(200));
  });
});

describe('an export', () => {
  const textures = ['tree_bark.png', 'tree_bark_normal.png', 'tree_leaf.png'];
  const cases = [
    { format: 'glb', files: ['tree.glb'], grown: ['grown.glb'] },
    { format: 'json', files: ['tree.json'], grown: ['grown.json'] },
    // The default textures go beside an .obj and a .gltf, as tolvo grow writes them.
    { format: 'obj', files: ['tree.obj', 'tree.mtl', ...textures], zip: true },
    { format: 'gltf', files: ['tree.gltf', 'tree.bin', ...textures], zip: true },
  ];
  for (const c of cases) {
    test(`as ${c.format} holds what tolvo grow writes`, async () => {
      const response = await postJson(`/api/export?format=${c.format}`, { params });
      assert.equal(response.status, 200);
      const bytes = Buffer.from(await response.arrayBuffer());
      // tolvo grow writes tree.* into a folder of its own, so that the files name each other alike.
      const folder = temp.file(`grow-${c.format}`);
      const { mkdirSync } = await import('node:fs');
      mkdirSync(folder, { recursive: true });
      const paramsFile = temp.file('export-params.json');
      writeFileSync(paramsFile, JSON.stringify(params));
      assert.equal(runTolvo(['grow', '--params', paramsFile, '-o', path.join(folder, `tree.${c.format}`)]).status, 0);
      const files = c.zip ? unzipStored(bytes) : new Map([[c.files[0], bytes]]);
      assert.deepEqual([...files.keys()].sort(), [...c.files].sort());
      for (const name of c.files) assert.ok(files.get(name).equals(readFileSync(path.join(folder, name))), name);
      assert.match(response.headers.get('content-disposition'), c.zip ? /tree-.*\.zip/ : new RegExp(c.files[0]));
    });
  }
  test('as a scene file grows the same tree again', async () => {
    const response = await postJson('/api/export?format=scene', { params });
    assert.equal(response.status, 200);
    const scene = temp.file('tree.tvscene');
    writeFileSync(scene, Buffer.from(await response.arrayBuffer()));
    const again = temp.file('from-scene.json');
    const r = runTolvo(['grow', '--scene', scene, '-o', again]);
    assert.equal(r.status, 0, r.stderr);
    assert.deepEqual(JSON.parse(readFileSync(again, 'utf8')), JSON.parse(readFileSync(grown(params, 'json'), 'utf8')));
  });
});

describe('a leaf upload', () => {
  test('is read as --leaf reads it and changes the leaves of the builds that name it', async () => {
    const obj = readFileSync(path.join(fixtures, 'io', 'leaf.obj'));
    const up = await api('/api/leaf?name=leaf.obj', { method: 'POST', body: obj });
    assert.equal(up.status, 200);
    const leaf = await up.json();
    assert.equal(leaf.polygons, 2);
    const withLeaf = await postJson('/api/build', { params, leaf: leaf.leaf });
    const glb = Buffer.from(await withLeaf.arrayBuffer());
    assert.ok(glb.equals(readFileSync(grown(params, 'glb', ['--leaf', path.join(fixtures, 'io', 'leaf.obj')]))));
    const quad = JSON.parse((await postJson('/api/build', { params, leaf: null })).headers.get('tolvo-build'));
    const shaped = JSON.parse(withLeaf.headers.get('tolvo-build'));
    assert.equal(shaped.stats.leaves.polygons, 2 * quad.stats.leaves.polygons);
  });
});

describe('the presets', () => {
  const listed = () => JSON.parse(runTolvo(['presets', '--json']).stdout);
  const entry = (p) => ({ ...p, leaf: p.leaf && path.basename(p.leaf), thumbnail: p.thumbnail && `/presets/${path.basename(p.thumbnail)}` });

  test('are those tolvo presets lists, in its order, with their thumbnails served from the presets folder', async () => {
    const expected = listed();
    const gallery = await (await api('/api/presets')).json();
    assert.ok(expected.length >= 8);
    assert.deepEqual(gallery.map(({ name, description, leaf, thumbnail }) => ({ name, description, leaf, thumbnail })),
      expected.map(entry).map(({ name, description, leaf, thumbnail }) => ({ name, description, leaf, thumbnail })));
    // A preset has an error where tolvo grow --preset refuses it (edition 1.20 lacks parameters
    // the presets set), and it is the same message.
    for (const p of gallery) {
      const r = runTolvo(['grow', '--preset', p.name, '-o', temp.file('listed.glb')]);
      if (r.status === 0) assert.equal(p.error, null, p.name);
      else assert.equal(`tolvo: ${p.error}\n`, r.stderr, p.name);
    }
    for (const p of expected) {
      const response = await api(entry(p).thumbnail);
      assert.equal(response.status, 200, p.name);
      assert.equal(response.headers.get('content-type'), 'image/png');
      assert.ok(Buffer.from(await response.arrayBuffer()).equals(readFileSync(p.thumbnail)), p.name);
    }
  });

  test('applied grows what tolvo grow --preset grows, the leaf shape named by its ID', async (t) => {
    const usable = (await (await api('/api/presets')).json()).filter((p) => p.error === null);
    if (usable.length === 0) { t.skip('this edition grows no preset'); return; }
    const cases = [usable.find((p) => p.leaf !== null), usable.find((p) => p.leaf === null)].filter(Boolean);
    for (const p of cases) {
      const response = await api(`/api/presets/${p.name.toUpperCase()}`);
      assert.equal(response.status, 200);
      const preset = await response.json();
      assert.equal(preset.name, p.name);
      // The values are the preset's file read as --params reads it, in stored units.
      const file = JSON.parse(readFileSync(listed().find((l) => l.name === p.name).params, 'utf8'));
      assert.deepEqual(preset.values, (await (await postJson('/api/values', { params: file })).json()).values);
      assert.equal(preset.leaf?.leaf ?? null, p.leaf === null ? null : `preset:${p.name}`);
      if (p.leaf !== null) assert.ok(preset.leaf.polygons > 0);
      const built = await postJson('/api/build', { params: file, leaf: preset.leaf?.leaf ?? null });
      assert.equal(built.status, 200, p.name);
      const out = temp.file(`preset-${p.name}.glb`);
      const r = runTolvo(['grow', '--preset', p.name, '-o', out]);
      assert.equal(r.status, 0, r.stderr);
      assert.ok(Buffer.from(await built.arrayBuffer()).equals(readFileSync(out)), `${p.name}: the same bytes as tolvo grow --preset`);
    }
  });
});

test('a thumbnail that links out of the presets folder is not served, nor one that is missing', async () => {
  const folder = temp.file('presets');
  mkdirSync(folder);
  writeFileSync(path.join(folder, 'presets.json'), JSON.stringify({
    linked: { description: 'a thumbnail that is a link', thumbnail: 'linked.png' },
    missing: { description: 'a thumbnail that is not there', thumbnail: 'missing.png' },
    plain: { description: 'a thumbnail of its own', thumbnail: 'plain.png' },
  }));
  for (const name of ['linked', 'missing', 'plain']) writeFileSync(path.join(folder, `${name}.json`), '{"TREE_LEVELS": 3}');
  symlinkSync(path.join(fixtures, 'io', 'leaf.obj'), path.join(folder, 'linked.png'));
  writeFileSync(path.join(folder, 'plain.png'), 'not really a picture');
  const other = await startStudio([], { TOLVO_PRESETS: folder });
  try {
    const gallery = await (await fetch(new URL('/api/presets', other.url))).json();
    assert.deepEqual(gallery.map((p) => [p.name, p.thumbnail]), [['linked', null], ['missing', null], ['plain', '/presets/plain.png']]);
    for (const [target, status] of [['/presets/linked.png', 404], ['/presets/missing.png', 404], ['/presets/plain.png', 200]])
      assert.equal((await fetch(new URL(target, other.url))).status, status, target);
  } finally {
    await other.stop();
  }
});

describe('a refusal', () => {
  const big = 'x'.repeat(64 * 1024 + 1);
  const cases = [
    { what: 'bad JSON', route: '/api/build', body: '{"params": {', status: 400, says: /not JSON.*line 1/ },
    { what: 'JSON nested deeper than every reader takes', route: '/api/build', body: `{"params": ${'['.repeat(300)}${']'.repeat(300)}}`, status: 400, says: /not JSON: line 1, column 267: arrays and objects nest more than 256 deep/ },
    { what: 'a body that is no object', route: '/api/build', body: '[1, 2]', status: 400, says: /JSON object/ },
    { what: 'an unknown field', route: '/api/build', body: '{"parms": {}}', status: 400, says: /unknown field 'parms'/ },
    { what: 'an unknown name', route: '/api/build', body: { params: { TREE_LEVLES: 3 } }, status: 400, says: /unknown parameter TREE_LEVLES; did you mean TREE_LEVELS\?/ },
    { what: 'a value out of range', route: '/api/build', body: { params: { TREE_BRANCHES: 101 } }, status: 400, says: /TREE_BRANCHES takes a value from 0 to 100/ },
    { what: 'a value of the wrong type', route: '/api/build', body: { params: { TREE_CONTINUOUS: 'sometimes' } }, status: 400, says: /TREE_CONTINUOUS/ },
    { what: 'a read-only parameter', route: '/api/build', body: { params: { TREE_VERSION: null } }, status: 400, says: /written by the object itself/ },
    { what: 'an unknown leaf', route: '/api/build', body: { leaf: 'feedfeedfeedfeed' }, status: 404, says: /upload it again/ },
    { what: 'the leaf of no preset', route: '/api/build', body: { leaf: 'preset:nothing' }, status: 404, says: /no preset with a leaf shape has the leaf ID 'preset:nothing'/ },
    { what: 'the leaf of a preset that grows the quad', route: '/api/build', body: { leaf: 'preset:dead-tree' }, status: 404, says: /'preset:dead-tree'/ },
    { what: 'an unknown export format', route: '/api/export?format=fbx', body: {}, status: 400, says: /format must be glb, gltf, obj, json or scene/ },
    { what: 'parameters over 64 KiB', route: '/api/build', body: big, status: 413, says: /65536 bytes/ },
    { what: 'a leaf that is no leaf file', route: '/api/leaf?name=leaf.png', body: 'v 0 0 0', status: 400, says: /\.obj or a \.json file/ },
    { what: 'a malformed leaf, its line named', route: '/api/leaf?name=bad.obj', body: 'v 0 0 0\nv 1 x 0\n', status: 400, says: /^bad\.obj:2: / },
    { what: 'a foreign origin', route: '/api/build', body: {}, headers: { Origin: 'http://attacker.example' }, status: 403, says: /another site/ },
    { what: 'a cross-site fetch', route: '/api/build', body: {}, headers: { 'Sec-Fetch-Site': 'cross-site' }, status: 403, says: /another site/ },
  ];
  for (const c of cases) {
    test(`of ${c.what}`, async () => {
      const response = await postJson(c.route, c.body, c.headers);
      assert.equal(response.status, c.status);
      assert.match(response.headers.get('content-type'), /application\/json/);
      assert.match((await response.json()).error, c.says);
    });
  }

  test('of a leaf over 16 MiB, before the body is read', async () => {
    const answer = await raw(`POST /api/leaf?name=big.obj HTTP/1.1\r\nHost: 127.0.0.1:${studio.port}\r\nContent-Length: ${16 * 1024 * 1024 + 1}\r\nConnection: close\r\n\r\nv 0 0 0\n`);
    assert.match(answer, /^HTTP\/1\.1 413/);
    assert.match(answer, /"error":".*16777216 bytes/);
  });

  for (const host of ['attacker.example', `attacker.example:${0}`, 'localhost.attacker.example']) {
    test(`of the Host ${host} (DNS rebinding)`, async () => {
      const answer = await raw(`GET /api/params HTTP/1.1\r\nHost: ${host.replace(':0', `:${studio.port}`)}\r\nConnection: close\r\n\r\n`);
      assert.match(answer, /^HTTP\/1\.1 403/);
      assert.match(answer, /"error":"the Host header/);
    });
  }

  test('of an unknown preset, with the nearest name', async () => {
    const response = await api('/api/presets/oka');
    assert.equal(response.status, 404);
    assert.match((await response.json()).error, /no preset named 'oka'; did you mean oak\?/);
  });

  // The presets folder serves its thumbnails and nothing else: not its parameters files, its
  // index or its leaf shapes, and no path that leaves it.
  for (const target of ['/../../../etc/passwd', '/%2e%2e/%2e%2e/etc/passwd', '/package.json', '/node_modules/three/package.json',
    '/three/../../CMakeLists.txt', '/three/package.json', '/api/nothing', '/presets/', '/presets/oak.json',
    '/presets/presets.json', '/presets/oak-leaf.obj', '/presets/../presets/oak.json', '/presets/../../../README.md',
    '/presets/%2e%2e/%2e%2e/README.md', '/presets/..%2f..%2fREADME.md', '/presets/oak.png/../oak.json', '/presets//oak.json']) {
    test(`of the path ${target}, outside the studio's files`, async () => {
      const answer = await raw(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1:${studio.port}\r\nConnection: close\r\n\r\n`);
      assert.match(answer, /^HTTP\/1\.1 404/);
      assert.match(answer, /\r\n\r\n\{"error":/);
    });
  }

  test('of a request that is no HTTP', async () => {
    const answer = await raw('GARBAGE\r\n\r\n');
    assert.match(answer, /^HTTP\/1\.1 400/);
    assert.match(answer, /\r\n\r\n\{"error":/);
  });

  test('of a body that is no UTF-8, in JSON that is', async () => {
    const response = await postJson('/api/build', Buffer.from('{"params": {"\xff": 1}}', 'latin1'));
    assert.equal(response.status, 400);
    assert.match((await response.json()).error, /UTF-8/);
  });

  test('leaves the page and three.js served', async () => {
    assert.equal((await api('/')).status, 200);
    assert.equal((await api('/three/build/three.module.js')).status, 200);
    assert.equal((await api('/three/examples/jsm/loaders/GLTFLoader.js')).status, 200);
  });
});

test('Ctrl-C stops the studio cleanly', async () => {
  const other = await startStudio();
  assert.equal(await other.stop(), 0);
  assert.match(other.output(), /stopped/);
});

test('a port in use is refused with a message', async () => {
  const r = runTolvo(['studio', '--port', String(studio.port)]);
  assert.equal(r.status, 1);
  assert.match(r.stderr, /cannot listen on 127\.0\.0\.1 port \d+/);
});
