// Tolvo Studio's page in a real browser: Debian's chromium, headless, with WebGL through
// SwiftShader, driven by playwright-core. Each test opens the page afresh on one studio.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { fixtures, jsDir, launchChromium, runTolvo, startStudio, tempFolder } from './studio.mjs';

let studio;
let browser;
let temp;
let params;
before(async () => {
  studio = await startStudio();
  temp = tempFolder();
  browser = await launchChromium(chromium);
  params = await (await fetch(new URL('/api/params', studio.url))).json();
});
after(async () => { await browser?.close(); await studio?.stop(); temp?.remove(); });

async function openStudio(hash = '') {
  const page = await browser.newPage({ viewport: { width: 1400, height: 860 }, acceptDownloads: true });
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.goto(studio.url + hash);
  await page.waitForFunction(() => window.studio?.builds > 0, null, { timeout: 60000 }).catch((e) => {
    throw new Error(`the page drew no tree: ${problems.join('; ') || e.message}`);
  });
  return page;
}

const counts = (page) => page.evaluate(() => ({ builds: window.studio.builds, failures: window.studio.failures }));
const stats = (page) => page.evaluate(() => window.studio.last.stats);
async function nextBuild(page, before) {
  await page.waitForFunction((n) => window.studio.builds > n.builds || window.studio.failures > n.failures, before, { timeout: 60000 });
  await page.waitForFunction(() => !window.studio.state.building);
}
// What the viewport drew, without what stands over it (the error message, the busy sign).
const picture = (page) => page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
const field = (page, name) => page.locator(`[data-name=${name}] input[type=number]`);
async function type(page, name, value) {
  const before = await counts(page);
  await field(page, name).fill(String(value));
  await field(page, name).press('Enter');
  await nextBuild(page, before);
}

test('the panel shows every parameter of the description in its group, with its label', async () => {
  const page = await openStudio();
  const info = await (await fetch(new URL('/api/info', studio.url))).json();
  const shown = await page.evaluate(() => [...document.querySelectorAll('details')].map((d) => ({
    group: d.dataset.group,
    title: d.querySelector('summary').textContent,
    rows: [...d.querySelectorAll('.row')].map((r) => ({ name: r.dataset.name, label: r.querySelector('label').textContent, tip: r.title })),
  })));
  const expected = info.groups.map((g) => ({
    group: g.key,
    title: g.label,
    rows: params.filter((p) => p.group === g.key).map((p) => ({ name: p.name, label: p.label, tip: `${p.help}\n(${p.name})` })),
  })).filter((g) => g.rows.length > 0);
  assert.deepEqual(shown, expected);
  // Angles in degrees: the branch angle's default of 42°.
  assert.equal(Number(await field(page, 'TREE_BRANCH_ANGLE').inputValue()), 42);
  if (process.env.TOLVO_STUDIO_SCREENSHOT) await page.screenshot({ path: process.env.TOLVO_STUDIO_SCREENSHOT });
  await page.close();
});

test('moving the branches slider and typing a value both change the stats and the picture', async () => {
  const page = await openStudio();
  const first = { stats: await stats(page), picture: await picture(page) };
  let before = await counts(page);
  await page.locator('[data-name=TREE_BRANCHES] input[type=range]').press('ArrowRight');
  await nextBuild(page, before);
  const slid = { stats: await stats(page), picture: await picture(page) };
  assert.equal(Number(await field(page, 'TREE_BRANCHES').inputValue()), 4);
  assert.ok(slid.stats.polygons > first.stats.polygons);
  assert.notDeepEqual(slid.picture, first.picture);

  await type(page, 'TREE_BRANCHES', 2);
  const typed = { stats: await stats(page), picture: await picture(page) };
  assert.ok(typed.stats.polygons < first.stats.polygons);
  assert.notDeepEqual(typed.picture, first.picture);
  assert.equal(await page.locator('[data-stat=polygons]').textContent(), typed.stats.polygons.toLocaleString('en'));
  await page.close();
});

test('a value outside the range is refused at the field, and nothing is built', async () => {
  const page = await openStudio();
  const before = await counts(page);
  for (const [name, text, says] of [['TREE_BRANCHES', '101', /from 0 to 100/], ['TREE_LEVELS', '2.5', /whole number/],
    ['TREE_BRANCH_ANGLE', '200', /from -180 to 180°/]]) {
    await field(page, name).fill(text);
    await field(page, name).press('Enter');
    assert.match(await page.locator(`[data-name=${name}] .note`).textContent(), says);
    assert.ok(await field(page, name).evaluate((f) => f.classList.contains('invalid')));
  }
  await page.waitForTimeout(300);
  assert.deepEqual(await counts(page), before);
  await page.close();
});

