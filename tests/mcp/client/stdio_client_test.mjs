// End-to-end test of the MCP request handler: the official MCP TypeScript SDK client connects to
// the stdio test server, lists its tools and calls them; then raw lines check the framing and the
// JSON-RPC errors of the real executable. Usage: node stdio_client_test.mjs <server executable>
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { McpError } from '@modelcontextprotocol/sdk/types.js';

const serverPath = process.argv[2];
assert.ok(serverPath, 'usage: node stdio_client_test.mjs <server executable>');

const textOf = (result) => result.content.map((item) => item.text).join('');

async function sdkSession() {
  const transport = new StdioClientTransport({ command: serverPath, args: [], stderr: 'inherit' });
  const client = new Client({ name: 'kestravacad-test-client', version: '1.0.0' });
  await client.connect(transport);
  try {
    assert.deepEqual(client.getServerVersion(), { name: 'kestravacad', version: '0.9.4' });
    assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });
    await client.ping();

    // Host tools, then the test host's own tools, then the registry in registry order.
    const { tools } = await client.listTools();
    const names = tools.map((tool) => tool.name);
    assert.deepEqual(names.slice(0, 28), ['undo', 'redo', 'new_project', 'open_project', 'save_project', 'get_body',
      'get_sketch', 'list_materials', 'measure', 'export_model', 'export_sketch', 'export_flat', 'open_flat_pattern', 'export_scan', 'screenshot', 'set_view', 'list_tool_libraries',
      'import_tool_library', 'list_machines', 'save_machine', 'list_posts', 'get_operation', 'post_setup', 'save_footprint', 'list_footprints',
      'delete_footprint', 'test_inspect_document', 'test_inspect_sketch']);
    assert.ok(names.includes('test_add_box') && names.includes('test_add_boxes'), names.join(', '));
    assert.equal(new Set(names).size, names.length, 'tool names are unique');
    // The generic feature tools: a create and an edit tool for each kind that can be built.
    const revolveAt = names.indexOf('revolve');
    assert.deepEqual(names.slice(revolveAt, revolveAt + 6),
      ['revolve', 'edit_revolve', 'sweep', 'edit_sweep', 'loft', 'edit_loft']);
    const revolveTool = tools.find((tool) => tool.name === 'revolve');
    assert.deepEqual(Object.keys(revolveTool.inputSchema.properties),
      ['sketch', 'axis', 'angle', 'symmetric', 'operation', 'target', 'name', 'body']);
    assert.deepEqual(revolveTool.inputSchema.required, ['sketch', 'axis']);
    const editRevolveTool = tools.find((tool) => tool.name === 'edit_revolve');
    assert.deepEqual(Object.keys(editRevolveTool.inputSchema.properties),
      ['feature', 'sketch', 'axis', 'angle', 'symmetric', 'operation']);
    assert.deepEqual(editRevolveTool.inputSchema.required, ['feature']);
    const box = tools.find((tool) => tool.name === 'test_add_box');
    assert.deepEqual(Object.keys(box.inputSchema.properties), ['size_x', 'size_y', 'size_z', 'name']);
    assert.deepEqual(box.inputSchema.properties.size_x, { type: 'number', description: 'Millimetres (default 10).' });

    const call = (name, args = {}) => client.callTool({ name, arguments: args });
    const inspect = async () => {
      const result = await call('test_inspect_document');
      assert.equal(result.isError, false, textOf(result));
      return JSON.parse(textOf(result)).objects;
    };

    // A registry tool edits the document; the inspection tool shows the result.
    let result = await call('test_add_box', { size_x: 10, size_y: 20, size_z: 30 });
    assert.equal(result.isError, false);
    assert.equal(textOf(result), 'Added Box1.');
    let objects = await inspect();
    assert.equal(objects.length, 1);
    assert.equal(objects[0].name, 'Box1');
    assert.equal(objects[0].type, 'Body');
    assert.equal(objects[0].valid, true);
    assert.ok(Math.abs(objects[0].volume - 6000) < 1e-6, String(objects[0].volume));
    assert.deepEqual([...objects[0].faces].sort(),
      ['Box1.back', 'Box1.bottom', 'Box1.front', 'Box1.left', 'Box1.right', 'Box1.top']);

    // Bad arguments are error results that name the argument, and change nothing.
    const bad = [
      [{ size_x: [1] }, "test_add_box: argument 'size_x' must be true or false, a number or a text, not array."],
      [{ size_y: null }, "test_add_box: argument 'size_y' must be true or false, a number or a text, not null."],
      [{ size_x: -1 }, "test_add_box: 'size_x' must be greater than zero."],
      [{ colour: 'red' }, "test_add_box: unknown argument 'colour'. Expected one of: size_x, size_y, size_z, name."],
      [{ name: 'Box1' }, "test_add_box: the name 'Box1' is taken."],
    ];
    for (const [args, message] of bad) {
      result = await call('test_add_box', args);
      assert.equal(result.isError, true, JSON.stringify(args));
      assert.equal(textOf(result), message);
    }
    assert.equal((await inspect()).length, 1);

    // One call is one undo step, even when its command runs others.
    result = await call('test_add_boxes', { count: 3, size: 5 });
    assert.equal(textOf(result), 'Added 3 boxes.');
    assert.deepEqual((await inspect()).map((o) => o.name), ['Box1', 'Box2', 'Box3', 'Box4']);
    result = await call('undo');
    assert.equal(result.isError, false, textOf(result));
    assert.deepEqual((await inspect()).map((o) => o.name), ['Box1']);
    result = await call('redo');
    assert.equal(result.isError, false, textOf(result));
    assert.deepEqual((await inspect()).map((o) => o.name), ['Box1', 'Box2', 'Box3', 'Box4']);

    // A new document is refused while there are unsaved changes.
    result = await call('new_project');
    assert.equal(result.isError, true);
    assert.match(textOf(result), /^The open document has unsaved changes\./);
    await call('undo');
    await call('undo');
    assert.equal(textOf(await call('undo')), 'Nothing to undo.');
    result = await call('new_project');
    assert.equal(result.isError, false, textOf(result));
    assert.equal(textOf(result), 'Started a new document.');
    assert.deepEqual(await inspect(), []);

    result = await call('test_inspect_sketch', { sketch: 'Sketch1' });
    assert.equal(result.isError, true);
    assert.equal(textOf(result), "No sketch named 'Sketch1' exists.");

    // Sketch editing: a rectangle broken into lines, and a refused trim.
    assert.equal(textOf(await call('create_sketch', { plane: 'XY' })), 'Created Sketch1.');
    await call('add_rectangle', { sketch: 'Sketch1', x1: 0, y1: 0, x2: 20, y2: 10 });
    result = await call('explode', { sketch: 'Sketch1', entity: 'Rectangle1' });
    assert.equal(textOf(result), 'Broke Rectangle1 into 4 pieces.');
    const exploded = JSON.parse(textOf(await call('test_inspect_sketch', { sketch: 'Sketch1' })));
    assert.deepEqual(exploded.entities.map((e) => e.name), ['Line1', 'Line2', 'Line3', 'Line4']);
    result = await call('trim', { sketch: 'Sketch1', entity: ';', x: 1, y: 1 });
    assert.equal(result.isError, true);
    assert.equal(textOf(result), 'trim: say which entity.');

    // A box with one edge rounded, then the round made smaller and the edit undone.
    assert.equal(textOf(await call('create_box', { width: 10, depth: 10, height: 10 })), 'Created Box1.');
    result = await call('fillet', { body: 'Box1', edges: 'Box1/Edge(Box1.front, Box1.right)', radius: 2 });
    assert.equal(textOf(result), 'Rounded 1 edge of Box1 (Fillet1).');
    const boxVolume = async () => (await inspect()).find((o) => o.name === 'Box1').volume;
    assert.ok(Math.abs((await boxVolume()) - (1000 - (4 - Math.PI) * 10)) < 1e-6);
    assert.ok((await inspect()).find((o) => o.name === 'Box1').faces.includes('Fillet1.round(Edge(Box1.front, Box1.right))'));
    assert.equal(textOf(await call('edit_feature', { feature: 'Fillet1', radius: 1 })), 'Edited Fillet1.');
    assert.ok(Math.abs((await boxVolume()) - (1000 - (1 - Math.PI / 4) * 10)) < 1e-6);
    assert.equal(textOf(await call('undo')), 'Undid edit_feature.');
    assert.ok(Math.abs((await boxVolume()) - (1000 - (4 - Math.PI) * 10)) < 1e-6);

    // The broken-up rectangle turned about Y, against which it lies: a cylinder of radius 20.
    result = await call('revolve', { sketch: 'Sketch1', axis: 'Y' });
    assert.equal(textOf(result), 'Created Body1 with Revolve1.');
    const cylinder = (await inspect()).find((o) => o.name === 'Body1');
    assert.ok(Math.abs(cylinder.volume - 4000 * Math.PI) < 1e-6 * 4000 * Math.PI, String(cylinder.volume));
    result = await call('edit_revolve', { feature: 'Revolve1', angle: 0 });
    assert.equal(result.isError, true);
    assert.equal(textOf(result), 'Revolve1: The angle must not be zero.');

    // An unknown tool is a protocol error that names it.
    await assert.rejects(call('make_coffee'), (error) => {
      assert.ok(error instanceof McpError, String(error));
      assert.equal(error.code, -32602);
      assert.match(error.message, /Unknown tool 'make_coffee'\./);
      return true;
    });
  } finally {
    await client.close();
  }
}

