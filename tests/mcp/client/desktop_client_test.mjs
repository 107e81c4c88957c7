// End-to-end test of the desktop program: kestravacad runs on the test's X display with fresh
// folders, and the official MCP TypeScript SDK client reaches it through socat on its socket,
// as an AI client configured with `socat STDIO UNIX-CONNECT:<socket>` does.
// Usage: node desktop_client_test.mjs <kestravacad> <x_close_window>
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { decodePng, freshFolder, noisyCylinderPly, sleep, start as startProgram, waitFor, windowTitle as titleOf } from './desktop_support.mjs';

const [program, closeTool] = process.argv.slice(2);
assert.ok(program && closeTool, 'usage: node desktop_client_test.mjs <kestravacad> <x_close_window>');

const textOf = (result) => result.content.map((item) => item.text).join('');
const start = (D, extraEnv = {}, args = []) => startProgram(program, D, extraEnv, args);
const windowTitle = () => titleOf(closeTool);
const windowSize = () => execFileSync(closeTool, ['size', 'KestravaCAD'], { encoding: 'utf8' }).trim().split(' ').map(Number);
/// The 3D view's size: the window's below the 72-pixel top bar and right of the 48-pixel sidebar
/// (collapsed, as it starts with fresh settings).
const viewSize = () => { const [w, h] = windowSize(); return [w - 48, h - 72]; };

/// The X window of the unsaved-changes question, or ''.
const questionBox = () => {
  try { return execFileSync('xdotool', ['search', '--name', '^Unsaved changes$'], { encoding: 'utf8' }).trim().split('\n')[0]; } catch { return ''; }
};
/// Answers the question box with keys: Escape cancels; Tab moves from the default Save to Discard.
const answer = (box, keys) => execFileSync('xdotool', ['windowfocus', '--sync', box, 'key', '--clearmodifiers', ...keys]);

/// Whether a colour lies in the view's background gradient (#262E39 to #0B0E12, 3 either way).
const isBackground = ([r, g, b]) =>
  r >= 0x0b - 3 && r <= 0x26 + 3 && g >= 0x0e - 3 && g <= 0x2e + 3 && b >= 0x12 - 3 && b <= 0x39 + 3;

/// The connected patches of non-background pixels, largest first, each with its size and the
/// middle of its bounding box.
function bodyPatches(picture) {
  const { width, height } = picture;
  const seen = new Uint8Array(width * height);
  const patches = [];
  for (let start = 0; start < width * height; ++start) {
    if (seen[start] || isBackground(picture.pixel(start % width, Math.floor(start / width)))) continue;
    let size = 0, minX = width, maxX = 0, minY = height, maxY = 0;
    const stack = [start];
    seen[start] = 1;
    while (stack.length) {
      const at = stack.pop();
      const x = at % width, y = Math.floor(at / width);
      ++size;
      minX = Math.min(minX, x); maxX = Math.max(maxX, x); minY = Math.min(minY, y); maxY = Math.max(maxY, y);
      for (const [nx, ny] of [[x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]]) {
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        const next = ny * width + nx;
        if (seen[next] || isBackground(picture.pixel(nx, ny))) continue;
        seen[next] = 1;
        stack.push(next);
      }
    }
    patches.push({ size, middle: [Math.round((minX + maxX) / 2), Math.round((minY + maxY) / 2)] });
  }
  return patches.sort((p, q) => q.size - p.size);
}

/// The view as a PNG; with KCAD_SCREENSHOT_DIR set, also kept there under `name` for a look.
async function screenshot(client, name = '') {
  const result = await client.callTool({ name: 'screenshot', arguments: {} });
  assert.equal(result.isError, false);
  assert.equal(result.content[0].type, 'image');
  assert.equal(result.content[0].mimeType, 'image/png');
  const bytes = Buffer.from(result.content[0].data, 'base64');
  if (name && process.env.KCAD_SCREENSHOT_DIR) fs.writeFileSync(path.join(process.env.KCAD_SCREENSHOT_DIR, `${name}.png`), bytes);
  return decodePng(bytes);
}

