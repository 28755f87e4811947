// Compares the files that two builds of tolvo wrote for the same cases:
//
//   node compare.mjs [--tolerance T] REFERENCE_FOLDER OTHER_FOLDER FILE...
//
// Each FILE (a name in both folders) is compared by its kind:
//   .json  the scene dump: the same structure, keys, strings, flags and integers; the geometry's
//          numbers (points, uvw and the stored box) within the tolerance;
//   .obj   the same lines and words; the numbers of v, vt and vn lines within the tolerance;
//   .glb   the same JSON chunk (accessor bounds within the tolerance) and, accessor by accessor,
//          the same binary data: indices exactly, floats within the tolerance.
// A number may differ by T times its scale: for positions (points, the stored box, v lines,
// POSITION accessors) the largest coordinate of that object in the reference, so that the
// tolerance is relative to the tree's size; for texture coordinates and normals, 1.
//
// Prints one line per file: exact, or within the tolerance with the largest difference seen and
// where; and every difference beyond it (the first 20 per file), with the object, array and
// index. Exits 1 when any file differs beyond the tolerance or is missing, 2 on wrong use.
import fs from "node:fs";
import path from "node:path";

const MAX_REPORTED = 20;

function usage(message) {
  console.error(`compare.mjs: ${message}`);
  console.error("usage: node compare.mjs [--tolerance T] REFERENCE_FOLDER OTHER_FOLDER FILE...");
  process.exit(2);
}

const args = process.argv.slice(2);
let tolerance = 0;
if (args[0] === "--tolerance") {
  tolerance = Number(args[1]);
  if (!Number.isFinite(tolerance) || tolerance < 0) usage(`bad tolerance '${args[1]}'`);
  args.splice(0, 2);
}
if (args.length < 3) usage("too few arguments");
const [referenceFolder, otherFolder, ...files] = args;

// What one file's comparison found.
class Findings {
  constructor() {
    this.structural = []; // differences that no tolerance covers
    this.beyond = []; // numbers beyond the tolerance
    this.count = 0; // numbers that differ at all
    this.largest = 0; // the largest difference, relative to its scale
    this.largestWhere = "";
  }
  differ(where, message) {
    this.structural.push(`${where}: ${message}`);
  }
  number(where, a, b, scale) {
    if (Object.is(a, b) || a === b) return;
    this.count++;
    const relative = Math.abs(a - b) / scale;
    if (relative > this.largest) {
      this.largest = relative;
      this.largestWhere = where;
    }
    if (!(relative <= tolerance))
      this.beyond.push(`${where}: ${a} against ${b}: differs by ${Math.abs(a - b)}, ` +
                       `${relative.toExponential(2)} of its scale ${scale} (allowed ${tolerance})`);
  }
  get failed() {
    return this.structural.length > 0 || this.beyond.length > 0;
  }
}

const typeOf = (v) => (v === null ? "null" : Array.isArray(v) ? "array" : typeof v);

// The largest magnitude of the numbers in `value` (nested arrays), at least 1.
function scaleOf(value) {
  let s = 1;
  const visit = (v) => {
    if (Array.isArray(v)) v.forEach(visit);
    else if (typeof v === "number") s = Math.max(s, Math.abs(v));
  };
  visit(value);
  return s;
}

// --- the scene dump

// The container IDs of the stored box (TREE_BBOX_MIN and TREE_BBOX_MAX): geometry, not input.
const BOX_IDS = new Set(["3000", "3001"]);