// What a client reads back: bodies, sketches, materials and measurements, with names and ids
// copied from one answer into the next call. None of the reading tools is an undo step.
async function readingSession() {
  const transport = new StdioClientTransport({ command: serverPath, args: [], stderr: 'inherit' });
  const client = new Client({ name: 'kestravacad-reading-client', version: '1.0.0' });
  await client.connect(transport);
  try {
    const { tools } = await client.listTools();
    const call = async (name, args = {}) => {
      const result = await client.callTool({ name, arguments: args });
      assert.equal(result.isError, false, `${name}: ${textOf(result)}`);
      return result;
    };
    const read = async (name, args = {}) => JSON.parse(textOf(await call(name, args)));
    const refused = async (name, args, message) => {
      const result = await client.callTool({ name, arguments: args });
      assert.equal(result.isError, true, `${name} ${JSON.stringify(args)}`);
      assert.equal(textOf(result), message);
    };
    const getBody = tools.find((tool) => tool.name === 'get_body');
    assert.deepEqual(Object.keys(getBody.inputSchema.properties), ['body', 'elements', 'offset', 'limit']);
    assert.match(getBody.description, /persistent names/);

    await call('create_sketch', { plane: 'XY' });
    await call('add_rectangle', { sketch: 'Sketch1', x1: 0, y1: 0, x2: 40, y2: 20 });
    let sketch = await read('get_sketch', { sketch: 'Sketch1' });
    const corner = sketch.entities[0].points.find((point) => point.name === 'Rectangle1.bottom_left');
    assert.deepEqual(corner, { name: 'Rectangle1.bottom_left', at: [0, 0] });
    assert.deepEqual(sketch.constraints, []);
    await call('add_constraint', { sketch: 'Sketch1', type: 'coincident', a: corner.name, b: 'Origin' });
    sketch = await read('get_sketch', { sketch: 'Sketch1' });
    assert.deepEqual(sketch.constraints,
      [{ id: 'Coincident1', kind: 'coincident', references: ['Rectangle1.bottom_left', 'Origin'] }]);
    assert.equal(sketch.freedom.free, 2);

    await call('add_circle', { sketch: 'Sketch1', cx: 20, cy: 10, diameter: 10 });
    await call('extrude', { sketch: 'Sketch1', distance: 5 });
    let body = (await read('get_body', { body: 'Body1' })).bodies[0];
    const hole = body.faces.find((face) => face.name === 'Extrude1.side.Circle1');
    assert.equal(hole.geometry, 'Cylinder');
    assert.equal(hole.radius, 5);
    const volume = 4000 - 125 * Math.PI;
    assert.ok(Math.abs(body.volume - volume) < 1e-6, String(body.volume));

    // Names copied from the answer are references: an edge to measure and to round, a face to
    // sketch on.
    const rim = body.edges.find((edge) => edge.geometry === 'Circle' && edge.name.includes('Extrude1.end'));
    assert.equal((await read('measure', { first: `Body1/${rim.name}` })).first.radius, 5);
    assert.equal(textOf(await call('fillet', { body: 'Body1', edges: rim.name, radius: 1 })),
      'Rounded 1 edge of Body1 (Fillet1).');
    const rounded = (await read('get_body', { body: 'Body1', elements: 'faces' })).bodies[0];
    assert.ok(rounded.volume < volume - 1e-3, String(rounded.volume));
    assert.equal(rounded.features.at(-1).name, 'Fillet1');
    await call('undo');
    const end = body.faces.find((face) => face.plane && face.plane.normal[2] === 1);
    assert.equal(end.name, 'Extrude1.end');
    await call('create_sketch', { on: `Body1/${end.name}` });
    await call('add_plane', { kind: 'offset', references: `Body1/${end.name}`, distance: 2 });
    const gap = await read('measure', { first: 'Plane1', second: `Body1/${end.name}` });
    assert.equal(gap.distance, 2);
    assert.equal(gap.angle, 0);

    // A material id copied from the list gives the mass get_body reports.
    const { materials, appearances } = await read('list_materials');
    assert.equal(materials.length, 44);
    assert.equal(appearances.length, 70);
    const brass = materials.find((material) => material.name === 'Brass C360');
    await call('set_material', { objects: 'Body1', material: brass.id });
    body = (await read('get_body', { body: 'Body1', elements: 'none' })).bodies[0];
    assert.equal(body.material.id, brass.id);
    assert.ok(Math.abs(body.mass - brass.density * body.volume * 1e-9) < 1e-12, String(body.mass));

    // A 10 mm box: its opposite faces are 10 apart and parallel; a corner is 0 from itself.
    await call('test_add_box', { size_x: 10, size_y: 10, size_z: 10 });
    const measured = await read('measure', { first: 'Box1/Box1.top', second: 'Box1/Box1.bottom' });
    assert.equal(measured.distance, 10);
    assert.equal(measured.angle, 0);
    const box = (await read('get_body', { body: 'Box1', elements: 'vertices', limit: 1 })).bodies[0];
    const vertex = `Box1/${box.vertices[0].name}`;
    assert.equal((await read('measure', { first: vertex, second: vertex })).distance, 0);

    // Bad input is refused and nothing is recorded: the last undo step is still the box.
    await refused('get_body', { body: 'Body9' }, "get_body: No object named 'Body9' exists.");
    await refused('get_body', { limit: 1e12 }, "get_body: 'limit' must be a whole number from 1 to 100000.");
    await refused('get_sketch', { sketch: 3 }, "get_sketch: 'sketch' must be a text.");
    await refused('measure', { first: 'Box1/Nowhere' }, "measure: 'Box1/Nowhere': Box1 has no element with that name now.");
    await refused('screenshot', {}, 'No window shows the document, so there is no view: screenshot and set_view need '
      + 'the KestravaCAD desktop program.');
    await refused('set_view', { name: 'top' }, 'No window shows the document, so there is no view: screenshot and '
      + 'set_view need the KestravaCAD desktop program.');
    assert.equal(textOf(await call('undo')), 'Undid test_add_box.');
  } finally {
    await client.close();
  }
}

