// Renders a tree that tolvo wrote and reads the picture back: a PNG of the asked size that
// shows leaves (green) in its upper part and the trunk (brown) near the middle of its lower
// part, on the background and ground. TOLVO names the tolvo executable.
//
//   TOLVO=build/default/app/tolvo node --test tools/render/render.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvo-render-'));

// RGBA rows of an 8-bit RGBA PNG, as the browser's canvas writes them.
function readPng(file) {
  const data = fs.readFileSync(file);
  assert.deepEqual([...data.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], 'PNG signature');
  let offset = 8, width = 0, height = 0;
  const idat = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString('latin1', offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'bit depth');
      assert.equal(body[9], 6, 'colour type RGBA');
    } else if (type === 'IDAT') idat.push(body);
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 4;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const value = raw[y * (stride + 1) + 1 + x];
      const a = x >= 4 ? pixels[y * stride + x - 4] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= 4 && y > 0 ? pixels[(y - 1) * stride + x - 4] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predictor = [0, a, b, (a + b) >> 1, paeth][filter];
      pixels[y * stride + x] = (value + predictor) & 255;
    }
  }
  return { width, height, at: (x, y) => [...pixels.subarray((y * width + x) * 4, (y * width + x) * 4 + 3)] };
}

function count(image, [x0, x1], [y0, y1], predicate) {
  let n = 0;
  for (let y = Math.floor(y0 * image.height); y < y1 * image.height; y++) {
    for (let x = Math.floor(x0 * image.width); x < x1 * image.width; x++) if (predicate(image.at(x, y))) n++;
  }
  return n;
}

test('renders the default tree: leaves above, the trunk below, at the asked size', () => {
  const tolvo = process.env.TOLVO;
  assert.ok(tolvo, 'TOLVO names the tolvo executable');
  const glb = path.join(work, 'tree.glb');
  const png = path.join(work, 'tree.png');
  execFileSync(tolvo, ['grow', '-o', glb]);
  execFileSync(process.execPath, [path.join(here, 'render.mjs'), glb, png, '--size', '320x240']);
  const image = readPng(png);
  assert.equal(image.width, 320);
  assert.equal(image.height, 240);
  const green = ([r, g, b]) => g > r + 25 && g > b + 25;
  const brown = ([r, g, b]) => r > b + 15 && r < 140 && g < 110;
  assert.ok(count(image, [0, 1], [0, 0.6], green) > 300, 'leaves in the upper part');
  assert.ok(count(image, [0.35, 0.65], [0.6, 1], brown) > 40, 'a trunk near the middle of the lower part');
  // The corners show the background and the ground, not the tree.
  assert.equal(count(image, [0, 0.05], [0, 0.05], green) + count(image, [0, 0.05], [0.95, 1], brown), 0);
});

test('refuses what it cannot render, leaving no picture behind', () => {
  const png = path.join(work, 'none.png');
  const cases = [
    [[path.join(work, 'absent.glb'), png], 1, /no such file/],
    [[path.join(work, 'broken.glb'), png], 1, /broken\.glb/],
    [[path.join(work, 'tree.glb'), png, '--size', '20'], 2, /WIDTHxHEIGHT/],
    [[path.join(work, 'tree.glb'), path.join(work, 'none.jpg')], 2, /must be a \.png/],
    [[path.join(work, 'tree.glb')], 2, /pairs/],
  ];
  fs.writeFileSync(path.join(work, 'broken.glb'), 'not a glTF file');
  for (const [args, status, message] of cases) {
    const run = spawnSync(process.execPath, [path.join(here, 'render.mjs'), ...args], { encoding: 'utf8' });
    assert.equal(run.status, status, `${args.join(' ')}: ${run.stderr}`);
    assert.match(run.stderr, message);
    assert.ok(!fs.existsSync(png), `${args.join(' ')} left a picture`);
  }
});
