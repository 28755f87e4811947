// Helpers of the studio's tests: a studio of the built tolvo on a free port of 127.0.0.1, the
// command line itself, and files of a temporary folder.
import { spawn, spawnSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

export const tolvo = process.env.TOLVO_EXE;
export const fixtures = process.env.TOLVO_FIXTURES;
export const jsDir = process.env.TOLVO_JS_DIR;
if (!tolvo) throw new Error('TOLVO_EXE names the tolvo executable to test');

// Starts `tolvo studio --port 0`, with `env` added to the environment, and answers once it
// says where it is.
export async function startStudio(args = [], env = {}) {
  const child = spawn(tolvo, ['studio', '--port', '0', ...args], { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...env } });
  let out = '';
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the studio did not start: ${out}${err}`)), 30000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /is at (http:\/\/[^ ]+\/)/.exec(out);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`the studio ended (${code}): ${out}${err}`)); });
  });
  const port = Number(new URL(url).port);
  return {
    url,
    port,
    child,
    output: () => out + err,
    async stop() {
      if (child.exitCode !== null) return child.exitCode;
      const ended = new Promise((resolve) => child.on('exit', (code, signal) => resolve(code ?? signal)));
      child.kill('SIGINT');
      return ended;
    },
  };
}

// Runs tolvo with `args`; answers its status and output.
export function runTolvo(args) {
  const r = spawnSync(tolvo, args, { encoding: 'utf8' });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

export function tempFolder() {
  const dir = mkdtempSync(path.join(tmpdir(), 'tolvo-studio-test-'));
  return { dir, file: (name) => path.join(dir, name), remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// The entries of a zip archive of stored files, as the studio writes them: name -> bytes.
export function unzipStored(buffer) {
  const files = new Map();
  let at = 0;
  while (buffer.readUInt32LE(at) === 0x04034b50) {
    const method = buffer.readUInt16LE(at + 8);
    const size = buffer.readUInt32LE(at + 18);
    const nameLength = buffer.readUInt16LE(at + 26);
    const extra = buffer.readUInt16LE(at + 28);
    if (method !== 0) throw new Error('a compressed entry');
    const name = buffer.toString('utf8', at + 30, at + 30 + nameLength);
    const start = at + 30 + nameLength + extra;
    files.set(name, buffer.subarray(start, start + size));
    at = start + size;
  }
  return files;
}

// Chromium as TOLVO_CHROMIUM names it, else the first on the PATH.
export function findChromium() {
  if (process.env.TOLVO_CHROMIUM) return process.env.TOLVO_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      try { accessSync(path.join(dir, name), constants.X_OK); return path.join(dir, name); } catch { /* next */ }
    }
  }
  throw new Error('chromium is not installed (TOLVO_WITH_TEST_TOOLS=1 scripts/install-deps installs it), nor named by TOLVO_CHROMIUM');
}

// Headless chromium through playwright-core's `chromium`, with WebGL in software.
export function launchChromium(chromium) {
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
  if (process.getuid?.() === 0) args.push('--no-sandbox'); // chromium refuses to run as root with its sandbox
  return chromium.launch({ executablePath: findChromium(), args });
}

export const edition = () => runTolvo(['--version']).stdout.match(/edition (\S+)/)[1];