test('an uploaded leaf changes the leaf count, and the quad comes back', async () => {
  const page = await openStudio();
  const quad = await stats(page);
  let before = await counts(page);
  await page.locator('#leaf-file').setInputFiles(path.join(fixtures, 'io', 'leaf.obj'));
  await nextBuild(page, before);
  assert.equal((await stats(page)).leaves.polygons, 2 * quad.leaves.polygons);
  assert.match(await page.locator('#leaf-name').textContent(), /leaf\.obj \(2 polygons\)/);
  before = await counts(page);
  await page.locator('#leaf-quad').click();
  await nextBuild(page, before);
  assert.equal((await stats(page)).leaves.polygons, quad.leaves.polygons);
  await page.close();
});

test('a greyed control follows the enabling rules', async () => {
  const page = await openStudio();
  const scale = page.locator('[data-name=LEAF_SCALE_BY_RADIUS] input');
  assert.equal(await scale.isDisabled(), true, 'without leafy segments the leaves are not scaled by radius');
  await type(page, 'LEAF_SEGMENTS', 2);
  assert.equal(await scale.isDisabled(), false);
  await type(page, 'LEAF_SEGMENTS', 0);
  assert.equal(await scale.isDisabled(), true);
  await page.close();
});

test('the exported .glb passes the Khronos validator', async () => {
  const page = await openStudio();
  await type(page, 'LEAF_COUNT', 3);
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('[data-export=glb]').click()]);
  const file = temp.file('export.glb');
  await download.saveAs(file);
  const r = spawnSync(process.execPath, [path.join(jsDir, 'validate.mjs'), file], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  const [report] = JSON.parse(r.stdout);
  assert.equal(report.errors, 0, JSON.stringify(report.messages));
  assert.equal(report.warnings, 0, JSON.stringify(report.messages));
  await page.close();
});

test('a failing build shows the message of the command line and keeps the tree', async () => {
  const page = await openStudio();
  const kept = { stats: await stats(page), picture: await picture(page) };
  await type(page, 'LEAF_COUNT', 0);
  const cli = runTolvo(['grow', '--set', 'LEAF_COUNT=0', '-o', temp.file('none.glb')]);
  assert.equal(`tolvo: ${await page.locator('#error').textContent()}\n`, cli.stderr);
  assert.ok(await page.locator('#error').isVisible());
  assert.deepEqual(await stats(page), kept.stats);
  assert.deepEqual(await picture(page), kept.picture);
  await type(page, 'LEAF_COUNT', 1);
  assert.equal(await page.locator('#error').isVisible(), false);
  await page.close();
});

async function save(page) {
  const [saved] = await Promise.all([page.waitForEvent('download'), page.locator('#save-params').click()]);
  const file = temp.file('saved.json');
  await saved.saveAs(file);
  return file;
}

test('the saved parameters file grows the same tree with tolvo grow --params', async () => {
  const page = await openStudio();
  await type(page, 'TREE_BRANCH_ANGLE', 30.5);
  await type(page, 'TREE_LEVELS', 3);
  const before = await counts(page);
  await page.locator('[data-name=TREE_CONTINUOUS] input').click();
  await nextBuild(page, before);
  assert.equal(JSON.parse(readFileSync(await save(page), 'utf8')).TREE_CONTINUOUS, false);
  const paramsFile = await save(page);
  assert.equal(JSON.parse(readFileSync(paramsFile, 'utf8')).TREE_BRANCH_ANGLE, '30.5deg');
  const [exported] = await Promise.all([page.waitForEvent('download'), page.locator('[data-export=glb]').click()]);
  await exported.saveAs(temp.file('page.glb'));
  const r = runTolvo(['grow', '--params', paramsFile, '-o', temp.file('grown.glb')]);
  assert.equal(r.status, 0, r.stderr);
  assert.ok(readFileSync(temp.file('grown.glb')).equals(readFileSync(temp.file('page.glb'))));
  await page.close();
});

test('undo, redo and reset; the address holds the changes, and a link grows the same tree', async () => {
  const page = await openStudio();
  const start = await stats(page);
  await type(page, 'TREE_LEVELS', 3);
  await type(page, 'TREE_BRANCH_ANGLE', 20);
  const changed = await stats(page);
  const address = new URL(page.url());
  assert.equal(address.hash, '#TREE_LEVELS=3&TREE_BRANCH_ANGLE=20');

  const linked = await openStudio(address.hash);
  assert.deepEqual({ ...(await stats(linked)), build_ms: 0 }, { ...changed, build_ms: 0 });
  assert.equal(Number(await field(linked, 'TREE_BRANCH_ANGLE').inputValue()), 20);
  await linked.close();

  let before = await counts(page);
  await page.locator('#undo').click();
  await nextBuild(page, before);
  assert.equal(Number(await field(page, 'TREE_BRANCH_ANGLE').inputValue()), 42);
  before = await counts(page);
  await page.locator('#redo').click();
  await nextBuild(page, before);
  assert.equal(Number(await field(page, 'TREE_BRANCH_ANGLE').inputValue()), 20);
  before = await counts(page);
  await page.locator('#reset').click();
  await nextBuild(page, before);
  assert.equal((await stats(page)).polygons, start.polygons);
  assert.equal(new URL(page.url()).hash, '');
  await page.close();
});