/// The first entry of "recentFiles" in the program's settings under XDG_CONFIG_HOME.
function firstRecentFile(D) {
  const text = fs.readFileSync(path.join(D, 'config', 'KestravaCAD', 'KestravaCAD.conf'), 'utf8');
  const line = text.split('\n').find((l) => l.startsWith('recentFiles='));
  assert.ok(line, text);
  return line.slice('recentFiles='.length).split(', ')[0];
}

async function connect(socketPath) {
  const transport = new StdioClientTransport({ command: 'socat', args: ['STDIO', `UNIX-CONNECT:${socketPath}`], stderr: 'inherit' });
  const client = new Client({ name: 'kestravacad-desktop-test', version: '1.0.0' });
  await client.connect(transport);
  return client;
}

/// One raw line to the socket; resolves with the first reply line, or null when the server
/// closes the connection without one.
function rawExchange(socketPath, bytes, ms = 60000) {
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

  // The view as an AI client sees it: view names are exact; a fitted body fills the centre.
  const topResult = await call(client, 'set_view', { name: 'Top' });
  assert.equal(topResult.isError, true);
  assert.equal(textOf(topResult), "Unknown view 'Top'. Expected top, front, right, iso or fit.");
  assert.equal(textOf(await call(client, 'set_view', { name: 'fit' })), 'Fitted everything into the view.');
  const withBody = await screenshot(client);
  assert.deepEqual([withBody.width, withBody.height], viewSize());
  assert.ok(!isBackground(withBody.centre), `centre ${withBody.centre} with the body`);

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
  const withoutBody = await screenshot(second);
  assert.ok(isBackground(withoutBody.centre), `centre ${withoutBody.centre} without the body`);
  await second.close();
  assert.equal(textOf(await call(client, 'undo')), 'Undid add_rectangle.');
  assert.equal(textOf(await call(client, 'undo')), 'Undid create_sketch.');
  await waitFor(() => windowTitle() === 'KestravaCAD — Untitled', 'the unmodified title');

  // A second program beside the first leaves the first serving.
  const other = start(D);
  await waitFor(() => other.said().includes(`MCP is not served: Another server is already listening on ${socketPath}.`),
    'the second program to leave the socket to the first');
  assert.ok(fs.existsSync(socketPath));
  assert.match(textOf(await call(client, 'create_sketch', { plane: 'XY' })), /^Created Sketch\d+\.$/);
  assert.equal(textOf(await call(client, 'undo')), 'Undid create_sketch.');
  other.child.kill('SIGKILL');
  await other.exited;
  assert.ok(fs.existsSync(socketPath), 'the second program leaves the socket alone');

  // Saving: a path is needed first; then the title, the recent files and the guard follow it.
  const unnamed = await call(client, 'save_project');
  assert.equal(unnamed.isError, true);
  assert.equal(textOf(unnamed), 'The document has never been saved: give a path.');
  const sketch = textOf(await call(client, 'create_sketch', { plane: 'XY' })).match(/^Created (Sketch\d+)\.$/)[1];
  await call(client, 'add_rectangle', { sketch, x1: 0, y1: 0, x2: 40, y2: 20 });
  assert.match(textOf(await call(client, 'extrude', { sketch, distance: 10 })), /^Created Body\d+ with Extrude\d+\.$/);
  const projectFile = path.join(D, 'p.ksd');
  assert.equal(textOf(await call(client, 'save_project', { path: path.join(D, 'p') })), `Saved ${projectFile}.`);
  assert.ok(fs.statSync(projectFile).isFile());
  await waitFor(() => windowTitle() === 'KestravaCAD — p', 'the title of the saved project');
  assert.equal(firstRecentFile(D), projectFile);
  await call(client, 'create_sketch', { plane: 'XZ' });
  await waitFor(() => windowTitle() === 'KestravaCAD — p •', 'the modified title of the saved project');
  const guard = 'The open document has unsaved changes. Save it first (save_project), or ask the user to save or discard them.';
  for (const [tool, args] of [['new_project', {}], ['open_project', { path: projectFile }]]) {
    const refused = await call(client, tool, args);
    assert.equal(refused.isError, true, tool);
    assert.equal(textOf(refused), guard, tool);
  }
  assert.equal(textOf(await call(client, 'undo')), 'Undid create_sketch.');
  await waitFor(() => windowTitle() === 'KestravaCAD — p', 'the title back at the saved state');
  await client.close();

  execFileSync(closeTool, ['close', 'KestravaCAD']);
  const { code, signal } = await app.exited;
  assert.equal(signal, null);
  assert.equal(code, 0);
  assert.ok(!fs.existsSync(socketPath), 'the socket is removed at exit');
  return D;
}

