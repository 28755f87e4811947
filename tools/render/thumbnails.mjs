#!/usr/bin/env node
// Makes the presets' thumbnails: grows each preset of presets/presets.json with tolvo into a
// temporary .glb file and renders it to the thumbnail the index names, in the presets folder.
// A tree with roots stands on its lowest point, so that the roots show; every other tree on
// the ground at its base.
//
//   node tools/render/thumbnails.mjs TOLVO PRESETS_DIR [--size WxH] [NAME ...]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { renderFiles } from './render.mjs';

const argv = process.argv.slice(2);
let size = [240, 240];
const names = [];
for (let i = 0; i < argv.length; i++) {
  if (argv[i] === '--size') {
    const match = /^(\d+)x(\d+)$/.exec(argv[++i] ?? '');
    if (!match) throw new Error('--size takes WIDTHxHEIGHT');
    size = [Number(match[1]), Number(match[2])];
  } else names.push(argv[i]);
}
const [tolvo, folder, ...only] = names;
if (!tolvo || !folder) {
  console.error('usage: node tools/render/thumbnails.mjs TOLVO PRESETS_DIR [--size WxH] [NAME ...]');
  process.exit(2);
}
const index = JSON.parse(fs.readFileSync(path.join(folder, 'presets.json'), 'utf8'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvo-thumbnails-'));
try {
  for (const [name, entry] of Object.entries(index)) {
    if (only.length > 0 && !only.includes(name)) continue;
    if (!entry.thumbnail) continue;
    const glb = path.join(work, `${name}.glb`);
    execFileSync(tolvo, ['grow', '--params', path.join(folder, `${name}.json`),
      ...(entry.leaf ? ['--leaf', path.join(folder, entry.leaf)] : []), '-o', glb], { stdio: ['ignore', 'ignore', 'inherit'] });
    const params = JSON.parse(fs.readFileSync(path.join(folder, `${name}.json`), 'utf8'));
    const [result] = await renderFiles([{ input: glb, output: path.join(folder, entry.thumbnail) }],
      { width: size[0], height: size[1], ...(params.ROOT_ENABLE ? {} : { ground: 0 }) });
    console.log(`${result.output}: ${result.size.map((v) => v.toFixed(2)).join(' x ')}`);
  }
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
