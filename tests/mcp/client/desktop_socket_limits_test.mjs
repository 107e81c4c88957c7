// The desktop program's MCP socket under clients that misbehave, on the test's X display: sixteen
// connected clients (idle ones included) are served and stay connected, a seventeenth gets a
// JSON-RPC error at once and is closed, a client that sends without reading does not keep the
// program from quitting, and the next program serves the socket again.
// Usage: node desktop_socket_limits_test.mjs <kestravacad> <x_close_window>
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { freshFolder, sleep, start as startProgram, waitFor, windowTitle as titleOf } from './desktop_support.mjs';

const [program, closeTool] = process.argv.slice(2);
assert.ok(program && closeTool, 'usage: node desktop_socket_limits_test.mjs <kestravacad> <x_close_window>');

const start = (D) => startProgram(program, D);
const windowTitle = () => titleOf(closeTool);

/// A raw connection that keeps every line it receives and whether the server closed it.
function open(socketPath) {
  return new Promise((resolve, reject) => {
    const socket = net.createConnection(socketPath);
    const state = { socket, lines: [], buffer: '', closed: false };
    socket.on('data', (chunk) => {
      state.buffer += chunk;
      let at;
      while ((at = state.buffer.indexOf('\n')) >= 0) {
        state.lines.push(state.buffer.slice(0, at));
        state.buffer = state.buffer.slice(at + 1);
      }
    });
    socket.on('close', () => { state.closed = true; });
    socket.on('error', () => { state.closed = true; });
    socket.on('connect', () => resolve(state));
    setTimeout(() => reject(new Error('could not connect')), 60000);
  });
}

async function ping(client, id) {
  const before = client.lines.length;
  client.socket.write(`{"jsonrpc":"2.0","id":${id},"method":"ping"}\n`);
  await waitFor(() => client.lines.length > before, `the answer to ping ${id}`);
  return JSON.parse(client.lines[before]);
}

const D = freshFolder();
const socketPath = path.join(D, 's');

const first = start(D);
await waitFor(() => fs.existsSync(socketPath) && windowTitle().startsWith('KestravaCAD — '), 'the socket and the window');

// Sixteen clients: one working, fifteen idle (connected, never writing).
const working = await open(socketPath);
assert.deepEqual((await ping(working, 1)).result, {});
const idle = [];
for (let i = 0; i < 15; ++i) idle.push(await open(socketPath));

// The seventeenth is answered at once with an error that says how many clients are served, and
// closed; the sixteen stay connected. (The program takes connections in the order they came, so
// it has taken the sixteen before it.)
const extra = await open(socketPath);
await waitFor(() => extra.lines.length > 0 && extra.closed, 'the refusal of the seventeenth client');
const refusal = JSON.parse(extra.lines[0]);
assert.equal(refusal.jsonrpc, '2.0');
assert.ok(refusal.error, extra.lines[0]);
assert.match(refusal.error.message, /16/);

// Idle clients stay connected: one of them, idle for seconds, is answered.
await sleep(3000);
assert.ok(idle.every((client) => !client.closed), 'idle clients stay connected');
assert.deepEqual((await ping(idle[7], 2)).result, {});

// A client that sends and never reads: its replies pile up on the server's side of the socket.
for (const client of idle) client.socket.destroy();
const stuck = await open(socketPath);
stuck.socket.pause();  // reads nothing from here on
for (let i = 0; i < 40; ++i) stuck.socket.write(`{"jsonrpc":"2.0","id":${100 + i},"method":"tools/list"}\n`);
await sleep(3000);
assert.deepEqual((await ping(working, 3)).result, {}, 'the others are still served');

// The program quits while that client neither reads nor leaves: a program that waited for the
// client would never end (the test gives up on it after a minute).
const closedAt = Date.now();
execFileSync(closeTool, ['close', 'KestravaCAD']);
const ended = await Promise.race([first.exited, sleep(60000).then(() => null)]);
if (ended === null) first.child.kill('SIGKILL');
assert.ok(ended !== null, 'the program quits although a client does not read');
assert.equal(ended.signal, null);
assert.equal(ended.code, 0);
console.log(`quit ${ended.at - closedAt} ms after the window was closed`);
assert.ok(!fs.existsSync(socketPath), 'the socket is removed at exit');
stuck.socket.destroy();
working.socket.destroy();

// The next program serves the socket again.
const second = start(D);
await waitFor(() => fs.existsSync(socketPath) && windowTitle().startsWith('KestravaCAD — '), 'the second program');
const again = await open(socketPath);
assert.deepEqual((await ping(again, 4)).result, {});
again.socket.destroy();
execFileSync(closeTool, ['close', 'KestravaCAD']);
assert.equal((await second.exited).code, 0);
fs.rmSync(D, { recursive: true, force: true });
console.log('desktop socket limits test passed');