test('the dice beside the seed grows another variation', async (t) => {
  if (!params.some((p) => p.name === 'TREE_SEED')) { t.skip('this build has no seed'); return; }
  const page = await openStudio();
  const first = await picture(page);
  const before = await counts(page);
  await page.locator('[data-name=TREE_SEED] .dice').click();
  await nextBuild(page, before);
  assert.notEqual(Number(await field(page, 'TREE_SEED').inputValue()), 0);
  assert.notDeepEqual(await picture(page), first);
  await page.close();
});

test('a preset from the gallery grows as tolvo grow --preset, in one undoable change held by the address', async (t) => {
  const gallery = await (await fetch(new URL('/api/presets', studio.url))).json();
  const leafy = gallery.find((p) => p.error === null && p.leaf !== null);
  const bare = gallery.find((p) => p.error === null && p.leaf === null);
  if (!leafy || !bare) { t.skip('this edition grows no preset'); return; }
  const page = await openStudio();
  // A card for every preset, with its thumbnail drawn.
  assert.deepEqual(await page.locator('.preset').evaluateAll((cards) => cards.map((c) => c.dataset.preset)), gallery.map((p) => p.name));
  assert.ok(await page.locator(`[data-preset=${leafy.name}] img`).evaluate((img) => img.complete && img.naturalWidth > 0));
  const start = { stats: await stats(page), picture: await picture(page) };

  let before = await counts(page);
  await page.locator(`[data-preset=${leafy.name}]`).click();
  await nextBuild(page, before);
  const applied = { stats: await stats(page), picture: await picture(page) };
  assert.notEqual(applied.stats.polygons, start.stats.polygons);
  assert.notDeepEqual(applied.picture, start.picture);
  assert.match(await page.locator('#leaf-name').textContent(), new RegExp(`^${leafy.leaf.replace('.', '\\.')} \\(\\d+ polygons?\\)`));
  const file = JSON.parse(readFileSync(JSON.parse(runTolvo(['presets', '--json']).stdout).find((p) => p.name === leafy.name).params, 'utf8'));
  assert.equal(Number(await field(page, 'TREE_LEVELS').inputValue()), file.TREE_LEVELS);
  const address = new URL(page.url()).hash;
  assert.match(address, new RegExp(`TREE_LEVELS=${file.TREE_LEVELS}`));
  assert.match(address, new RegExp(`leaf=preset%3A${leafy.name}`));
  const [exported] = await Promise.all([page.waitForEvent('download'), page.locator('[data-export=glb]').click()]);
  await exported.saveAs(temp.file('preset-page.glb'));
  const r = runTolvo(['grow', '--preset', leafy.name, '-o', temp.file('preset-grown.glb')]);
  assert.equal(r.status, 0, r.stderr);
  assert.ok(readFileSync(temp.file('preset-grown.glb')).equals(readFileSync(temp.file('preset-page.glb'))), 'the same tree as tolvo grow --preset');

  // A link holds the preset's leaf too.
  const linked = await openStudio(address);
  assert.deepEqual({ ...(await stats(linked)), build_ms: 0 }, { ...applied.stats, build_ms: 0 });
  await linked.close();

  // A preset without a leaf shape grows the built-in quad.
  before = await counts(page);
  await page.locator(`[data-preset=${bare.name}]`).click();
  await nextBuild(page, before);
  assert.equal(await page.locator('#leaf-name').textContent(), 'built-in quad');
  assert.doesNotMatch(new URL(page.url()).hash, /leaf=/);

  // Each preset was one step of the history, its leaf with it.
  before = await counts(page);
  await page.locator('#undo').click();
  await nextBuild(page, before);
  assert.deepEqual({ ...(await stats(page)), build_ms: 0 }, { ...applied.stats, build_ms: 0 });
  assert.match(await page.locator('#leaf-name').textContent(), new RegExp(`^${leafy.leaf.replace('.', '\\.')}`));
  before = await counts(page);
  await page.locator('#undo').click();
  await nextBuild(page, before);
  assert.deepEqual({ ...(await stats(page)), build_ms: 0 }, { ...start.stats, build_ms: 0 });
  assert.equal(await page.locator('#leaf-name').textContent(), 'built-in quad');
  assert.equal(await page.locator('#undo').isDisabled(), true);
  await page.close();
});
