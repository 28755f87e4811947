// Tolvo Studio's page: the panel, the viewport and the builds between them. Every change
// rebuilds the tree; while a build runs, further changes wait and only the latest of them is
// built next. A failed build shows the server's message and keeps the last good tree.
// The presets' gallery applies a preset as one change of every parameter and of the leaf.
import { Panel, isAngle, shown, tidy } from './panel.js';
import { Viewport } from './viewport.js';

const $ = (id) => document.getElementById(id);
const client = Math.random().toString(36).slice(2);

async function answer(response) {
  if (response.ok) return response;
  let message = `HTTP ${response.status}`;
  try { message = (await response.json()).error ?? message; } catch { /* not JSON */ }
  throw new Error(message);
}
const getJson = async (url) => (await answer(await fetch(url))).json();
const post = async (url, body, type = 'application/json') =>
  answer(await fetch(url, { method: 'POST', headers: { 'Content-Type': type }, body }));

const [info, params, presets] = await Promise.all([getJson('/api/info'), getJson('/api/params'),
  getJson('/api/presets').catch(() => [])]);
const byName = new Map(params.map((p) => [p.name, p]));
const editable = params.filter((p) => !p.read_only);
const defaults = Object.fromEntries(editable.map((p) => [p.name, shown(p, p.default ?? p.fallback)]));
$('edition').textContent = `${info.version} · edition ${info.edition}`;

const state = {
  values: { ...defaults },
  history: [],
  at: -1,
  leaf: null,
  building: false,
  again: false,
  frame: false, // frame the next tree drawn: a preset may be of quite another size
};
const viewport = new Viewport($('canvas'));
const panel = new Panel($('panel'), info.groups, params, (name, value, final) => change({ [name]: value }, final));

// What the page shows, for tests and the benchmark: the last build's answer and when it was drawn.
window.studio = { builds: 0, failures: 0, last: null, drawn: 0, error: null, state };

// The leaf shape: null for the built-in quad, else {id, name, polygons}; a preset's leaf has
// the ID "preset:NAME", which the server knows for as long as it has the preset.
const PRESET_LEAF = 'preset:';
function showLeaf() {
  const leaf = state.leaf;
  $('leaf-name').textContent = leaf === null ? 'built-in quad'
    : leaf.polygons === undefined ? leaf.name : `${leaf.name} (${leaf.polygons} polygon${leaf.polygons === 1 ? '' : 's'})`;
  $('leaf-name').title = leaf?.id.startsWith(PRESET_LEAF) ? `the leaf of the preset ${leaf.id.slice(PRESET_LEAF.length)}` : '';
  $('leaf-quad').disabled = leaf === null;
}
function presetLeaf(id) {
  const preset = presets.find((p) => PRESET_LEAF + p.name === id && p.leaf !== null);
  return preset ? { id, name: preset.leaf } : null;
}

// The parameters that differ from the defaults, as a parameters file has them: angles as
// text with their unit, which every reader of such files takes.
function changed() {
  const out = {};
  for (const p of editable) {
    const v = state.values[p.name];
    if (v === defaults[p.name] || v === undefined) continue;
    out[p.name] = isAngle(p) && typeof v === 'number' ? `${v}deg` : v;
  }
  return out;
}

// The history holds the parameters and the leaf shape of each step.
function record() {
  const snapshot = JSON.stringify({ values: state.values, leaf: state.leaf });
  if (state.at >= 0 && state.history[state.at] === snapshot) return;
  state.history.splice(state.at + 1);
  state.history.push(snapshot);
  state.at = state.history.length - 1;
  updateHistoryButtons();
}
function updateHistoryButtons() {
  $('undo').disabled = state.at <= 0;
  $('redo').disabled = state.at >= state.history.length - 1;
}
function goTo(at) {
  if (at < 0 || at >= state.history.length) return;
  state.at = at;
  ({ values: state.values, leaf: state.leaf } = JSON.parse(state.history[at]));
  updateHistoryButtons();
  showLeaf();
  refresh();
}

