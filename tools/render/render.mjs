#!/usr/bin/env node
// Renders glTF binary files (.glb) to PNG pictures with three.js in headless Chromium.
//
//   node tools/render/render.mjs IN.glb OUT.png [IN2.glb OUT2.png ...] [--size WxH]
//        [--azimuth DEG] [--elevation DEG] [--ground HEIGHT]
//
// The tree stands on a ground at its lowest point (or at HEIGHT, in the file's units), in front of a neutral background, lit by
// the sky and a sun, with the camera framing it whole. Chromium is Debian's (or any other):
// the environment variable TOLVO_CHROMIUM names its executable, otherwise the first of
// chromium, chromium-browser, google-chrome and google-chrome-stable on PATH is used. WebGL runs
// on the CPU (SwiftShader), so no graphics card or display is needed. The npm packages come
// from this folder's package-lock.json: `npm ci` here, or scripts/render, installs them.
//
// Other scripts import renderFiles() to render many files with one browser.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const origin = 'http://tolvo.render';

export function findChromium(env = process.env) {
  if (env.TOLVO_CHROMIUM) {
    if (!fs.existsSync(env.TOLVO_CHROMIUM)) throw new Error(`TOLVO_CHROMIUM names ${env.TOLVO_CHROMIUM}, which does not exist`);
    return env.TOLVO_CHROMIUM;
  }
  for (const name of ['chromium', 'chromium-browser', 'google-chrome', 'google-chrome-stable']) {
    for (const dir of (env.PATH || '').split(path.delimiter)) {
      if (!dir) continue;
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch { /* not here */ }
    }
  }
  throw new Error('no Chromium found: install it (Debian: apt-get install chromium) or name its executable in TOLVO_CHROMIUM');
}

// Files the page may load, by the path it asks for; nothing else is served.
function resolveRequest(pathname, model) {
  if (pathname === '/' || pathname === '/page.html') return path.join(here, 'page.html');
  if (pathname === '/scene.mjs') return path.join(here, 'scene.mjs');
  if (pathname === '/model.glb') return model;
  if (pathname.startsWith('/three/')) {
    const root = path.join(here, 'node_modules', 'three');
    const file = path.normalize(path.join(root, decodeURIComponent(pathname.slice('/three/'.length))));
    if (file.startsWith(root + path.sep)) return file;
  }
  return null;
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.glb': 'model/gltf-binary' };

// Renders each {input, output} pair; options: width, height, azimuth, elevation (degrees),
// ground (the ground's height in the file's units; the tree's lowest point when not given).
// Resolves to [{output, size: [x, y, z], min: [x, y, z]}], the box of each tree in the file's units.
export async function renderFiles(pairs, options = {}) {
  const { width = 800, height = 800, azimuth = 30, elevation = 8, ground } = options;
  for (const { input } of pairs) {
    if (!fs.existsSync(input)) throw new Error(`${input}: no such file`);
  }
  const root = process.getuid?.() === 0;
  const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // Chromium refuses to start as root with its sandbox; for everyone else it stays on.
    chromiumSandbox: !root,
    args: [
      '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-quic', '--no-first-run',
    ],
  });
  const results = [];
  try {
    for (const { input, output } of pairs) {
      const page = await browser.newPage({ viewport: { width, height } });
      const problems = [];
      page.on('pageerror', (error) => problems.push(String(error)));
      await page.route(`${origin}/**`, async (route) => {
        const file = resolveRequest(new URL(route.request().url()).pathname, path.resolve(input));
        if (!file || !fs.existsSync(file)) return route.fulfill({ status: 404, body: 'not found' });
        return route.fulfill({
          status: 200,
          contentType: types[path.extname(file)] || 'application/octet-stream',
          body: fs.readFileSync(file),
        });
      });
      const query = new URLSearchParams({ width, height, azimuth, elevation });
      if (ground !== undefined) query.set('ground', ground);
      await page.goto(`${origin}/page.html?${query}`);
      const handle = await page.waitForFunction(() => window.tolvoRender?.done && window.tolvoRender, null,
        { timeout: 120000 }).catch((error) => {
        throw new Error(`${input}: the page did not finish (${problems.join('; ') || error.message})`);
      });
      const result = await handle.jsonValue();
      await page.close();
      if (result.error) throw new Error(`${input}: ${result.error}`);
      const png = Buffer.from(result.png.slice(result.png.indexOf(',') + 1), 'base64');
      // Complete or absent: written beside the target, then renamed over it.
      const temporary = path.join(path.dirname(output), `.${path.basename(output)}.${process.pid}.tmp`);
      fs.writeFileSync(temporary, png);
      fs.renameSync(temporary, output);
      results.push({ output, size: result.size, min: result.min });
    }
  } finally {
    await browser.close();
  }
  return results;
}

function usage(message) {
  if (message) console.error(`render: ${message}`);
  console.error('usage: node tools/render/render.mjs IN.glb OUT.png [IN2.glb OUT2.png ...] [--size WxH] [--azimuth DEG] [--elevation DEG] [--ground HEIGHT]');
  process.exit(2);
}

async function main(argv) {
  const files = [];
  const options = {};
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const value = () => (i + 1 < argv.length ? argv[++i] : usage(`${arg} needs a value`));
    if (arg === '--help' || arg === '-h') usage();
    else if (arg === '--size') {
      const match = /^(\d+)x(\d+)$/.exec(value());
      if (!match) usage('--size takes WIDTHxHEIGHT in pixels, e.g. 800x600');
      [options.width, options.height] = [Number(match[1]), Number(match[2])];
      if (!(options.width >= 16 && options.width <= 8192 && options.height >= 16 && options.height <= 8192)) {
        usage('--size: each side from 16 to 8192 pixels');
      }
    } else if (arg === '--azimuth' || arg === '--elevation' || arg === '--ground') {
      const number = Number(value());
      if (!Number.isFinite(number)) usage(`${arg} takes a number${arg === '--ground' ? '' : ' of degrees'}`);
      options[arg.slice(2)] = number;
    } else if (arg.startsWith('-')) usage(`unknown option ${arg}`);
    else files.push(arg);
  }
  if (files.length === 0 || files.length % 2 !== 0) usage('give pairs of IN.glb OUT.png');
  const pairs = [];
  for (let i = 0; i < files.length; i += 2) {
    if (!files[i + 1].toLowerCase().endsWith('.png')) usage(`${files[i + 1]}: the picture must be a .png file`);
    pairs.push({ input: files[i], output: files[i + 1] });
  }
  try {
    for (const { output, size } of await renderFiles(pairs, options)) {
      console.log(`${output}: ${size.map((v) => v.toFixed(3)).join(' x ')} (file units)`);
    }
  } catch (error) {
    console.error(`render: ${error.message}`);
    process.exit(1);
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  await main(process.argv.slice(2));
}