// `scale`: null outside the geometry, where numbers must be equal; else the scale of the
// numbers below.
function compareJson(a, b, where, found, scale) {
  const ta = typeOf(a), tb = typeOf(b);
  if (ta !== tb) return found.differ(where, `a ${ta} against a ${tb}`);
  if (ta === "array") {
    if (a.length !== b.length) return found.differ(where, `${a.length} entries against ${b.length}`);
    a.forEach((v, i) => compareJson(v, b[i], `${where}[${i}]`, found, scale));
  } else if (ta === "object") {
    const ka = Object.keys(a), kb = Object.keys(b);
    const missing = ka.filter((k) => !(k in b)), extra = kb.filter((k) => !(k in a));
    if (missing.length || extra.length)
      return found.differ(where, `keys ${missing.join(", ") || "-"} only in the reference, ${extra.join(", ") || "-"} only in the other`);
    const named = typeof a.name === "string" ? `${where} "${a.name}"` : where;
    for (const k of ka) {
      let s = null;
      if (k === "points") s = scaleOf(a[k]);
      else if (k === "uvw") s = 1;
      else if (where === "container" && BOX_IDS.has(k)) s = Math.max(scaleOf(a["3000"]), scaleOf(a["3001"]));
      compareJson(a[k], b[k], `${named}.${k}`, found, scale ?? s);
    }
  } else if (ta === "number" && scale !== null) {
    found.number(where, a, b, scale);
  } else if (a !== b) {
    found.differ(where, `${JSON.stringify(a)} against ${JSON.stringify(b)}`);
  }
}

function compareDump(ra, rb, found) {
  let a, b;
  try {
    a = JSON.parse(ra.toString("utf8"));
    b = JSON.parse(rb.toString("utf8"));
  } catch (e) {
    return found.differ("file", `is no JSON: ${e.message}`);
  }
  for (const k of new Set([...Object.keys(a), ...Object.keys(b)])) compareJson(a[k], b[k], k, found, null);
}

// --- OBJ

function compareObj(ra, rb, found) {
  const la = ra.toString("utf8").split("\n"), lb = rb.toString("utf8").split("\n");
  if (la.length !== lb.length) return found.differ("file", `${la.length} lines against ${lb.length}`);
  // Positions are relative to the largest coordinate of their object ("o" line).
  const scales = [];
  let object = -1;
  for (const line of la) {
    if (line.startsWith("o ")) scales[++object] = 1;
    else if (line.startsWith("v ") && object >= 0)
      for (const w of line.split(" ").slice(1)) scales[object] = Math.max(scales[object], Math.abs(Number(w)));
  }
  object = -1;
  let name = "";
  for (let i = 0; i < la.length; i++) {
    const a = la[i], b = lb[i];
    if (a.startsWith("o ")) {
      object++;
      name = a.slice(2);
    }
    if (a === b) continue;
    const wa = a.split(" "), wb = b.split(" ");
    const where = `line ${i + 1} (object "${name}", ${wa[0]})`;
    const numeric = wa[0] === "v" || wa[0] === "vt" || wa[0] === "vn";
    if (!numeric || wa[0] !== wb[0] || wa.length !== wb.length) {
      found.differ(where, `'${a}' against '${b}'`);
      continue;
    }
    const scale = wa[0] === "v" ? scales[object] ?? 1 : 1;
    for (let k = 1; k < wa.length; k++) {
      const x = Number(wa[k]), y = Number(wb[k]);
      if (Number.isNaN(x) || Number.isNaN(y)) found.differ(`${where} word ${k}`, `'${wa[k]}' against '${wb[k]}'`);
      else found.number(`${where} word ${k}`, x, y, scale);
    }
  }
}

// --- GLB

function glbChunks(bytes) {
  if (bytes.length < 20 || bytes.readUInt32LE(0) !== 0x46546c67) throw new Error("is no GLB file");
  const jsonLength = bytes.readUInt32LE(12);
  const json = JSON.parse(bytes.subarray(20, 20 + jsonLength).toString("utf8"));
  const binStart = 20 + jsonLength;
  const bin = binStart + 8 <= bytes.length ? bytes.subarray(binStart + 8, binStart + 8 + bytes.readUInt32LE(binStart)) : Buffer.alloc(0);
  return { json, bin };
}

const COMPONENTS = { SCALAR: 1, VEC2: 2, VEC3: 3, VEC4: 4 };
const READERS = {
  5126: [4, (buf, o) => buf.readFloatLE(o)],
  5125: [4, (buf, o) => buf.readUInt32LE(o)],
  5123: [2, (buf, o) => buf.readUInt16LE(o)],
};

