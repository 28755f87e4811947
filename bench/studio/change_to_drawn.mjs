// How long the studio takes from a change in its panel to the new tree drawn, in the browser:
// the default tree, and a tree of about 100,000 polygons (TREE_LEVELS 7). A benchmark, not a
// test: it prints the figures.
//
//   node bench/studio/change_to_drawn.mjs [ROUNDS]
//
// TOLVO_EXE names the tolvo to serve (build/default/app/tolvo by default), PLAYWRIGHT the
// playwright-core module (that of the studio tests' build folder by default), TOLVO_CHROMIUM
// chromium (by default the one on the PATH). The time runs in the page, from the field's change
// event to the frame after the new tree was put into the scene: the debounce, the request, the
// build, the .glb's transfer and parsing, and the drawing; the medians of those parts follow
// (the page's window.studio.phases: to the answer's headers, its body, reading the .glb into the
// scene, drawing it, and the wait for the next frame).
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const exe = process.env.TOLVO_EXE ?? path.join(root, 'build/default/app/tolvo');
const playwright = process.env.PLAYWRIGHT ?? path.join(root, 'build/default/studio-tests/node_modules/playwright-core/index.mjs');
const rounds = Number(process.argv[2] ?? 30);
const { chromium } = await import(pathToFileURL(playwright).href);

process.env.TOLVO_EXE = exe;
const { launchChromium, startStudio } = await import(pathToFileURL(path.join(root, 'tests/studio/studio.mjs')).href);
const studio = await startStudio();
const { url } = studio;
let browser;

async function measure(label, hash) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 860 } });
  await page.goto(url + hash);
  await page.waitForFunction(() => window.studio?.builds > 0);
  const times = await page.evaluate(async (n) => {
    const field = document.querySelector('[data-name=TREE_BRANCH_TWIST] input[type=number]');
    const out = [];
    for (let i = 0; i < n + 3; i++) {
      const drawn = window.studio.drawn;
      const start = performance.now();
      field.value = String(25 + (i % 2));
      field.dispatchEvent(new Event('change'));
      while (window.studio.drawn === drawn) await new Promise((r) => setTimeout(r, 0));
      if (i >= 3) out.push({ total: window.studio.drawn - start, ...window.studio.phases }); // the first ones warm up
    }
    return out;
  }, rounds);
  const stats = await page.evaluate(() => window.studio.last.stats);
  await page.close();
  const sorted = (k) => times.map((t) => t[k]).sort((a, b) => a - b);
  const at = (k, q) => { const v = sorted(k); return v[Math.min(v.length - 1, Math.floor(q * v.length))]; };
  console.log(`${label}: ${stats.polygons} polygons, ${(stats.bytes / 1e6).toFixed(2)} MB .glb, build ${stats.build_ms.toFixed(1)} ms;` +
    ` change to drawn median ${at('total', 0.5).toFixed(1)} ms, p90 ${at('total', 0.9).toFixed(1)} ms, min ${sorted('total')[0].toFixed(1)} ms (${times.length} changes)`);
  console.log(`  medians: ${['answer', 'body', 'parse', 'render', 'frame'].map((k) => `${k} ${at(k, 0.5).toFixed(1)} ms`).join(', ')}`);
}

try {
  browser = await launchChromium(chromium);
  await measure('default tree', '');
  await measure('large tree (TREE_LEVELS 7)', '#TREE_LEVELS=7');
} finally {
  await browser?.close();
  await studio.stop();
}
