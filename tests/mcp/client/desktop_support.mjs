// What the tests that drive the desktop program share: fresh per-user folders, starting the
// program on them, waiting for a condition, the title of its window, reading its PNG pictures
// and a scan to import.
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/// A new folder with the data, configuration, runtime and program data folders the program uses.
export function freshFolder() {
  const D = fs.mkdtempSync(path.join(os.tmpdir(), 'kcad-desktop-'));
  for (const sub of ['data', 'config', 'runtime', 'kdata']) fs.mkdirSync(path.join(D, sub), { mode: 0o700 });
  return D;
}

/// Starts the program on the folders of D with its socket at D/s; `exited` resolves with its
/// exit code, signal and the time it ended; `said` gives what it has written to standard error.
export function start(program, D, extraEnv = {}, args = []) {
  const env = {
    ...process.env,
    XDG_DATA_HOME: path.join(D, 'data'), XDG_CONFIG_HOME: path.join(D, 'config'),
    XDG_RUNTIME_DIR: path.join(D, 'runtime'), KESTRAVACAD_DATA_DIR: path.join(D, 'kdata'),
    KESTRAVACAD_MCP_PIPE: path.join(D, 's'), ...extraEnv,
  };
  // Its standard error is passed on and kept, so a test can wait for what the program says.
  const child = spawn(program, args, { env, stdio: ['ignore', 'inherit', 'pipe'] });
  let said = '';
  child.stderr.on('data', (chunk) => { said += chunk; process.stderr.write(chunk); });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal, at: Date.now() })));
  return { child, exited, said: () => said };
}

export async function waitFor(check, what, ms = 60000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await check()) return;
    await sleep(100);
  }
  assert.fail(`timed out waiting for ${what}`);
}

/// The title of the program's window, or '' when there is none.
export function windowTitle(closeTool) {
  try { return execFileSync(closeTool, ['title', 'KestravaCAD'], { encoding: 'utf8' }).trim(); } catch { return ''; }
}

/// A scan as a scanner hands one over: an open tube of radius 15 mm and length 60 mm whose axis
/// leans away from Z, its points moved off the surface by noise of about 0.05 mm, as ASCII PLY text
/// of 28,000 triangles (140 around by 100 along), as tests/support/noisy_cylinder_scan.h makes it.
export function noisyCylinderPly(seed = 7) {
  const around = 140;
  const along = 100;
  const axis = [0.3, 0.2, 1.0];
  const norm = Math.hypot(...axis);
  const w = axis.map((c) => c / norm);
  const uRaw = [0, w[2], -w[1]];
  const uLength = Math.hypot(...uRaw);
  const u = uRaw.map((c) => c / uLength);
  const v = [w[1] * u[2] - w[2] * u[1], w[2] * u[0] - w[0] * u[2], w[0] * u[1] - w[1] * u[0]];
  const origin = [5, -3, 2];
  // A small linear congruential generator and Box-Muller: the same noise on every run.
  let state = seed >>> 0;
  const uniform = () => { state = (Math.imul(state, 1664525) + 1013904223) >>> 0; return (state + 0.5) / 4294967296; };
  const noise = () => 0.05 * Math.sqrt(-2 * Math.log(uniform())) * Math.cos(2 * Math.PI * uniform());
  const lines = ['ply', 'format ascii 1.0', `element vertex ${around * (along + 1)}`, 'property float x',
    'property float y', 'property float z', `element face ${2 * around * along}`,
    'property list uchar int vertex_indices', 'end_header'];
  for (let i = 0; i < around; ++i) {
    const angle = (2 * Math.PI * i) / around;
    const n = [0, 1, 2].map((k) => Math.cos(angle) * u[k] + Math.sin(angle) * v[k]);
    for (let j = 0; j <= along; ++j) {
      const t = (60 * j) / along;
      const r = 15 + noise();
      lines.push([0, 1, 2].map((k) => (origin[k] + t * w[k] + r * n[k]).toFixed(5)).join(' '));
    }
  }
  const at = (i, j) => (i % around) * (along + 1) + j;
  for (let i = 0; i < around; ++i) {
    for (let j = 0; j < along; ++j) {
      lines.push(`3 ${at(i, j)} ${at(i + 1, j)} ${at(i + 1, j + 1)}`, `3 ${at(i, j)} ${at(i + 1, j + 1)} ${at(i, j + 1)}`);
    }
  }
  return lines.join('\n') + '\n';
}

/// The size and the pixel at the centre of an 8-bit RGB or RGBA PNG.
export function decodePng(bytes) {
  assert.equal(bytes.subarray(0, 8).toString('latin1'), '\x89PNG\r\n\x1a\n');
  let width = 0, height = 0, channels = 0;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.subarray(at + 4, at + 8).toString('latin1');
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'bit depth');
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(channels, `colour type ${body[9]}`);
      assert.equal(body[12], 0, 'not interlaced');
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = [];
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      row[i] = (row[i] + predictor) & 0xff;
    }
    rows.push(row);
    previous = row;
  }
  const pixel = (x, y) => [...rows[y].subarray(x * channels, x * channels + 3)];
  const centre = pixel(Math.floor(width / 2), Math.floor(height / 2));
  return { width, height, centre, pixel, bytes };
}