// The page's address holds the changed parameters, so that a link grows the same tree, and a
// preset's leaf (an uploaded one is the server's for a while only).
function writeAddress() {
  const query = new URLSearchParams();
  for (const [name, v] of Object.entries(changed())) query.set(name, typeof v === 'string' ? v.replace(/deg$/, '') : String(v));
  if (state.leaf?.id.startsWith(PRESET_LEAF)) query.set('leaf', state.leaf.id);
  const hash = query.toString();
  history.replaceState(null, '', hash ? `#${hash}` : location.pathname);
}
function readAddress() {
  const values = { ...defaults };
  let leaf;
  for (const [name, text] of new URLSearchParams(location.hash.slice(1))) {
    if (name === 'leaf') { leaf = presetLeaf(text); continue; }
    const p = byName.get(name.toUpperCase());
    if (!p || p.read_only) continue;
    if (text === 'null') values[p.name] = null;
    else if (p.type === 'bool') values[p.name] = text === 'true';
    else if (Number.isFinite(Number(text)) && text !== '') values[p.name] = Number(text);
  }
  return { values, leaf };
}

function change(values, final) {
  Object.assign(state.values, values);
  if (final) record();
  refresh(false);
}

function refresh(showPanel = true) {
  if (showPanel) panel.show(state.values, defaults);
  else for (const p of editable) panel.rows.get(p.name).row.classList.toggle('changed', state.values[p.name] !== defaults[p.name]);
  writeAddress();
  build();
}

function showError(message) {
  $('error').hidden = message === null;
  $('error').textContent = message ?? '';
  window.studio.error = message;
}

let busyTimer = 0;
async function build() {
  if (state.building) { state.again = true; return; }
  state.building = true;
  state.again = false;
  const started = performance.now();
  busyTimer = setTimeout(() => { $('busy').hidden = false; }, 120);
  try {
    const response = await post('/api/build', JSON.stringify({ params: changed(), leaf: state.leaf?.id ?? null, client }));
    const answered = performance.now();
    const built = JSON.parse(response.headers.get('Tolvo-Build'));
    const glb = await response.arrayBuffer();
    const received = performance.now();
    if (!state.again) {
      const drawing = await viewport.show(glb, state.frame);
      state.frame = false;
      // Where the time went, for the benchmark: to the answer's headers, its body, the .glb
      // read into the scene, and the drawing of the frame.
      window.studio.phases = { answer: answered - started, body: received - answered, ...drawing };
      showStats(built.stats, performance.now() - started);
      panel.enable(built.enabling);
      panel.showBuilt(built);
      showError(null);
      window.studio.builds += 1;
      window.studio.last = built;
      window.studio.drawn = performance.now();
    }
  } catch (e) {
    if (!state.again && e.message !== 'superseded by a newer build of the same client') {
      showError(e.message);
      window.studio.failures += 1;
    }
  } finally {
    clearTimeout(busyTimer);
    $('busy').hidden = true;
    state.building = false;
    if (state.again) build();
  }
}

const number = (n) => n.toLocaleString('en');
function showStats(stats, ms) {
  const put = (k, text) => { document.querySelector(`[data-stat=${k}]`).textContent = text; };
  put('points', number(stats.points));
  put('polygons', number(stats.polygons));
  put('triangles', number(stats.triangles));
  put('leaves', stats.leaves ? number(stats.leaves.polygons) : '–');
  // The box is in the host's centimetres; people read a tree's height in metres.
  put('height', `${(tidy(stats.height) / 100).toFixed(2)} m`);
  put('build', `${stats.build_ms.toFixed(1)} ms (${ms.toFixed(0)} ms shown)`);
  put('bytes', stats.bytes > 1e6 ? `${(stats.bytes / 1e6).toFixed(2)} MB` : `${(stats.bytes / 1e3).toFixed(1)} kB`);
}

function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// Files.
$('save-params').addEventListener('click', () =>
  download(new Blob([JSON.stringify(changed(), null, 2) + '\n'], { type: 'application/json' }), 'tree-params.json'));
$('open-params').addEventListener('change', async (e) => {
  const file = e.target.files[0];
  e.target.value = '';
  if (!file) return;
  try {
    const text = await file.text();
    let json;
    try { json = JSON.parse(text); } catch (error) { throw new Error(`${file.name}: not JSON: ${error.message}`); }
    // The server reads the file as tolvo grow --params does; its answer is in stored units.
    const { values } = await (await post('/api/values', JSON.stringify({ params: json }))).json();
    const next = { ...defaults };
    // null, as in the file, removes the value and the build takes the parameter's fallback.
    for (const [name, v] of Object.entries(values)) next[name] = v === null ? null : shown(byName.get(name), v);
    state.values = next;
    record();
    refresh();
  } catch (error) {
    showError(`${file.name}: ${error.message.replace(/^params: /, '')}`);
  }
});
for (const button of document.querySelectorAll('[data-export]')) {
  button.addEventListener('click', async () => {
    try {
      const format = button.dataset.export;
      const response = await post(`/api/export?format=${format}`, JSON.stringify({ params: changed(), leaf: state.leaf?.id ?? null }));
      const name = /filename="([^"]+)"/.exec(response.headers.get('Content-Disposition') ?? '')?.[1] ?? `tree.${format}`;
      download(await response.blob(), name);
    } catch (error) { showError(error.message); }
  });
}
$('png').addEventListener('click', async () => download(await viewport.png(), 'tree.png'));