/// The program opens the project named on its command line, fitted into the view; closing with
/// unsaved changes asks, and Discard ends the program.
async function openFromCommandLine(D) {
  const socketPath = path.join(D, 's');
  const app = start(D, {}, [path.join(D, 'p.ksd')]);
  await waitFor(() => fs.existsSync(socketPath) && windowTitle() === 'KestravaCAD — p', 'the opened project');
  const client = await connect(socketPath);
  const opened = await screenshot(client);
  assert.deepEqual([opened.width, opened.height], viewSize());
  assert.ok(!isBackground(opened.centre), `centre ${opened.centre} of the opened project`);
  assert.equal(textOf(await client.callTool({ name: 'new_project', arguments: {} })), 'Started a new document.');
  await waitFor(() => windowTitle() === 'KestravaCAD — Untitled', 'the title of the new document');
  assert.match(textOf(await client.callTool({ name: 'create_sketch', arguments: { plane: 'YZ' } })), /^Created Sketch\d+\.$/);
  await waitFor(() => windowTitle() === 'KestravaCAD — Untitled •', 'the modified title');
  await client.close();

  // Cancel keeps the window and its changes; Discard closes it.
  execFileSync(closeTool, ['close', 'KestravaCAD']);
  await waitFor(() => questionBox() !== '', 'the unsaved-changes question');
  answer(questionBox(), ['Escape']);
  await waitFor(() => questionBox() === '', 'the question to go');
  // A request answered after the question has gone shows that the program went on running.
  const pong = await rawExchange(socketPath, '{"jsonrpc":"2.0","id":1,"method":"ping"}\n');
  assert.deepEqual(JSON.parse(pong), { jsonrpc: '2.0', id: 1, result: {} }, 'Cancel keeps the program running');
  assert.equal(app.child.exitCode, null, 'Cancel keeps the program running');
  assert.equal(windowTitle(), 'KestravaCAD — Untitled •');
  execFileSync(closeTool, ['close', 'KestravaCAD']);
  await waitFor(() => questionBox() !== '', 'the unsaved-changes question again');
  answer(questionBox(), ['Tab', 'space']);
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
    // The program settles its socket before it shows its window.
    await waitFor(() => windowTitle().startsWith('KestravaCAD — '), 'the window');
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
    else assert.ok(!fs.existsSync(socketPath));
    execFileSync(closeTool, ['close', 'KestravaCAD']);
    assert.equal((await app.exited).code, 0);
    fs.rmSync(D, { recursive: true, force: true });
  }
}

/// The program started in a fresh folder with its window shown, a client connected to its
/// socket, `call` (a tool that must succeed, answering its text) and `close` (ends it all).
async function drawingSession() {
  const D = freshFolder();
  const socketPath = path.join(D, 's');
  const app = start(D);
  await waitFor(() => fs.existsSync(socketPath) && windowTitle().startsWith('KestravaCAD — '), 'the socket and the window');
  const client = await connect(socketPath);
  const call = async (name, args = {}) => {
    const result = await client.callTool({ name, arguments: args });
    assert.equal(result.isError, false, `${name}: ${textOf(result)}`);
    return textOf(result);
  };
  const close = async () => {
    await client.close();
    app.child.kill('SIGKILL');
    await app.exited;
    fs.rmSync(D, { recursive: true, force: true });
  };
  return { client, call, close, D };
}

