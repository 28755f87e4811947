// What compare.mjs finds in pairs of small files: run with `node --test tests/windows`.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const compare = path.join(path.dirname(fileURLToPath(import.meta.url)), "compare.mjs");

const dump = (points, extra = {}) =>
  JSON.stringify({
    container: { "1000": 4, "1003": 0.7330382858376184, "3000": [-100, 0, -50], "3001": [100, 300, 50], ...extra.container },
    result: {
      type: 5140,
      name: "",
      tags: [],
      children: [
        {
          type: 5100,
          name: "Tolvo",
          points,
          polygons: extra.polygons ?? [[0, 1, 2, 3]],
          tags: [{ type: 5671, name: "", uvw: extra.uvw ?? [[[1, 1, 0], [1, 0.75, 0], [0.875, 0.75, 0], [0.875, 1, 0]]] }],
          children: [],
        },
      ],
    },
  });
const points = [[10, 0, 0], [0, 300, 3.8268346786499023], [-100, 7.071067810058594, 0], [5, 5, 5]];
const moved = (i, k, by) => points.map((p, j) => p.map((v, c) => (j === i && c === k ? v + by : v)));

const obj = (y) => `# Tolvo\no Tolvo\nv 10 ${y} 0\nv 200 0 0\nvt 0.5 0.25\nvn 0 1 0\nf 1/1/1 2/1/1 1/1/1\n`;

// A GLB file with one mesh: four positions (floats) and six indices (uint16).
function glb(positions, indices) {
  const pos = Buffer.alloc(positions.length * 4);
  positions.forEach((v, i) => pos.writeFloatLE(v, i * 4));
  const idx = Buffer.alloc(indices.length * 2 + ((indices.length * 2) % 4));
  indices.forEach((v, i) => idx.writeUInt16LE(v, i * 2));
  const bin = Buffer.concat([pos, idx]);
  const xs = positions.filter((_, i) => i % 3 === 0), ys = positions.filter((_, i) => i % 3 === 1), zs = positions.filter((_, i) => i % 3 === 2);
  const json = {
    asset: { version: "2.0" },
    meshes: [{ primitives: [{ attributes: { POSITION: 0 }, indices: 1 }] }],
    accessors: [
      { bufferView: 0, componentType: 5126, count: positions.length / 3, type: "VEC3",
        min: [Math.min(...xs), Math.min(...ys), Math.min(...zs)], max: [Math.max(...xs), Math.max(...ys), Math.max(...zs)] },
      { bufferView: 1, componentType: 5123, count: indices.length, type: "SCALAR" },
    ],
    bufferViews: [{ buffer: 0, byteLength: pos.length }, { buffer: 0, byteLength: indices.length * 2, byteOffset: pos.length }],
    buffers: [{ byteLength: bin.length }],
  };
  let text = Buffer.from(JSON.stringify(json));
  text = Buffer.concat([text, Buffer.alloc((4 - (text.length % 4)) % 4, 0x20)]);
  const header = Buffer.alloc(12);
  header.writeUInt32LE(0x46546c67, 0);
  header.writeUInt32LE(2, 4);
  header.writeUInt32LE(12 + 8 + text.length + 8 + bin.length, 8);
  const chunk = (type, data) => {
    const h = Buffer.alloc(8);
    h.writeUInt32LE(data.length, 0);
    h.writeUInt32LE(type, 4);
    return Buffer.concat([h, data]);
  };
  return Buffer.concat([header, chunk(0x4e4f534a, text), chunk(0x004e4942, bin)]);
}
const quad = [0, 0, 0, 100, 0, 0, 100, 200, 0, 0, 200, 0];

