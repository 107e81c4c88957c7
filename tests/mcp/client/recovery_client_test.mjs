// End-to-end test of autosave, recovery and backups in the desktop program: kestravacad runs on
// the test's X display and is edited through its MCP socket, killed with SIGKILL, started again
// and answered with keys in its recovery box (clients hear why they wait meanwhile); Python's
// zipfile and json read what it wrote.
// Usage: node recovery_client_test.mjs <kestravacad> <x_close_window>
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { decodePng } from './desktop_support.mjs';

const [program, closeTool] = process.argv.slice(2);
assert.ok(program && closeTool, 'usage: node recovery_client_test.mjs <kestravacad> <x_close_window>');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// The autosave delay the program runs with here.
const AUTOSAVE_MS = 1500;

async function waitFor(check, what, ms = 60000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await check()) return;
    await sleep(100);
  }
  assert.fail(`timed out waiting for ${what}`);
}

/// One run of the program over the folder D: data in D/k (or `dataDir`), socket D/s<n>, log D/log<n>.
let runs = 0;
function start(D, { args = [], dataDir = path.join(D, 'k') } = {}) {
  const n = ++runs;
  const socketPath = path.join(D, `s${n}`);
  const log = path.join(D, `log${n}`);
  const env = {
    ...process.env, XDG_DATA_HOME: path.join(D, 'data'), XDG_CONFIG_HOME: path.join(D, 'config'),
    KESTRAVACAD_DATA_DIR: dataDir, KESTRAVACAD_AUTOSAVE_MS: String(AUTOSAVE_MS), KESTRAVACAD_MCP_PIPE: socketPath,
    KESTRAVACAD_LOG: log,
  };
  const child = spawn(program, args, { env, stdio: ['ignore', 'inherit', 'inherit'] });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return { child, exited, socketPath, log: () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8') : '') };
}

const xdotool = (...args) => {
  try { return execFileSync('xdotool', args, { encoding: 'utf8' }).trim(); } catch { return ''; }
};
/// The first X window whose name matches the pattern, or ''.
const windowNamed = (pattern) => xdotool('search', '--name', pattern).split('\n')[0];
const recoveryBox = () => windowNamed('^Restore your work\\?$');
const press = (box, ...keys) => execFileSync('xdotool', ['windowfocus', '--sync', box, 'key', '--clearmodifiers', ...keys]);
const windowTitle = () => {
  try { return execFileSync(closeTool, ['title', 'KestravaCAD'], { encoding: 'utf8' }).trim(); } catch { return ''; }
};

/// A connection to the socket that sends tool calls as JSON-RPC lines and reads one line back each.
async function connect(socketPath) {
  await waitFor(() => fs.existsSync(socketPath), 'the socket');
  // The socket's file appears a moment before the program listens on it: a refused connection is
  // tried again (for a minute at most).
  let socket;
  for (const end = Date.now() + 60000; ;) {
    socket = net.createConnection(socketPath);
    try {
      await new Promise((resolve, reject) => { socket.on('connect', resolve); socket.on('error', reject); });
      break;
    } catch (error) {
      socket.destroy();
      if (error.code !== 'ECONNREFUSED' || Date.now() > end) throw error;
      await sleep(100);
    }
  }
  let buffer = '';
  const waiting = [];
  socket.on('data', (chunk) => {
    buffer += chunk;
    for (let end; (end = buffer.indexOf('\n')) >= 0; buffer = buffer.slice(end + 1)) {
      waiting.shift()(JSON.parse(buffer.slice(0, end)));
    }
  });
  let id = 0;
  return {
    /// One JSON-RPC request; resolves with the whole reply.
    request(method, params = {}) {
      return new Promise((resolve) => {
        waiting.push(resolve);
        socket.write(JSON.stringify({ jsonrpc: '2.0', id: ++id, method, params }) + '\n');
      });
    },
    async send(name, args = {}) {
      const reply = await this.request('tools/call', { name, arguments: args });
      return { text: reply.result.content.map((c) => c.text).join(''), isError: reply.result.isError };
    },
    async call(name, args = {}) {
      const reply = await this.send(name, args);
      assert.equal(reply.isError, false, `${name}: ${reply.text}`);
      return reply.text;
    },
    close: () => socket.destroy(),
  };
}

const recoveryFolders = (dataDir) => {
  const folder = path.join(dataDir, 'recovery');
  return fs.existsSync(folder) ? fs.readdirSync(folder).map((name) => path.join(folder, name)) : [];
};
const files = (folder) => fs.readdirSync(folder).sort();

/// What Python's zipfile and json read: the manifest's generator of a project file, info.json.
function python(script, ...args) {
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', script, ...args], { encoding: 'utf8' }));
}
const generatorOf = (file) => python(
  'import json, sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\nprint(json.dumps(json.loads(z.read("manifest.json"))["generator"]))', file);
const infoOf = (folder) => python('import json, sys\nprint(json.dumps(json.load(open(sys.argv[1]))))', path.join(folder, 'info.json'));

/// Waits for the one session folder of a running program to hold its autosave, and checks it.
async function autosaveOf(dataDir, originalPath) {
  let folder = '';
  await waitFor(() => {
    folder = recoveryFolders(dataDir).find((f) => fs.existsSync(path.join(f, 'info.json'))) ?? '';
    return folder !== '';
  }, 'the autosave');
  assert.match(path.basename(folder), /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/);
  assert.deepEqual(files(folder), ['autosave.ksd', 'info.json', 'session.lock']);
  assert.equal(generatorOf(path.join(folder, 'autosave.ksd')), 'KestravaCAD autosave');
  const info = infoOf(folder);
  assert.deepEqual(Object.keys(info), ['originalPath', 'savedAt']);
  assert.equal(info.originalPath, originalPath);
  assert.match(info.savedAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
  return folder;
}

async function kill(run) {
  run.child.kill('SIGKILL');
  await run.exited;
}

/// Asks the window to close as a window manager does, again every few seconds while the program
/// runs (a request that reached a window on its way out is lost), and fails after a minute.
async function closeCleanly(run) {
  const end = Date.now() + 60000;
  while (Date.now() < end) {
    try { execFileSync(closeTool, ['close', 'KestravaCAD']); } catch { /* no window shown yet */ }
    const exited = await Promise.race([run.exited, sleep(3000).then(() => null)]);
    if (exited) {
      assert.equal(exited.code, 0);
      return;
    }
  }
  run.child.kill('SIGKILL');
  await run.exited;
  assert.fail(`the program did not close; its log:\n${run.log().slice(-4000)}`);
}

/// The message of the recovery box as the program logged it when it offered `folder`.
async function offered(run) {
  await waitFor(() => recoveryBox() !== '', 'the recovery box');
  const text = run.log();
  const at = text.lastIndexOf('for recovery: ');
  assert.ok(at >= 0, text);
  // The message runs to the next logged line (a time, then the category), which the view may
  // write once the box is up.
  const message = text.slice(at + 'for recovery: '.length);
  const next = message.search(/\n\d\d:\d\d:\d\d\.\d{3} /);
  return (next >= 0 ? message.slice(0, next) : message).trimEnd();
}

const unsavedOffer = /^KestravaCAD didn't close properly\. An autosaved copy of an unsaved document from .+ can be restored\.$/;

/// Killed with an unsaved box; restored at the next start, while an MCP read waits for the box.
async function crashAndRestore(D) {
  const dataDir = path.join(D, 'k');
  const first = start(D);
  const client = await connect(first.socketPath);
  assert.equal(await client.call('create_box', { width: 20, depth: 20, height: 20 }), 'Created Box1.');
  const left = await autosaveOf(dataDir, '');
  await kill(first);
  assert.deepEqual(files(left), ['autosave.ksd', 'info.json', 'session.lock']);

  const second = start(D);
  assert.match(await offered(second), unsavedOffer);
  // While the box waits for the user, a client learns what the program is and why it can't work
  // now: initialize, ping and tools/list answer; a tool call is refused at once, naming the box.
  const reader = await connect(second.socketPath);
  const hello = await reader.request('initialize', { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 't', version: '1' } });
  assert.equal(hello.result.serverInfo.name, 'kestravacad');
  assert.deepEqual((await reader.request('ping')).result, {});
  const listed = await reader.request('tools/list');
  assert.ok(listed.result.tools.some((tool) => tool.name === 'create_box'));
  const refusal = /^KestravaCAD can't run tools now: the dialog “Restore your work\?” is open in its window and waits for the user\. Ask the user to answer it there, then call again\.$/;
  for (const [tool, args] of [['create_box', { width: 5, depth: 5, height: 5 }], ['get_body', { body: 'Box1' }]]) {
    // At once: while the box still waits (a call that waited for it would never be answered, and
    // the test gives up on it after a minute).
    const refused = await Promise.race([reader.send(tool, args), sleep(60000).then(() => null)]);
    assert.ok(refused !== null, `${tool} was not answered while the box was open`);
    assert.notEqual(recoveryBox(), '', `${tool} was answered only once the box had gone`);
    assert.equal(refused.isError, true, tool);
    assert.match(refused.text, refusal, tool);
  }
  assert.equal(windowTitle(), 'KestravaCAD — Untitled', 'nothing changed under the box');
  press(recoveryBox(), 'Return');
  await waitFor(() => windowTitle() === 'KestravaCAD — Untitled •', 'the restored title');
  const body = await reader.send('get_body', { body: 'Box1' });
  assert.equal(body.isError, false, body.text);
  assert.match(body.text, /Box1/);
  const made = await reader.call('create_box', { width: 5, depth: 5, height: 5 });
  assert.match(made, /^Created Box\d+\.$/);
  assert.equal(await reader.call('undo'), 'Undid create_box.');
  assert.ok(!fs.existsSync(left), 'the old folder is gone');
  const [now] = recoveryFolders(dataDir);
  assert.deepEqual(files(now), ['autosave.ksd', 'info.json', 'session.lock'], 'the new session holds the copy');

  // Saved as p.ksd, edited, killed: the restore wins over q.ksd on the command line.
  assert.equal(await reader.call('save_project', { path: path.join(D, 'p.ksd') }), `Saved ${path.join(D, 'p.ksd')}.`);
  assert.deepEqual(files(now), ['session.lock'], 'a save drops the autosave, not the folder');
  await reader.call('save_project', { path: path.join(D, 'q.ksd') });
  await reader.call('save_project', { path: path.join(D, 'p.ksd') });
  await reader.call('create_box', { width: 5, depth: 5, height: 5 });
  await autosaveOf(dataDir, path.join(D, 'p.ksd'));
  reader.close();
  await kill(second);

  const third = start(D, { args: [path.join(D, 'q.ksd')] });
  assert.match(await offered(third), /^KestravaCAD didn't close properly\. An autosaved copy of “p\.ksd” from .+ can be restored\.$/);
  press(recoveryBox(), 'Return');
  await waitFor(() => windowTitle() === 'KestravaCAD — p •', 'the title of the restored p.ksd');
  // A request is answered in turn after what the window had queued before it: an opening of q.ksd
  // queued with the restore would have run by then.
  const editor = await connect(third.socketPath);
  assert.deepEqual((await editor.request('ping')).result, {});
  assert.equal(windowTitle(), 'KestravaCAD — p •', 'q.ksd stays closed');

  // An edit undone before the timer leaves no autosave; a clean close removes the folder. The
  // timer would have fired within twice its delay, before the request after it is answered.
  await editor.call('save_project');
  await editor.call('create_box', { width: 5, depth: 5, height: 5 });
  assert.equal(await editor.call('undo'), 'Undid create_box.');
  await sleep(2 * AUTOSAVE_MS);
  assert.deepEqual((await editor.request('ping')).result, {});
  const [own] = recoveryFolders(dataDir);
  assert.deepEqual(files(own), ['session.lock']);
  editor.close();
  await closeCleanly(third);
  assert.deepEqual(recoveryFolders(dataDir), []);
}

/// Three killed runs side by side: offered newest first with the count of the others; Decide
/// Later keeps, Discard removes; a running program's folder is neither offered nor deleted.
async function leftoversOneAtATime(D) {
  const dataDir = path.join(D, 'k');
  const runs = [];
  const folders = [];
  for (const width of [11, 12, 13]) {
    const run = start(D);
    const client = await connect(run.socketPath);
    assert.equal(await client.call('create_box', { width, depth: 5, height: 5, name: `W${width}` }), `Created W${width}.`);
    await waitFor(() => recoveryFolders(dataDir).filter((f) => fs.existsSync(path.join(f, 'info.json'))).length === runs.length + 1,
      'the autosave');
    folders.push(recoveryFolders(dataDir).find((f) => !folders.includes(f) && fs.existsSync(path.join(f, 'info.json'))));
    runs.push(run);
    // Distinct autosave seconds: the next run's autosave comes in a later second than this one's.
    const savedAt = Date.parse(infoOf(folders.at(-1)).savedAt);
    await waitFor(() => Date.now() >= savedAt + 1000, 'the second after the autosave');
  }
  const running = runs.pop();
  for (const run of runs) await kill(run);

  // With W13's program still running, two are offered; a folder of only a lock goes silently.
  const lockOnly = start(D);
  await connect(lockOnly.socketPath);
  await kill(lockOnly);
  const lockOnlyFolder = recoveryFolders(dataDir).find((f) => !folders.includes(f));
  assert.deepEqual(files(lockOnlyFolder), ['session.lock']);
  const later = start(D);
  const message = (await offered(later)).split('\n');
  assert.match(message[0], unsavedOffer);
  assert.deepEqual(message.slice(1), ['1 more autosave(s) will be offered next time.']);
  assert.ok(!fs.existsSync(lockOnlyFolder), 'the lock-only folder went');
  press(recoveryBox(), 'Escape');  // Decide Later
  await waitFor(() => recoveryBox() === '', 'the box to close');
  // Two windows are open: this one ends by SIGKILL, leaving only its lock.
  await kill(later);
  for (const folder of folders) assert.ok(fs.existsSync(path.join(folder, 'autosave.ksd')), 'Decide Later keeps them');
  await kill(running);

  // Now three: newest first with 2, Discard; then 1; then no line.
  for (const more of [2, 1, 0]) {
    const run = start(D);
    const message = await offered(run);
    const [first, ...rest] = message.split('\n');
    assert.match(first, unsavedOffer);
    assert.deepEqual(rest, more ? [`${more} more autosave(s) will be offered next time.`] : []);
    const autosaves = () => recoveryFolders(dataDir).filter((f) => fs.existsSync(path.join(f, 'autosave.ksd'))).length;
    const before = autosaves();
    press(recoveryBox(), 'Tab', 'space');  // from the default Restore to Discard
    await waitFor(() => recoveryBox() === '', 'the box to close');
    assert.equal(windowTitle(), 'KestravaCAD — Untitled');
    await closeCleanly(run);
    assert.equal(autosaves(), before - 1);
  }
  const quiet = start(D);
  await waitFor(() => windowTitle() === 'KestravaCAD — Untitled', 'the window');
  // A request answered after the window had started: a box offered at the start would be up by then.
  const asker = await connect(quiet.socketPath);
  assert.deepEqual((await asker.request('ping')).result, {});
  asker.close();
  assert.equal(recoveryBox(), '', 'nothing left to offer');
  assert.ok(!quiet.log().includes('for recovery'));
  await closeCleanly(quiet);
  assert.deepEqual(recoveryFolders(dataDir), []);
}

/// The backups folder of a project file: its base name and the first 16 hexadecimal digits of the
/// SHA-256 of its full path with links resolved.
function backupFolder(dataDir, file, base) {
  const key = crypto.createHash('sha256').update(fs.realpathSync(file)).digest('hex').slice(0, 16);
  return path.join(dataDir, 'backups', `${base}-${key}`);
}

/// Twelve saves at distinct modification seconds leave ten backups; two saves in one second leave
/// two; a plate.ksd in another folder keeps its own; "..ksd" backs up into "_".
async function backups(D) {
  const dataDir = path.join(D, 'k');
  const run = start(D);
  const client = await connect(run.socketPath);
  await client.call('create_box', { width: 20, depth: 20, height: 20 });
  const plate = path.join(D, 'plate.ksd');
  const stamps = [];
  for (let save = 0; save < 12; ++save) {
    await client.call('save_project', { path: plate });
    const time = `2026-01-02 03:04:${String(10 + save).padStart(2, '0')}`;
    execFileSync('touch', ['-d', time, plate]);
    stamps.push(`20260102-0304${10 + save}`);
  }
  const folder = backupFolder(dataDir, plate, 'plate');
  const names = files(folder);
  assert.deepEqual(names, stamps.slice(1, 11).map((stamp) => `plate-${stamp}.ksd`));
  for (const name of names) assert.equal(generatorOf(path.join(folder, name)), 'KestravaCAD 0.9.4');
  // Two saves within one second of modification time: both replaced files are kept.
  await client.call('save_project', { path: plate });
  execFileSync('touch', ['-d', '2026-01-02 03:04:21', plate]);
  await client.call('save_project', { path: plate });
  assert.deepEqual(files(folder).slice(-2), ['plate-20260102-030421.ksd', 'plate-20260102-030421_2.ksd']);

  fs.mkdirSync(path.join(D, 'other'));
  const otherPlate = path.join(D, 'other', 'plate.ksd');
  await client.call('save_project', { path: otherPlate });
  execFileSync('touch', ['-d', '2026-01-03 00:00:00', otherPlate]);
  await client.call('save_project', { path: otherPlate });
  assert.deepEqual(files(backupFolder(dataDir, otherPlate, 'plate')), ['plate-20260103-000000.ksd']);
  assert.equal(files(folder).length, 10, "the other plate's backup counts apart");

  const dots = path.join(D, '..ksd');
  await client.call('save_project', { path: dots });
  execFileSync('touch', ['-d', '2026-01-02 03:05:00', dots]);
  await client.call('save_project', { path: dots });
  assert.deepEqual(files(backupFolder(dataDir, dots, '_')), ['.-20260102-030500.ksd']);
  assert.deepEqual(files(path.join(dataDir, 'backups')),
    [backupFolder(dataDir, dots, '_'), folder, backupFolder(dataDir, otherPlate, 'plate')]
      .map((f) => path.basename(f)).sort());
  client.close();
  await kill(run);
}

/// An unusable data folder: one toast-worthy failure logged, later ones only retried; a damaged
/// autosave and a session that cannot hold the restored copy keep the candidate.
async function failures(D) {
  // Root writes into read-only folders: a file in the way stands for one then.
  let dataDir = path.join(D, 'readonly');
  if (process.getuid() === 0) {
    fs.writeFileSync(path.join(D, 'file'), 'x');
    dataDir = path.join(D, 'file', 'k');
  } else {
    fs.mkdirSync(dataDir, { mode: 0o555 });
  }
  const blocked = start(D, { dataDir });
  const client = await connect(blocked.socketPath);
  await client.call('create_box', { width: 20, depth: 20, height: 20 });
  await waitFor(() => blocked.log().includes('Autosave failed: '), 'the first autosave failure', 60000);
  await client.call('create_box', { width: 20, depth: 20, height: 20 });
  await waitFor(() => blocked.log().includes('Autosave failed again: '), 'the autosave retry', 60000);
  const shown = blocked.log().split('\n').filter((line) => line.includes('kestravacad.autosave: Autosave failed: '));
  assert.deepEqual(shown.map((line) => line.replace(/^\S+ /, '')),
    [`kestravacad.autosave: Autosave failed: Could not create the recovery folder in ${dataDir}.`]);
  assert.match(blocked.log(), /Autosave failed again: Could not create the recovery folder/);
  client.close();
  await kill(blocked);

  // A truncated autosave: the "Restore" warning, the candidate kept.
  const k = path.join(D, 'k');
  const crashed = start(D);
  await (await connect(crashed.socketPath)).call('create_box', { width: 20, depth: 20, height: 20 });
  const left = await autosaveOf(k, '');
  await kill(crashed);
  const autosave = path.join(left, 'autosave.ksd');
  fs.truncateSync(autosave, Math.floor(fs.statSync(autosave).size / 2));
  const damaged = start(D);
  await offered(damaged);
  press(recoveryBox(), 'Return');
  await waitFor(() => windowNamed('^Restore$') !== '', 'the Restore warning');
  press(windowNamed('^Restore$'), 'Return');
  await waitFor(() => windowTitle() === 'KestravaCAD — Untitled', 'the unchanged window');
  assert.ok(fs.existsSync(autosave), 'the damaged candidate stays');
  await closeCleanly(damaged);
  fs.rmSync(left, { recursive: true });

  // The new session's folder made unusable while the box is open: restored, candidate kept.
  const again = start(D);
  await (await connect(again.socketPath)).call('create_box', { width: 20, depth: 20, height: 20 });
  const kept = await autosaveOf(k, '');
  await kill(again);
  const restoring = start(D);
  await offered(restoring);
  const [own] = recoveryFolders(k).filter((f) => f !== kept);
  if (process.getuid() === 0) {
    fs.rmSync(own, { recursive: true });
    fs.writeFileSync(own, 'in the way');
  } else {
    fs.chmodSync(own, 0o555);
  }
  press(recoveryBox(), 'Return');
  await waitFor(() => windowTitle() === 'KestravaCAD — Untitled •', 'the restored document');
  assert.deepEqual(files(kept), ['autosave.ksd', 'info.json'], 'the candidate stays for the next start');
  // The failed save of the restored copy is logged after the window shows it.
  await waitFor(() => /Autosave failed: Could not/.test(restoring.log()), 'the failed save of the restored copy', 60000);
  await kill(restoring);
}

/// A tapped hole's thread outline is drawn again in a restored document, as the window shows it.
async function threadsAfterRecovery(D) {
  const dataDir = path.join(D, 'k');
  const first = start(D);
  const client = await connect(first.socketPath);
  await client.call('create_box', { width: 40, depth: 40, height: 20, z: -20 });
  await client.call('create_sketch', { plane: 'XY' });
  await client.call('add_point', { sketch: 'Sketch1', x: 20, y: 20 });
  await client.call('hole', { sketch: 'Sketch1', target: 'Box1', size: 'M6' });
  // The autosave taken once the hole is in (a later change starts the timer again).
  const folder = await autosaveOf(dataDir, '');
  const holds = (file) => python('import json, sys, zipfile\nprint(json.dumps(b"Hole1" in zipfile.ZipFile(sys.argv[1]).read("document.json")))', file);
  await waitFor(() => holds(path.join(folder, 'autosave.ksd')), 'the autosave of the hole', 20000);
  await kill(first);

  const second = start(D);
  await offered(second);
  press(recoveryBox(), 'Return');
  await waitFor(() => windowTitle() === 'KestravaCAD — Untitled •', 'the restored document');
  const reader = await connect(second.socketPath);
  await reader.call('set_view', { name: 'iso' });
  await reader.call('set_view', { name: 'fit' });
  const shot = await reader.request('tools/call', { name: 'screenshot', arguments: {} });
  const bytes = Buffer.from(shot.result.content[0].data, 'base64');
  if (process.env.KCAD_SCREENSHOT_DIR) {
    fs.mkdirSync(process.env.KCAD_SCREENSHOT_DIR, { recursive: true });
    fs.writeFileSync(path.join(process.env.KCAD_SCREENSHOT_DIR, 'recovered-thread.png'), bytes);
  }
  // The outline's orange (224, 150, 60) is drawn; nothing else in the scene has that colour.
  const picture = decodePng(bytes);
  let orange = 0;
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      const [r, g, b] = picture.pixel(x, y);
      if (Math.abs(r - 224) <= 40 && Math.abs(g - 150) <= 40 && Math.abs(b - 60) <= 40) ++orange;
    }
  }
  assert.ok(orange >= 20, `${orange} pixels of the thread outline`);
  reader.close();
  await kill(second);
}

// KCAD_RECOVERY_ONLY=<scenario> runs one scenario alone.
const only = process.env.KCAD_RECOVERY_ONLY;
for (const scenario of [crashAndRestore, threadsAfterRecovery, leftoversOneAtATime, backups, failures].filter((s) => !only || s.name === only)) {
  const D = fs.mkdtempSync(path.join(os.tmpdir(), 'kcad-recovery-'));
  for (const sub of ['data', 'config']) fs.mkdirSync(path.join(D, sub), { mode: 0o700 });
  await scenario(D);
  fs.rmSync(D, { recursive: true, force: true });
  console.log(`${scenario.name} passed`);
}
console.log('recovery client test passed');