// Writes raw bytes to a fresh server and collects its reply lines until `expected` have come.
async function rawExchange(chunks, expected) {
  const server = spawn(serverPath, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const replies = [];
  let pending = Buffer.alloc(0);
  const done = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`timed out after ${replies.length} replies`)), 60000);
    server.stdout.on('data', (data) => {
      pending = Buffer.concat([pending, data]);
      let end;
      while ((end = pending.indexOf(0x0a)) >= 0) {
        replies.push(pending.subarray(0, end));
        pending = pending.subarray(end + 1);
      }
      if (replies.length >= expected) {
        clearTimeout(timer);
        resolve();
      }
    });
    server.on('error', reject);
  });
  for (const chunk of chunks) {
    server.stdin.write(chunk);
  }
  await done;
  server.stdin.end();
  const code = await new Promise((resolve) => server.on('close', resolve));
  assert.equal(code, 0, 'the server exits cleanly at the end of its input');
  // Every reply is valid UTF-8 JSON.
  const decoder = new TextDecoder('utf-8', { fatal: true });
  return replies.map((bytes) => JSON.parse(decoder.decode(bytes)));
}

async function rawLines() {
  const line = (message) => JSON.stringify(message) + '\n';
  const overlong = Buffer.alloc(16 * 1024 * 1024 + 1, 0x20);
  const chunks = [
    line({ jsonrpc: '2.0', id: 1, method: 'initialize', params: { protocolVersion: '2025-06-18' } }),
    line({ jsonrpc: '2.0', method: 'notifications/initialized' }),
    'not json\n',
    line({ jsonrpc: '2.0', id: 2 }),
    line({ jsonrpc: '2.0', id: 3, method: 'resources/list' }),
    Buffer.concat([Buffer.from('{"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"caf'),
      Buffer.from([0xe9]), Buffer.from('"}}\r\n')]),
    overlong, Buffer.from('\n'),
    line({ jsonrpc: '2.0', id: 5, method: 'ping' }),
  ];
  const replies = await rawExchange(chunks, 7);
  assert.equal(replies.length, 7);
  assert.deepEqual(replies[0].result.protocolVersion, '2025-06-18');
  const errors = replies.slice(1, 6).map((reply) => [reply.id, reply.error.code]);
  assert.deepEqual(errors, [[null, -32700], [2, -32600], [3, -32601], [null, -32700], [null, -32600]]);
  assert.match(replies[5].error.message, /longer than 16777216 bytes/);
  assert.deepEqual(replies[6], { jsonrpc: '2.0', id: 5, result: {} });
}

