// End-to-end test of the desktop program: kestravacad runs on the test's X display with fresh
// folders, and the official MCP TypeScript SDK client reaches it through socat on its socket,
// as an AI client configured with `socat STDIO UNIX-CONNECT:<socket>` does.
// Usage: node desktop_client_test.mjs <kestravacad> <x_close_window>
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const [program, closeTool] = process.argv.slice(2);
assert.ok(program && closeTool, 'usage: node desktop_client_test.mjs <kestravacad> <x_close_window>');

const textOf = (result) => result.content.map((item) => item.text).join('');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function freshFolder() {
  const D = fs.mkdtempSync(path.join(os.tmpdir(), 'kcad-desktop-'));
  for (const sub of ['data', 'config', 'runtime', 'kdata']) fs.mkdirSync(path.join(D, sub), { mode: 0o700 });
  return D;
}

function start(D, extraEnv = {}) {
  const env = {
    ...process.env,
    XDG_DATA_HOME: path.join(D, 'data'), XDG_CONFIG_HOME: path.join(D, 'config'),
    XDG_RUNTIME_DIR: path.join(D, 'runtime'), KESTRAVACAD_DATA_DIR: path.join(D, 'kdata'),
    KESTRAVACAD_MCP_PIPE: path.join(D, 's'), ...extraEnv,
  };
  const child = spawn(program, [], { env, stdio: ['ignore', 'inherit', 'inherit'] });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return { child, exited };
}

async function waitFor(check, what, ms = 60000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await check()) return;
    await sleep(100);
  }
  assert.fail(`timed out waiting for ${what}`);
}

const windowTitle = () => {
  try { return execFileSync(closeTool, ['title', 'KestravaCAD'], { encoding: 'utf8' }).trim(); } catch { return ''; }
};

async function connect(socketPath) {
  const transport = new StdioClientTransport({ command: 'socat', args: ['STDIO', `UNIX-CONNECT:${socketPath}`], stderr: 'inherit' });
  const client = new Client({ name: 'kestravacad-desktop-test', version: '1.0.0' });
  await client.connect(transport);
  return client;
}

/// One raw line to the socket; resolves with the first reply line, or null when the server
/// closes the connection without one.
function rawExchange(socketPath, bytes, ms = 20000) {
  return new Promise((resolve, reject) => {
    const socket = net.createConnection(socketPath);
    let data = '';
    const timer = setTimeout(() => { socket.destroy(); reject(new Error('no answer')); }, ms);
    socket.on('connect', () => socket.write(bytes));
    socket.on('data', (chunk) => {
      data += chunk;
      if (data.includes('\n')) { clearTimeout(timer); socket.destroy(); resolve(data.split('\n')[0]); }
    });
    socket.on('close', () => { clearTimeout(timer); resolve(data ? data.split('\n')[0] : null); });
    socket.on('error', (error) => { clearTimeout(timer); reject(error); });
  });
}