/// Components drawn by the program: a box made a component is drawn through its instance, a
/// second copy beside it too (both copies' centres are body, the gap between them background);
/// undoing both steps leaves the box drawn where it stands.
async function assemblySession() {
  const { client, call, close } = await drawingSession();
  assert.equal(await call('create_box', { width: 20, depth: 20, height: 20 }), 'Created Box1.');
  assert.match(await call('make_component', { bodies: 'Box1' }), /^Made Component1 from \d+ objects, with instance Component1:1\.$/);
  await call('set_view', { name: 'fit' });
  const component = await screenshot(client, 'assembly-component');
  assert.ok(!isBackground(component.centre), `centre ${component.centre} of the component's one copy`);

  assert.equal(await call('add_instance', { component: 'Component1', x: 60 }), 'Added Component1:2.');
  await call('set_view', { name: 'fit' });
  const pair = await screenshot(client, 'assembly-two-copies');
  // A cube's outline in a parallel projection is symmetric about its projected centre: the two
  // largest patches of body are the copies, and around the middle of each is body (the middle
  // itself is the near corner, where three dark face boundaries meet).
  const copies = bodyPatches(pair).slice(0, 2);
  assert.equal(copies.length, 2, 'two copies drawn');
  assert.ok(copies[1].size > copies[0].size / 2, `copies of ${copies[0].size} and ${copies[1].size} px`);
  for (const copy of copies) {
    const [x, y] = copy.middle;
    let body = 0;
    for (let dy = -3; dy <= 3; ++dy) for (let dx = -3; dx <= 3; ++dx) if (!isBackground(pair.pixel(x + dx, y + dy))) ++body;
    assert.ok(body > 40, `copy centre (${x}, ${y}): ${body} of 49 pixels are body`);
  }
  const [a, b] = copies.map((copy) => copy.middle);
  const gap = [Math.round((a[0] + b[0]) / 2), Math.round((a[1] + b[1]) / 2)];
  assert.ok(isBackground(pair.pixel(...gap)), `between the copies at ${gap}: ${pair.pixel(...gap)}`);

  assert.equal(await call('undo'), 'Undid add_instance.');
  assert.equal(await call('undo'), 'Undid make_component.');
  await call('set_view', { name: 'fit' });
  const single = await screenshot(client, 'assembly-undone');
  assert.ok(!isBackground(single.centre), `centre ${single.centre} of the box drawn directly`);
  await close();
}

/// Along row `y`, between the first and last pixels unlike the background (4 px in from each end
/// to leave the outline out): the colours covering a tenth of the row or more (within 8 levels),
/// and the median distance between the starts of the lighter colour's bands 3 px or wider.
function hatchRow(picture, y) {
  const close = (a, b, tolerance) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);
  const background = picture.pixel(0, y);
  let first = -1, last = -1;
  for (let x = 0; x < picture.width; ++x) {
    if (!close(picture.pixel(x, y), background, 12)) { if (first < 0) first = x; last = x; }
  }
  const pixels = [];
  for (let x = first + 4; x <= last - 4; ++x) pixels.push(picture.pixel(x, y));
  const clusters = [];
  for (const pixel of pixels) {
    const found = clusters.find((c) => close(c.colour, pixel, 8));
    if (found) ++found.count; else clusters.push({ colour: pixel, count: 1 });
  }
  const colours = clusters.filter((c) => c.count * 10 >= pixels.length).map((c) => c.colour);
  let period = 0;
  if (colours.length === 2) {
    const grey = ([r, g, b]) => r * 11 + g * 16 + b * 5;
    const light = grey(colours[0]) > grey(colours[1]) ? colours[0] : colours[1];
    const starts = [];
    for (let x = 0; x < pixels.length;) {
      let end = x;
      while (end < pixels.length && close(pixels[end], light, 8)) ++end;
      if (end - x >= 3) starts.push(x);
      x = Math.max(end, x + 1);
    }
    const distances = starts.slice(1).map((start, i) => start - starts[i]).sort((a, b) => a - b);
    period = distances.length ? distances[Math.floor(distances.length / 2)] : 0;
  }
  return { colours, period, spanned: pixels.length };
}

