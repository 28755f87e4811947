// A long run of the studio: BUILDS builds through its API (10,000 by default) with varied
// parameters, and the server's resident memory as it goes. After a warm-up it must stay flat:
// a long-running server that kept something of every build would grow without bound.
//
//   node bench/studio/soak.mjs [BUILDS]
//
// TOLVO_EXE names the tolvo to serve (build/default/app/tolvo by default). Prints the resident
// memory (VmRSS of /proc) every tenth of the run, a moment after its last answer, and how far
// it rose after the first fifth, the warm-up.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const exe = process.env.TOLVO_EXE ?? path.join(root, 'build/default/app/tolvo');
const builds = Number(process.argv[2] ?? 10000);

process.env.TOLVO_EXE = exe;
const { launchChromium, startStudio } = await import(pathToFileURL(path.join(root, 'tests/studio/studio.mjs')).href);
const studio = await startStudio();
const { url } = studio;
const rss = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${studio.child.pid}/status`, 'utf8'))[1]) / 1024;

// Varied trees, small and large, with and without roots and leafy segments; an uploaded leaf
// in every fifth build, and a build that makes nothing now and then.
const leaf = await (await fetch(new URL('/api/leaf?name=leaf.obj', url), {
  method: 'POST', body: readFileSync(path.join(root, 'tests/fixtures/io/leaf.obj')),
})).json();
function request(i) {
  const params = {
    TREE_LEVELS: 2 + (i % 4),
    TREE_BRANCHES: 1 + (i % 5),
    TREE_BRANCH_ANGLE: `${10 + (i * 7) % 70}deg`,
    LEAF_COUNT: i % 97 === 0 ? 0 : 1 + (i % 3),
    LEAF_SEGMENTS: i % 3,
    TREE_SIDES: 3 + (i % 14),
  };
  const info = fetch(new URL('/api/info', url));
  if (i % 2 === 0) params.ROOT_ENABLE = true;
  return { params, leaf: i % 5 === 0 ? leaf.leaf : null, _info: info };
}

const samples = [];
const started = performance.now();
let failures = 0;
for (let i = 0; i < builds; i++) {
  const { _info, ...body } = request(i);
  await _info.then((r) => r.arrayBuffer());
  const r = await fetch(new URL(i % 50 === 0 ? '/api/export?format=obj' : '/api/build', url), { method: 'POST', body: JSON.stringify(body) });
  await r.arrayBuffer();
  if (r.status !== 200) failures += 1;
  if ((i + 1) % Math.max(1, Math.floor(builds / 10)) === 0) {
    await new Promise((r) => setTimeout(r, 200)); // the last answer's buffers are freed
    samples.push(rss());
    console.log(`${i + 1} builds: ${samples.at(-1).toFixed(1)} MiB resident`);
  }
}
const seconds = (performance.now() - started) / 1000;
await studio.stop();
// The first fifth warms up: the allocator's heaps reach the size of the largest trees.
const warm = samples[1];
const later = samples.slice(2);
const most = Math.max(...later);
const least = Math.min(...later);
console.log(`${builds} builds in ${seconds.toFixed(1)} s (${failures} answered no tree, as asked); ` +
  `after the first fifth ${warm.toFixed(1)} MiB, later from ${least.toFixed(1)} to ${most.toFixed(1)} MiB: ` +
  `at most ${(100 * (most - warm) / warm).toFixed(1)} % above`);