async function mainSession() {
  const D = freshFolder();
  const socketPath = path.join(D, 's');
  const app = start(D);
  await waitFor(() => fs.existsSync(socketPath) && windowTitle().startsWith('KestravaCAD — '), 'the socket and the window');
  assert.equal(fs.statSync(socketPath).mode & 0o777, 0o600);
  await waitFor(() => windowTitle() === 'KestravaCAD — Untitled', 'the title of a new document');

  const client = await connect(socketPath);
  assert.deepEqual(client.getServerVersion(), { name: 'kestravacad', version: '0.9.4' });
  const call = (c, name, args = {}) => c.callTool({ name, arguments: args });
  assert.equal(textOf(await call(client, 'create_sketch', { plane: 'XY' })), 'Created Sketch1.');
  assert.equal(textOf(await call(client, 'add_rectangle', { sketch: 'Sketch1', x1: 0, y1: 0, x2: 40, y2: 20 })),
    'Added Rectangle1 to Sketch1.');
  assert.equal(textOf(await call(client, 'extrude', { sketch: 'Sketch1', distance: 10 })), 'Created Body1 with Extrude1.');
  await waitFor(() => windowTitle() === 'KestravaCAD — Untitled •', 'the modified title');

  // Bad input on a connection of its own: an error or a closed connection; the first client goes on.
  const parseError = JSON.parse(await rawExchange(socketPath, '{not json\n'));
  assert.equal(parseError.error.code, -32700);
  const badUtf8 = await rawExchange(socketPath, Buffer.from([0x7b, 0xff, 0xfe, 0x7d, 0x0a]));
  assert.ok(badUtf8 === null || JSON.parse(badUtf8).error, badUtf8);
  const huge = await rawExchange(socketPath, Buffer.concat([Buffer.alloc(17 * 1024 * 1024, 0x20), Buffer.from('\n')]));
  assert.ok(huge === null || JSON.parse(huge).error, huge);
  // A client that leaves in the middle of a call.
  const leaving = net.createConnection(socketPath);
  await new Promise((resolve) => leaving.on('connect', resolve));
  leaving.write('{"jsonrpc":"2.0","id":1,"method":"tools/list"}\n');
  leaving.destroy();

  // A second client beside the first: its undo undoes the first one's edit.
  const second = await connect(socketPath);
  assert.equal(textOf(await call(second, 'undo')), 'Undid extrude.');
  await second.close();
  assert.equal(textOf(await call(client, 'undo')), 'Undid add_rectangle.');
  assert.equal(textOf(await call(client, 'undo')), 'Undid create_sketch.');
  await waitFor(() => windowTitle() === 'KestravaCAD — Untitled', 'the unmodified title');

  // A second program beside the first leaves the first serving.
  const other = start(D);
  await sleep(3000);
  assert.ok(fs.existsSync(socketPath));
  assert.match(textOf(await call(client, 'create_sketch', { plane: 'XY' })), /^Created Sketch\d+\.$/);
  assert.equal(textOf(await call(client, 'undo')), 'Undid create_sketch.');
  other.child.kill('SIGKILL');
  await other.exited;
  assert.ok(fs.existsSync(socketPath), 'the second program leaves the socket alone');
  await client.close();

  execFileSync(closeTool, ['close', 'KestravaCAD']);
  const { code, signal } = await app.exited;
  assert.equal(signal, null);
  assert.equal(code, 0);
  assert.ok(!fs.existsSync(socketPath), 'the socket is removed at exit');
  fs.rmSync(D, { recursive: true, force: true });
}

async function keptPaths() {
  // What is at the socket path and is not our stale socket is kept and not served.
  for (const make of ['file', 'symlink']) {
    const D = freshFolder();
    const socketPath = path.join(D, 's');
    if (make === 'file') fs.writeFileSync(socketPath, 'keep me');
    else fs.symlinkSync(path.join(D, 'elsewhere'), socketPath);
    const app = start(D);
    await waitFor(() => windowTitle().startsWith('KestravaCAD — '), 'the window');
    await sleep(500);
    if (make === 'file') assert.equal(fs.readFileSync(socketPath, 'utf8'), 'keep me');
    else assert.ok(fs.lstatSync(socketPath).isSymbolicLink());
    execFileSync(closeTool, ['close', 'KestravaCAD']);
    assert.equal((await app.exited).code, 0);
    if (make === 'file') assert.equal(fs.readFileSync(socketPath, 'utf8'), 'keep me');
    fs.rmSync(D, { recursive: true, force: true });
  }
  // KESTRAVACAD_MCP=0 serves nothing; "00" serves.
  for (const [value, served] of [['0', false], ['00', true]]) {
    const D = freshFolder();
    const socketPath = path.join(D, 's');
    const app = start(D, { KESTRAVACAD_MCP: value });
    await waitFor(() => windowTitle().startsWith('KestravaCAD — '), 'the window');
    if (served) await waitFor(() => fs.existsSync(socketPath), 'the socket');
    else { await sleep(500); assert.ok(!fs.existsSync(socketPath)); }
    execFileSync(closeTool, ['close', 'KestravaCAD']);
    assert.equal((await app.exited).code, 0);
    fs.rmSync(D, { recursive: true, force: true });
  }
}

await mainSession();
await keptPaths();
console.log('desktop client test passed');