// name, file, reference content, other content, expected exit code, words the output must hold
const cases = [
  ["identical dumps", "a.json", dump(points), dump(points), 0, ["a.json: exact"]],
  ["the same numbers written differently", "a.json", dump(points), dump(points).replace('"1000":4', '"1000":4.0'), 0, ["a.json: exact"]],
  ["a point within the tolerance of the extent", "a.json", dump(points), dump(moved(1, 2, 1e-5)), 0, ["within the tolerance", "points[1][2]"]],
  ["a point beyond it", "a.json", dump(points), dump(moved(2, 0, 1e-3)), 1, ["DIFFERS", '"Tolvo".points[2][0]: -100 against']],
  ["a texture coordinate beyond it", "a.json", dump(points),
    dump(points, { uvw: [[[1, 1, 0], [1, 0.75, 0], [0.875, 0.75001, 0], [0.875, 1, 0]]] }), 1, ["uvw[0][2][1]"]],
  ["a polygon index", "a.json", dump(points), dump(points, { polygons: [[0, 1, 2, 0]] }), 1, ["polygons[0][3]: 3 against 0"]],
  ["a parameter, however little", "a.json", dump(points), dump(points, { container: { "1003": 0.7330382858376185 } }), 1, ["container.1003"]],
  ["the stored box within the tolerance", "a.json", dump(points), dump(points, { container: { "3001": [100, 300.0001, 50] } }), 0, ["within the tolerance", "container.3001[1]"]],
  ["a missing point", "a.json", dump(points), dump(points.slice(1)), 1, ["points: 4 entries against 3"]],
  ["a renamed object", "a.json", dump(points), dump(points).replace('"Tolvo"', '"Baum"'), 1, ['"Tolvo" against "Baum"']],
  ["no JSON", "a.json", dump(points), "{", 1, ["is no JSON"]],
  ["identical OBJ", "a.obj", obj("0"), obj("0"), 0, ["a.obj: exact"]],
  ["an OBJ position within the tolerance", "a.obj", obj("0"), obj("0.0001"), 0, ["within the tolerance"]],
  ["an OBJ position beyond it", "a.obj", obj("0"), obj("0.01"), 1, ["line 3 (object \"Tolvo\", v) word 2"]],
  ["an OBJ face", "a.obj", obj("0"), obj("0").replace("f 1/1/1 2/1/1 1/1/1", "f 1/1/1 2/1/1 2/1/1"), 1, ["line 7"]],
  ["identical GLB", "a.glb", glb(quad, [0, 1, 2, 0, 2, 3]), glb(quad, [0, 1, 2, 0, 2, 3]), 0, ["a.glb: exact"]],
  ["a GLB position within the tolerance", "a.glb", glb(quad, [0, 1, 2, 0, 2, 3]),
    glb(quad.map((v, i) => (i === 4 ? v + 1e-4 : v)), [0, 1, 2, 0, 2, 3]), 0, ["within the tolerance", "accessor 0 (VEC3) element 1 component 1"]],
  ["a GLB position beyond it", "a.glb", glb(quad, [0, 1, 2, 0, 2, 3]),
    glb(quad.map((v, i) => (i === 4 ? v + 0.01 : v)), [0, 1, 2, 0, 2, 3]), 1, ["accessor 0 (VEC3) element 1 component 1"]],
  ["a GLB index", "a.glb", glb(quad, [0, 1, 2, 0, 2, 3]), glb(quad, [0, 1, 2, 0, 3, 2]), 1, ["accessor 1 (SCALAR) element 4 component 0: 2 against 3"]],
  ["other bytes of another kind", "a.bin", "abc", "abd", 1, ["the bytes differ"]],
];

for (const [name, file, reference, other, exit, words] of cases) {
  test(name, () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tolvo-compare-"));
    try {
      for (const side of ["a", "b"]) fs.mkdirSync(path.join(folder, side));
      fs.writeFileSync(path.join(folder, "a", file), reference);
      fs.writeFileSync(path.join(folder, "b", file), other);
      const run = spawnSync(process.execPath, [compare, "--tolerance", "1e-6", path.join(folder, "a"), path.join(folder, "b"), file], { encoding: "utf8" });
      assert.equal(run.status, exit, run.stdout + run.stderr);
      for (const w of words) assert.ok(run.stdout.includes(w), `'${w}' not in:\n${run.stdout}`);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
}

test("a file missing on one side", () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tolvo-compare-"));
  try {
    for (const side of ["a", "b"]) fs.mkdirSync(path.join(folder, side));
    fs.writeFileSync(path.join(folder, "a", "x.json"), "{}");
    const run = spawnSync(process.execPath, [compare, path.join(folder, "a"), path.join(folder, "b"), "x.json"], { encoding: "utf8" });
    assert.equal(run.status, 1);
    assert.match(run.stdout, /x\.json: MISSING/);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test("with no tolerance, a point's last bit counts", () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tolvo-compare-"));
  try {
    for (const side of ["a", "b"]) fs.mkdirSync(path.join(folder, side));
    fs.writeFileSync(path.join(folder, "a", "x.json"), dump(points));
    fs.writeFileSync(path.join(folder, "b", "x.json"), dump(moved(1, 2, 4.440892098500626e-16)));
    const run = spawnSync(process.execPath, [compare, "--tolerance", "0", path.join(folder, "a"), path.join(folder, "b"), "x.json"], { encoding: "utf8" });
    assert.equal(run.status, 1, run.stdout);
    assert.match(run.stdout, /points\[1\]\[2\]: 3\.8268346786499023 against 3\.826834678649903:/);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