function compareGlb(ra, rb, found) {
  let a, b;
  try {
    a = glbChunks(ra);
    b = glbChunks(rb);
  } catch (e) {
    return found.differ("file", e.message);
  }
  // Which accessors hold positions: their bounds and data scale with the tree.
  const positions = new Set();
  for (const mesh of a.json.meshes ?? [])
    for (const p of mesh.primitives ?? []) if (p.attributes?.POSITION !== undefined) positions.add(p.attributes.POSITION);
  const accessorScale = (i) => {
    if (!positions.has(i)) return 1;
    const acc = a.json.accessors[i];
    return Math.max(scaleOf(acc.min ?? []), scaleOf(acc.max ?? []));
  };

  const { accessors: accA = [], ...restA } = a.json;
  const { accessors: accB = [], ...restB } = b.json;
  compareJson(restA, restB, "json", found, null);
  if (accA.length !== accB.length) return found.differ("json.accessors", `${accA.length} against ${accB.length}`);
  accA.forEach((acc, i) => {
    const { min, max, ...rest } = acc;
    const { min: otherMin, max: otherMax, ...otherRest } = accB[i];
    compareJson(rest, otherRest, `accessor ${i}`, found, null);
    const s = accessorScale(i);
    compareJson(min ?? null, otherMin ?? null, `accessor ${i}.min`, found, s);
    compareJson(max ?? null, otherMax ?? null, `accessor ${i}.max`, found, s);
  });
  if (found.structural.length) return;

  // The data, accessor by accessor, read as its type says.
  accA.forEach((acc, i) => {
    const view = a.json.bufferViews[acc.bufferView];
    const reader = READERS[acc.componentType];
    const n = COMPONENTS[acc.type];
    if (!reader || !n) return found.differ(`accessor ${i}`, `unknown component type ${acc.componentType} or type ${acc.type}`);
    const [size, read] = reader;
    const stride = view.byteStride ?? size * n;
    const start = (view.byteOffset ?? 0) + (acc.byteOffset ?? 0);
    const s = accessorScale(i);
    for (let e = 0; e < acc.count; e++)
      for (let c = 0; c < n; c++) {
        const o = start + e * stride + c * size;
        const x = read(a.bin, o), y = read(b.bin, o);
        const where = `accessor ${i} (${acc.type}) element ${e} component ${c}`;
        if (acc.componentType === 5126) found.number(where, x, y, s);
        else if (x !== y) found.differ(where, `${x} against ${y}`);
      }
  });
}

// --- all files

let failed = false;
let largest = 0;
for (const file of files) {
  const pa = path.join(referenceFolder, file), pb = path.join(otherFolder, file);
  if (!fs.existsSync(pa) || !fs.existsSync(pb)) {
    console.log(`${file}: MISSING in ${fs.existsSync(pa) ? otherFolder : referenceFolder}`);
    failed = true;
    continue;
  }
  const ra = fs.readFileSync(pa), rb = fs.readFileSync(pb);
  const found = new Findings();
  if (!ra.equals(rb)) {
    const kind = path.extname(file);
    if (kind === ".json") compareDump(ra, rb, found);
    else if (kind === ".obj") compareObj(ra, rb, found);
    else if (kind === ".glb") compareGlb(ra, rb, found);
    else found.differ("file", "the bytes differ");
    found.rewritten = !found.failed && found.count === 0;
  }
  largest = Math.max(largest, found.largest);
  if (found.failed) {
    failed = true;
    const all = [...found.structural, ...found.beyond];
    console.log(`${file}: DIFFERS (${found.structural.length} structural, ${found.beyond.length} numbers beyond the tolerance)`);
    for (const line of all.slice(0, MAX_REPORTED)) console.log(`  ${line}`);
    if (all.length > MAX_REPORTED) console.log(`  ... and ${all.length - MAX_REPORTED} more`);
  } else if (found.count === 0) {
    console.log(`${file}: exact${found.rewritten ? " (the same values, written differently)" : ""}`);
  } else {
    console.log(`${file}: within the tolerance: ${found.count} numbers differ, the most by ` +
                `${found.largest.toExponential(2)} of its scale (${found.largestWhere})`);
  }
}
console.log(`largest difference: ${largest === 0 ? "none (exact)" : largest.toExponential(2) + " of its scale"}`);
process.exit(failed ? 1 : 0);