// Sketch text through the real executable: letters in an installed font, and a missing font
// refused in words, with nothing but reply lines on standard output; then the letters as
// outlines, offset, mirrored and grouped.
async function sketchText() {
  const transport = new StdioClientTransport({ command: serverPath, args: [], stderr: 'inherit' });
  const client = new Client({ name: 'kestravacad-test-client', version: '1.0.0' });
  await client.connect(transport);
  try {
    const call = async (name, args) => {
      const result = await client.callTool({ name, arguments: args });
      return [result.isError, textOf(result)];
    };
    assert.deepEqual(await call('create_sketch', { plane: 'XY' }), [false, 'Created Sketch1.']);
    assert.deepEqual(await call('add_text', { sketch: 'Sketch1', text: 'H', height: 5, font: 'DejaVu Sans' }),
      [false, 'Added Text1 to Sketch1.']);
    assert.deepEqual(await call('add_text', { sketch: 'Sketch1', text: 'a', font: 'NoSuchFont' }),
      [true, "add_text: The font 'NoSuchFont' isn't installed."]);
    assert.deepEqual(await call('add_text', { sketch: 'Sketch1', text: 'b', path: 'Text1', font: 'NoSuchFont' }),
      [true, "The font 'NoSuchFont' isn't installed."]);
    assert.deepEqual(await call('add_text', { sketch: 'Sketch1', text: 'Pt', height: '12pt' }),
      [false, 'Added Text2 to Sketch1.']);
    const [, report] = await call('test_inspect_sketch', { sketch: 'Sketch1' });
    const [h, pt] = JSON.parse(report).entities;
    assert.ok(Math.abs(h.outline.box[3] - 5) < 1e-3, JSON.stringify(h.outline));
    assert.ok(Math.abs(pt.geometry.height - 4.2333) < 1e-4, String(pt.geometry.height));

    // The H becomes outlines (its twelve sides), which are offset as one chain, mirrored and
    // grouped; a text can't be mirrored.
    assert.deepEqual(await call('text_to_outlines', { sketch: 'Sketch1', entity: 'Text1' }),
      [false, 'Converted Text1 to 12 curves.']);
    const [, outlines] = await call('test_inspect_sketch', { sketch: 'Sketch1' });
    const sides = JSON.parse(outlines).entities.filter((e) => e.kind === 'Line').map((e) => e.name);
    assert.equal(sides.length, 12);
    assert.deepEqual(await call('offset', { sketch: 'Sketch1', entities: sides.join('; '), distance: -0.1 }),
      [false, 'Offset a chain of 12 curves.']);
    assert.deepEqual(await call('mirror', { sketch: 'Sketch1', entities: 'Text2', line: 'YAxis' }),
      [true, "Text can't be mirrored (its letters would read backwards): convert it to outlines first."]);
    assert.deepEqual(await call('mirror', { sketch: 'Sketch1', entities: 'Line1', line: 'YAxis' }),
      [false, 'Mirrored 1 entity across YAxis.']);
    assert.deepEqual(await call('group', { sketch: 'Sketch1', entities: 'Line1; Text2' }),
      [false, 'Grouped 2 entities as Group1.']);
    assert.deepEqual(await call('ungroup', { sketch: 'Sketch1', entities: 'Text2' }), [false, 'Ungrouped.']);
  } finally {
    await client.close();
  }
}

