// What the tests that drive the desktop program share: fresh per-user folders, starting the
// program on them, waiting for a condition, and the title of its window.
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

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