// The leaf shape.
$('leaf-file').addEventListener('change', async (e) => {
  const file = e.target.files[0];
  e.target.value = '';
  if (!file) return;
  try {
    if (file.size > info.limits.leaf) throw new Error(`${file.name}: a leaf file may have at most ${info.limits.leaf} bytes`);
    const leaf = await (await post(`/api/leaf?name=${encodeURIComponent(file.name)}`, file, 'application/octet-stream')).json();
    state.leaf = { id: leaf.leaf, name: leaf.name, polygons: leaf.polygons };
    showLeaf();
    record();
    refresh(false);
  } catch (error) { showError(error.message); }
});
$('leaf-quad').addEventListener('click', () => {
  state.leaf = null;
  showLeaf();
  record();
  refresh(false);
});

// The presets: a thumbnail for each; a click applies the preset as tolvo grow --preset does,
// to a new object (every other parameter at its default), with its leaf shape or the quad.
async function applyPreset(name) {
  try {
    const preset = await getJson(`/api/presets/${encodeURIComponent(name)}`);
    const next = { ...defaults };
    for (const [n, v] of Object.entries(preset.values)) next[n] = v === null ? null : shown(byName.get(n), v);
    state.values = next;
    state.leaf = preset.leaf === null ? null : { id: preset.leaf.leaf, name: preset.leaf.name, polygons: preset.leaf.polygons };
    state.frame = true;
    showLeaf();
    record();
    refresh();
  } catch (error) { showError(`preset ${name}: ${error.message}`); }
}
function showGallery() {
  const holder = $('presets');
  for (const p of presets) {
    const card = document.createElement('button');
    card.type = 'button';
    card.className = 'preset';
    card.dataset.preset = p.name;
    card.title = p.error ?? p.description;
    card.disabled = p.error !== null;
    if (p.thumbnail) {
      const img = document.createElement('img');
      img.src = p.thumbnail;
      img.alt = '';
      card.append(img);
    }
    const label = document.createElement('span');
    label.textContent = p.name;
    card.append(label);
    card.addEventListener('click', () => applyPreset(p.name));
    holder.append(card);
  }
  $('gallery').hidden = presets.length === 0;
  $('gallery-fold').addEventListener('click', () => {
    const open = holder.hidden;
    holder.hidden = !open;
    $('gallery-fold').setAttribute('aria-expanded', String(open));
  });
}
showGallery();

// History and the view.
$('undo').addEventListener('click', () => goTo(state.at - 1));
$('redo').addEventListener('click', () => goTo(state.at + 1));
$('reset').addEventListener('click', () => { state.values = { ...defaults }; record(); refresh(); });
$('wireframe').addEventListener('change', (e) => viewport.setWireframe(e.target.checked));
$('frame').addEventListener('click', () => viewport.frame());
window.addEventListener('keydown', (e) => {
  if (e.target instanceof HTMLInputElement && e.target.type !== 'checkbox' && e.target.type !== 'range') return;
  if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'z') { e.preventDefault(); goTo(state.at + (e.shiftKey ? 1 : -1)); }
  else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'y') { e.preventDefault(); goTo(state.at + 1); }
  else if (e.key === 'f' && !e.ctrlKey && !e.metaKey) viewport.frame();
});
// An address without a leaf keeps an uploaded one, which it cannot hold, and drops a preset's.
function followAddress() {
  const { values, leaf } = readAddress();
  state.values = values;
  if (leaf !== undefined) state.leaf = leaf;
  else if (state.leaf?.id.startsWith(PRESET_LEAF)) state.leaf = null;
  showLeaf();
  record();
  refresh();
}
window.addEventListener('hashchange', followAddress);
followAddress();