// Corners and patterns through the real executable: a corner filleted and undone, a pattern made,
// edited and refused, with the sketch read back.
async function cornersAndPatterns() {
  const transport = new StdioClientTransport({ command: serverPath, args: [], stderr: 'inherit' });
  const client = new Client({ name: 'kestravacad-test-client', version: '1.0.0' });
  await client.connect(transport);
  try {
    const call = async (name, args = {}) => {
      const result = await client.callTool({ name, arguments: args });
      return [result.isError, textOf(result)];
    };
    const sketch = async () => JSON.parse((await call('test_inspect_sketch', { sketch: 'Sketch1' }))[1]);
    assert.deepEqual(await call('create_sketch', { plane: 'XY' }), [false, 'Created Sketch1.']);
    await call('add_line', { sketch: 'Sketch1', x1: 0, y1: 0, x2: 10, y2: 0 });
    await call('add_line', { sketch: 'Sketch1', x1: 10, y1: 0, x2: 10, y2: 10 });
    const drawn = await sketch();
    assert.deepEqual(await call('sketch_fillet', { sketch: 'Sketch1', corner: 'Line1.end', radius: 5 }),
      [false, 'Filleted Line1.end with Arc1.']);
    assert.deepEqual((await sketch()).entities.map((e) => e.name), ['Line1', 'Line2', 'Point1', 'Arc1']);
    assert.deepEqual(await call('undo'), [false, 'Undid sketch_fillet.']);
    assert.deepEqual(await sketch(), drawn);
    assert.deepEqual(await call('sketch_chamfer', { sketch: 'Sketch1', corner: 'Line1', distance: 1 }),
      [true, 'Line1 is not a corner where exactly two lines meet.']);

    await call('add_circle', { sketch: 'Sketch1', cx: 0, cy: 20, radius: 1 });
    assert.deepEqual(await call('sketch_pattern_rectangular', { sketch: 'Sketch1', entities: 'Circle1', count: 3 }),
      [false, 'Patterned 1 entity into 3 copies. (Pattern1)']);
    assert.deepEqual(await call('edit_sketch_pattern', { sketch: 'Sketch1', pattern: 'Pattern1', count: 5, spacing: '0.5in' }),
      [false, 'Remade Pattern1: Patterned 1 entity into 5 copies.']);
    const patterns = (await sketch()).patterns;
    assert.deepEqual(patterns, [{ id: 'Pattern1', command: 'sketch_pattern_rectangular',
      arguments: [['entities', 'Circle1'], ['count', 5], ['spacing', '0.5in']],
      copies: ['Circle2', 'Circle3', 'Circle4', 'Circle5'] }]);
    assert.deepEqual(await call('sketch_pattern_circular', { sketch: 'Sketch1', entities: 'Circle1', count: 2.5 }),
      [true, 'sketch_pattern_circular: counts must be whole numbers from 1 to 1000.']);
  } finally {
    await client.close();
  }
}