/// A section view drawn by the program: a box cut in half along YZ, seen from the right, shows
/// the cut capped and hatched; hiding the section shows the whole box's face, undo the cut again.
async function sectionSession() {
  const { client, call, close } = await drawingSession();
  assert.equal(await call('create_box', { width: 40, depth: 40, height: 40 }), 'Created Box1.');
  assert.match(await call('add_section', { references: 'YZ', distance: 20 }), /Section1/);
  await call('set_view', { name: 'right' });
  const cut = await screenshot(client, 'section-cut');
  const y = Math.floor(cut.height / 2);
  const hatched = hatchRow(cut, y);
  assert.equal(hatched.colours.length, 2, `colours across the cap: ${JSON.stringify(hatched.colours)}`);
  assert.ok(Math.abs(hatched.period - 10) <= 1, `hatch period ${hatched.period} px`);
  assert.ok(hatched.spanned > cut.width / 4, `the cap spans ${hatched.spanned} px`);

  await call('set_visibility', { object: 'Section1', visible: false });
  const whole = hatchRow(await screenshot(client, 'section-hidden'), y);
  assert.equal(whole.colours.length, 1, `colours across the uncut face: ${JSON.stringify(whole.colours)}`);
  assert.equal(await call('undo'), 'Undid set_visibility.');
  const again = hatchRow(await screenshot(client, 'section-undone'), y);
  assert.equal(again.colours.length, 2);
  assert.ok(Math.abs(again.period - 10) <= 1, `hatch period after undo ${again.period} px`);
  await close();
}

/// A cylinder fitted to a scan after a box was drawn, saved and replaced by a new document: it
/// deletes and comes back with undo, and new_project then empties the document and its history.
/// No fault is reported into the crash folder.
async function fittedCylinderSession() {
  const { client, call, close, D } = await drawingSession();
  const tool = async (name, args = {}) => {
    const result = await client.callTool({ name, arguments: args });
    return { text: textOf(result), isError: result.isError === true };
  };
  assert.equal(await call('create_box', { width: 20, depth: 20, height: 20 }), 'Created Box1.');
  await call('save_project', { path: path.join(D, 'box.ksd') });
  assert.equal(await call('new_project'), 'Started a new document.');
  fs.writeFileSync(path.join(D, 'tube.ply'), noisyCylinderPly());
  assert.equal(await call('import_scan', { path: path.join(D, 'tube.ply') }), 'Imported tube (28,000 triangles).');
  assert.match(await call('extract_scan', { scan: 'Scan1', kind: 'cylinder', triangle: 14000 }), /^Extracted Cylinder1: /);
  await call('set_view', { name: 'fit' });
  await screenshot(client, 'fit-drawn');
  assert.deepEqual(await tool('delete_object', { object: 'Extract1' }), { text: 'Deleted Extract1.', isError: false });
  assert.equal(await call('undo'), 'Undid delete_object.');
  // Back: it deletes again.
  assert.equal(await call('delete_object', { object: 'Extract1' }), 'Deleted Extract1.');
  assert.equal(await call('undo'), 'Undid delete_object.');
  await call('save_project', { path: path.join(D, 'fit.ksd') });
  assert.equal(await call('new_project'), 'Started a new document.');
  await waitFor(() => windowTitle() === 'KestravaCAD — Untitled', 'the title of a new document');
  assert.deepEqual(await tool('undo'), { text: 'Nothing to undo.', isError: true });
  for (const object of ['Extract1', 'Scan1', 'Box1']) {
    assert.equal((await tool('delete_object', { object })).isError, true, `${object} is gone`);
  }
  const crashes = path.join(D, 'data', 'KestravaCAD', 'crashes');
  const reports = fs.existsSync(crashes) ? fs.readdirSync(crashes) : [];
  assert.deepEqual(reports, [], 'no fault was caught');
  await close();
}

if (process.env.KCAD_SCREENSHOT_DIR) fs.mkdirSync(process.env.KCAD_SCREENSHOT_DIR, { recursive: true });
await openFromCommandLine(await mainSession());
await assemblySession();
await sectionSession();
await fittedCylinderSession();
await keptPaths();
console.log('desktop client test passed');