// Deleting, renaming, rolling back and hiding through the real executable; refusals are error
// results and undo brings every object back with its id.
async function historyEditing() {
  const transport = new StdioClientTransport({ command: serverPath, args: [], stderr: 'inherit' });
  const client = new Client({ name: 'kestravacad-test-client', version: '1.0.0' });
  await client.connect(transport);
  try {
    const call = async (name, args = {}) => {
      const result = await client.callTool({ name, arguments: args });
      return [result.isError, textOf(result)];
    };
    const inspect = async () => JSON.parse((await call('test_inspect_document'))[1]);
    await call('create_sketch', { plane: 'XY' });
    await call('add_rectangle', { sketch: 'Sketch1', x1: 0, y1: 0, x2: 20, y2: 10 });
    assert.deepEqual(await call('extrude', { sketch: 'Sketch1', distance: 5 }), [false, 'Created Body1 with Extrude1.']);
    assert.deepEqual(await call('create_box', { width: 5, depth: 5, height: 5, x: 40 }), [false, 'Created Box1.']);
    const before = await inspect();

    assert.deepEqual(await call('delete_object', { object: 'Sketch1' }),
      [true, 'Sketch1 is used by Extrude1; delete that first, or delete with its dependents.']);
    assert.deepEqual(await call('delete_object', { object: 'sketch1', with_dependents: true }),
      [false, 'Deleted Sketch1 and what used it.']);
    assert.deepEqual((await inspect()).objects.map((o) => o.name), ['Box1']);
    assert.deepEqual(await call('undo'), [false, 'Undid delete_object.']);
    assert.deepEqual(await inspect(), before);

    assert.deepEqual(await call('roll_back', { to: 'extrude1' }), [false, 'Rolled back to before Extrude1.']);
    assert.equal((await inspect()).rollback, 'Extrude1');
    assert.deepEqual(await call('rename_object', { object: 'Box1', name: 'Body1' }),
      [false, "Renamed Box1 to Body1 2 ('Body1' was taken)."]);
    assert.deepEqual(await call('set_visibility', { object: 'body1 2', visible: false }), [false, 'Hid Box1.']);
    assert.deepEqual(await call('set_units', { length: 'FEET' }), [false, 'Units: Feet.']);
    assert.deepEqual(await call('set_units', { length: 'yd' }),
      [true, "set_units: 'length' must be one of mm, cm, m, in, ft."]);
    for (let i = 0; i < 4; ++i) {
      assert.equal((await call('undo'))[0], false);
    }
    assert.deepEqual(await inspect(), before);
  } finally {
    await client.close();
  }
}

// Model exchange: a STEP sample of Debian's occt-misc in and out again. Nothing the kernel's
// translators print may reach the protocol's standard output.
async function modelExchange() {
  // Raw lines first: every line on standard output must be a reply.
  const line = (message) => JSON.stringify(message) + '\n';
  const stepPath = '/usr/share/opencascade/data/step/screw.step';
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kcad-mcp-exchange-'));
  const tool = (id, name, args) => line({ jsonrpc: '2.0', id, method: 'tools/call', params: { name, arguments: args } });
  const replies = await rawExchange([
    line({ jsonrpc: '2.0', id: 1, method: 'initialize', params: { protocolVersion: '2025-06-18' } }),
    line({ jsonrpc: '2.0', method: 'notifications/initialized' }),
    tool(2, 'import_model', { path: stepPath }),
    tool(3, 'export_model', { path: path.join(folder, 'raw.step') }),
    tool(4, 'export_model', { path: path.join(folder, 'raw.stl') }),
    line({ jsonrpc: '2.0', id: 5, method: 'ping' }),
  ], 5);
  assert.deepEqual(replies.map((reply) => reply.id), [1, 2, 3, 4, 5]);
  assert.equal(replies[1].result.content[0].text, 'Imported 1 body.');
  assert.equal(replies[2].result.isError, false);
  assert.equal(replies[3].result.isError, false);

  const transport = new StdioClientTransport({ command: serverPath, args: [], stderr: 'ignore' });
  const client = new Client({ name: 'kestravacad-test-client', version: '1.0.0' });
  await client.connect(transport);
  try {
    const call = async (name, args = {}) => {
      const result = await client.callTool({ name, arguments: args });
      return [result.isError, textOf(result)];
    };
    assert.deepEqual(await call('import_model', { path: '/usr/share/opencascade/data/step/screw.step' }),
      [false, 'Imported 1 body.']);
    const body = JSON.parse((await call('get_body', { body: 'Body1', elements: 'none' }))[1]).bodies[0];
    assert.equal(body.label, 'the product name');
    assert.ok(Math.abs(body.volume - 3788.2706) < 1e-3, String(body.volume));
    const out = path.join(folder, 'screw.stp');
    assert.deepEqual(await call('export_model', { path: out }), [false, `Exported 1 body to ${out}.`]);
    assert.deepEqual(await call('import_model', { path: out }), [false, 'Imported 1 body.']);
    const again = JSON.parse((await call('get_body', { body: 'Body2', elements: 'none' }))[1]).bodies[0];
    assert.equal(again.label, 'the product name');
    assert.deepEqual(await call('import_model', { path: 'a.obj' }),
      [true, 'import_model: a .step, .stp or .stl file, please.']);
  } finally {
    await client.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The footprint library through the real executable, in a data folder of its own: a sketch saved as
// a footprint, listed, placed into two sketches (one turned), both placements undone, the footprint
// deleted, and the copies redone all the same.
async function footprints() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kcad-mcp-footprints-'));
  const transport = new StdioClientTransport({ command: serverPath, args: [], stderr: 'inherit',
    env: { ...process.env, KESTRAVACAD_DATA_DIR: folder } });
  const client = new Client({ name: 'kestravacad-test-client', version: '1.0.0' });
  await client.connect(transport);
  try {
    const call = async (name, args = {}) => {
      const result = await client.callTool({ name, arguments: args });
      return [result.isError, textOf(result)];
    };
    const sketch = async (name) => JSON.parse((await call('test_inspect_sketch', { sketch: name }))[1]);
    await call('create_sketch', { plane: 'XY' });
    await call('add_line', { sketch: 'Sketch1', x1: -5, y1: 0, x2: 5, y2: 0 });
    await call('add_constraint', { sketch: 'Sketch1', type: 'horizontal', a: 'Line1' });
    await call('add_circle', { sketch: 'Sketch1', cx: -5, cy: 5, radius: 1 });
    await call('add_circle', { sketch: 'Sketch1', cx: 5, cy: 5, radius: 1 });
    assert.deepEqual(await call('add_constraint',
      { sketch: 'Sketch1', type: 'distance', a: 'Circle1.center', b: 'Circle2.center', value: 10 }),
    [false, 'Added Distance1 to Sketch1.']);
    assert.deepEqual(await call('save_footprint', { sketch: 'Sketch1', name: 'Switch' }),
      [false, "Saved footprint 'Switch' (3 entities, 2 constraints)."]);
    const file = path.join(folder, 'footprints', 'Switch.footprint.json');
    assert.deepEqual(Object.keys(JSON.parse(fs.readFileSync(file, 'utf8'))),
      ['format', 'version', 'name', 'entities', 'constraints']);
    assert.deepEqual(JSON.parse((await call('list_footprints'))[1]), { folder: path.join(folder, 'footprints'),
      footprints: [{ name: 'Switch', description: '', entities: 3, constraints: 2 }] });

    await call('create_sketch', { plane: 'XY' });
    await call('create_sketch', { plane: 'XY' });
    assert.deepEqual(await call('place_footprint', { sketch: 'Sketch2', footprint: 'switch', x: 10, y: 0 }),
      [false, "Placed 'Switch' in Sketch2; its reference point is Point1."]);
    assert.deepEqual(await call('place_footprint', { sketch: 'Sketch3', footprint: 'switch', angle: 45 }),
      [false, "Placed 'Switch' in Sketch3; its reference point is Point1. 1 horizontal/vertical constraint(s) "
        + "couldn't follow the angle and were left out."]);
    const placed = [await sketch('Sketch2'), await sketch('Sketch3')];
    assert.deepEqual(placed[0].entities.map((e) => e.name), ['Point1', 'Line1', 'Circle1', 'Circle2']);
    assert.deepEqual(await call('place_footprint', { sketch: 'Sketch2', footprint: 'Switch', angle: '45' }),
      [true, "place_footprint: 'angle' must be a number of degrees."]);
    assert.deepEqual(await call('undo'), [false, 'Undid place_footprint.']);
    assert.deepEqual(await call('undo'), [false, 'Undid place_footprint.']);
    assert.deepEqual((await sketch('Sketch2')).entities, []);
    assert.deepEqual(await call('delete_footprint', { name: 'Switch' }), [false, "Deleted footprint 'Switch'."]);
    assert.ok(!fs.existsSync(file));
    await call('redo');
    await call('redo');
    assert.deepEqual([await sketch('Sketch2'), await sketch('Sketch3')], placed);
  } finally {
    await client.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

await sdkSession();
await footprints();
await readingSession();
await modelExchange();
await rawLines();
await sketchText();
await cornersAndPatterns();
await historyEditing();
console.log('MCP stdio client test passed');
