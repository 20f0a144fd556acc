// `vesk lsp` through the client library VS Code's own client is built on:
// the server binary is $VESK (else the default build's), started afresh
// for each test.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const require = createRequire(import.meta.url);
const rpc = require('vscode-jsonrpc/node');
const protocol = require('vscode-languageserver-protocol');

const here = path.dirname(fileURLToPath(import.meta.url));
const vesk = process.env.VESK ?? path.join(here, '../../../build/tools/vesk');
const uri = 'file:///work/doc.vesk';

// Servers a failed test left running.
const children = [];
after(() => children.forEach((child) => child.kill()));

// A server and a connection to it, initialized with `encodings` offered
// and the client capabilities `more`.
async function start(encodings, more = {}) {
  const child = spawn(vesk, ['lsp'], { stdio: ['pipe', 'pipe', 'inherit'] });
  children.push(child);
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout), new rpc.StreamMessageWriter(child.stdin));
  const diagnostics = [];
  const messages = [];
  connection.onNotification(protocol.PublishDiagnosticsNotification.type, (p) => diagnostics.push(p));
  connection.onNotification(protocol.ShowMessageNotification.type, (p) => messages.push(p));
  connection.listen();
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const init = await connection.sendRequest(protocol.InitializeRequest.type, {
    processId: process.pid, rootUri: null,
    capabilities: { ...(encodings ? { general: { positionEncodings: encodings } } : {}), ...more },
  });
  connection.sendNotification(protocol.InitializedNotification.type, {});
  const server = {
    connection, init, diagnostics, messages, exited,
    open(text) {
      connection.sendNotification(protocol.DidOpenTextDocumentNotification.type,
        { textDocument: { uri, languageId: 'vesk', version: 1, text } });
      return server.nextDiagnostics(1);
    },
    async nextDiagnostics(count) {
      while (diagnostics.length < count) await new Promise((r) => setTimeout(r, 5));
      return diagnostics[count - 1].diagnostics;
    },
    request(type, params) { return connection.sendRequest(type, { textDocument: { uri }, ...params }); },
    async stop() {
      assert.equal(await connection.sendRequest(protocol.ShutdownRequest.type), null);
      connection.sendNotification(protocol.ExitNotification.type);
      assert.equal(await exited, 0);
      connection.dispose();
    },
  };
  return server;
}

// The text with LSP edits applied; JavaScript strings count UTF-16 units,
// as the default encoding does.
function apply(text, edits) {
  const starts = [0];
  for (const m of text.matchAll(/\r\n|\r|\n/g)) starts.push(m.index + m[0].length);
  const at = (p) => starts[p.line] + p.character;
  for (const e of [...edits].sort((a, b) => at(b.range.start) - at(a.range.start))) {
    text = text.slice(0, at(e.range.start)) + e.newText + text.slice(at(e.range.end));
  }
  return text;
}

const sample = `# who runs it
name "order service"
upstream { # dropped
\tprimary db1
\t# the spare
\tfallback db2
}
features [
\taudit
\t"rate limits"
]
staff [
\tname role
\tAnn owner
]
quotas [
\tkey reads
\tfree 100
\tpro 10000
]
`;

test('diagnostics: the error over its token, in UTF-16 and UTF-8', async (t) => {
  // The error line holds tabs, a two-byte, a three-byte and a four-byte
  // character before the offending token.
  const line = '\tb\t"é€😀" c "open';
  const cases = [
    { name: 'utf-16 by default', encodings: undefined, expect: 'utf-16', start: 12, end: 17 },
    { name: 'utf-8 when offered', encodings: ['utf-8', 'utf-16'], expect: 'utf-8', start: 17, end: 22 },
    { name: 'utf-16 when utf-8 is not offered', encodings: ['utf-32', 'utf-16'], expect: 'utf-16', start: 12, end: 17 },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const server = await start(c.encodings);
      assert.equal(server.init.capabilities.positionEncoding, c.expect);
      for (const newline of ['\n', '\r\n']) {
        server.diagnostics.length = 0;
        const [error, ...rest] = await server.open(`a 1${newline}${line}${newline}`);
        assert.deepEqual(rest, []);
        assert.equal(error.severity, 1);
        assert.equal(error.message, 'unterminated string');
        assert.equal(error.code, 'UnterminatedString');
        assert.deepEqual(error.range, {
          start: { line: 1, character: c.start }, end: { line: 1, character: c.end } });
      }
      await server.stop();
    });
  }
});

test('diagnostics: comment warnings as vesk check prints them, cleared by a fix', async () => {
  const server = await start();
  const warnings = await server.open('\ufeffa 1 # after\nb {\n}\n');
  assert.deepEqual(warnings.map((d) => [d.severity, d.range.start.line, d.range.start.character, d.message]), [
    [2, 0, 0, 'the file starts with a UTF-8 byte-order mark, which is read as part of the first key'],
    [2, 0, 5, 'a comment at the end of a line moves above the next entry'],
  ]);
  server.connection.sendNotification(protocol.DidChangeTextDocumentNotification.type,
    { textDocument: { uri, version: 2 }, contentChanges: [{ text: 'a 1\n' }] });
  assert.deepEqual(await server.nextDiagnostics(2), []);
  const duplicate = 'a 1\na 2\n';
  server.connection.sendNotification(protocol.DidChangeTextDocumentNotification.type,
    { textDocument: { uri, version: 3 }, contentChanges: [{ text: duplicate }] });
  const [error] = await server.nextDiagnostics(3);
  assert.equal(error.message, "duplicate key 'a'");
  assert.deepEqual(error.range, { start: { line: 1, character: 0 }, end: { line: 1, character: 1 } });
  await server.stop();
});

test('formatting: the client chooses the indentation; line endings and comments are kept', async (t) => {
  const text = 'a {\nb 1\n  c [\nx\n]\n}\n';
  const cases = [
    { name: 'tabs', options: { tabSize: 4, insertSpaces: false }, input: text, want: 'a {\n\tb 1\n\n\tc [\n\t\tx\n\t]\n}\n' },
    { name: 'two spaces', options: { tabSize: 2, insertSpaces: true }, input: text, want: 'a {\n  b 1\n\n  c [\n    x\n  ]\n}\n' },
    { name: 'CR LF', options: { tabSize: 1, insertSpaces: true }, input: text.replaceAll('\n', '\r\n'),
      want: 'a {\r\n b 1\r\n\r\n c [\r\n  x\r\n ]\r\n}\r\n' },
    { name: 'every comment line kept', options: { tabSize: 4, insertSpaces: false },
      input: 'a { # on the brace\nb 1\n}\n# after the end\n', want: '# on the brace\na {\n\tb 1\n}\n# after the end\n' },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const server = await start();
      await server.open(c.input);
      const edits = await server.request(protocol.DocumentFormattingRequest.type, { options: c.options });
      assert.equal(apply(c.input, edits), c.want);
      await server.stop();
    });
  }
  await t.test('a document that does not parse', async () => {
    const server = await start();
    await server.open('a {\n');
    const edits = await server.request(protocol.DocumentFormattingRequest.type,
      { options: { tabSize: 2, insertSpaces: true } });
    assert.equal(edits, null);
    while (server.messages.length === 0) await new Promise((r) => setTimeout(r, 5));
    assert.equal(server.messages[0].message, "vesk: not formatted: 2:1: error: expected '}', got end of file");
    await server.stop();
  });
});

test('range formatting: only the entries the range touches, each in its place', async (t) => {
  const text = 'a   1\nb {\n  # keep me\n    c    2\n      d [\n x\n   ]\n}\ne    3\n';
  const tabs = { tabSize: 4, insertSpaces: false };
  const cases = [
    { name: 'a cursor on an entry in a block', text, from: [3, 6], to: [3, 6],
      want: 'a   1\nb {\n  # keep me\n    c 2\n      d [\n x\n   ]\n}\ne    3\n' },
    { name: 'two top entries, comments inside kept', text, from: [0, 0], to: [1, 1],
      want: 'a 1\nb {\n\t# keep me\n\tc 2\n\n\td [\n\t\tx\n\t]\n}\ne    3\n' },
    { name: 'a list inside a block, indented as it stands', text, from: [4, 6], to: [4, 7],
      want: 'a   1\nb {\n  # keep me\n    c    2\n      d [\n      \tx\n      ]\n}\ne    3\n' },
    { name: 'CR LF', text: 'k {\r\n x  1\r\n}\r\n', from: [0, 0], to: [0, 0], want: 'k {\r\n\tx 1\r\n}\r\n' },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const server = await start();
      await server.open(c.text);
      const edits = await server.request(protocol.DocumentRangeFormattingRequest.type, { options: tabs,
        range: { start: { line: c.from[0], character: c.from[1] }, end: { line: c.to[0], character: c.to[1] } } });
      assert.equal(apply(c.text, edits), c.want);
      await server.stop();
    });
  }
  await t.test('an entry whose comment the canonical form would drop is left, and said so', async () => {
    const server = await start();
    const dropping = 'x { # on the bracket\n  y    1\n}\nz    2\n';
    await server.open(dropping);
    const edits = await server.request(protocol.DocumentRangeFormattingRequest.type, { options: tabs,
      range: { start: { line: 0, character: 0 }, end: { line: 3, character: 0 } } });
    assert.equal(apply(dropping, edits), 'x { # on the bracket\n  y    1\n}\nz 2\n');
    while (server.messages.length === 0) await new Promise((r) => setTimeout(r, 5));
    assert.equal(server.messages[0].message, 'vesk: left as written, as formatting would lose a comment in: x');
    await server.stop();
  });
});

test('document symbols: the nested outline', async () => {
  const server = await start();
  await server.open(sample);
  const symbols = await server.request(protocol.DocumentSymbolRequest.type, {});
  const shape = (list) => list.map((s) => [s.name, s.kind, s.detail ?? null, ...(s.children ? [shape(s.children)] : [])]);
  const K = protocol.SymbolKind;
  assert.deepEqual(shape(symbols), [
    ['name', K.Property, 'order service'],
    ['upstream', K.Object, null, [['primary', K.Property, 'db1'], ['fallback', K.Property, 'db2']]],
    ['features', K.Array, null, [['0', K.String, 'audit'], ['1', K.String, 'rate limits']]],
    ['staff', K.Struct, null, [['name', K.Field, 'name'], ['role', K.Field, 'role']]],
    ['quotas', K.Struct, null, [['free', K.Key, 'free 100'], ['pro', K.Key, 'pro 10000']]],
  ]);
  assert.deepEqual(symbols[1].range, { start: { line: 2, character: 0 }, end: { line: 6, character: 1 } });
  assert.deepEqual(symbols[1].selectionRange, { start: { line: 2, character: 0 }, end: { line: 2, character: 8 } });
  await server.stop();
});

test('folding ranges: containers and runs of comment lines', async () => {
  const server = await start();
  await server.open(`# one\n# two\n${sample}`);
  const ranges = await server.request(protocol.FoldingRangeRequest.type, {});
  assert.deepEqual(ranges.map((r) => [r.startLine, r.endLine, r.kind ?? null]).sort((a, b) => a[0] - b[0]), [
    [0, 2, 'comment'], [4, 7, null], [9, 11, null], [13, 15, null], [17, 20, null],
  ]);
  await server.stop();
});

test('hover: the path vesk get takes, the kind and the comment', async (t) => {
  const cases = [
    { name: 'a key in a block', at: { line: 5, character: 3 }, want: '`upstream.fallback` string\n\nthe spare' },
    { name: 'a block', at: { line: 2, character: 2 }, want: '`upstream` block' },
    { name: 'a list item', at: { line: 9, character: 5 }, want: '`features.1` string' },
    { name: 'a table cell', at: { line: 13, character: 6 }, want: '`staff.0.role` cell' },
    { name: 'a keyed row', at: { line: 18, character: 1 }, want: '`quotas.pro` row' },
    { name: 'the top comment', at: { line: 1, character: 0 }, want: '`name` string\n\nwho runs it' },
  ];
  const server = await start();
  await server.open(sample);
  for (const c of cases) {
    await t.test(c.name, async () => {
      const hover = await server.request(protocol.HoverRequest.type, { position: c.at });
      assert.equal(hover.contents.value, c.want);
    });
  }
  assert.equal(await server.request(protocol.HoverRequest.type, { position: { line: 99, character: 0 } }), null);
  await server.stop();
});

// A range as "line:character-line:character", to compare chains at a glance.
const at = (r) => `${r.start.line}:${r.start.character}-${r.end.line}:${r.end.character}`;

test('selection ranges: token, entry, entry with its comment, container, up to the document', async () => {
  const server = await start();
  await server.open(sample);
  const chains = await server.request(protocol.SelectionRangeRequest.type, { positions: [
    { line: 5, character: 3 }, { line: 13, character: 6 }, { line: 4, character: 4 }, { line: 7, character: 9 }] });
  const flat = (s) => (s ? [at(s.range), ...flat(s.parent)] : []);
  assert.deepEqual(chains.map(flat), [
    // fallback: its key, key and value, with its comment line, the block's braces, the block's entry
    ['5:1-5:9', '5:1-5:13', '4:1-5:13', '2:9-6:1', '2:0-6:1', '0:0-20:0'],
    // a table cell: the cell, its row, the table, its entry
    ['13:5-13:10', '13:1-13:10', '11:6-14:1', '11:0-14:1', '0:0-20:0'],
    // on the comment: the comment, then its entry with it
    ['4:1-4:12', '4:1-5:13', '2:9-6:1', '2:0-6:1', '0:0-20:0'],
    // an opening bracket: the bracket, the list, its entry
    ['7:9-7:10', '7:9-10:1', '7:0-10:1', '0:0-20:0'],
  ]);
  await server.stop();
});

test('semantic tokens: keys, values, comments, names, row keys and cells, full and by range', async () => {
  const server = await start();
  const { legend } = server.init.capabilities.semanticTokensProvider;
  await server.open(sample);
  // Five numbers a token, line and start relative to the token before.
  const decode = ({ data }) => {
    const out = [];
    for (let i = 0, line = 0, character = 0; i < data.length; i += 5) {
      character = data[i] === 0 ? character + data[i + 1] : data[i + 1];
      line += data[i];
      out.push([line, character, data[i + 2], legend.tokenTypes[data[i + 3]]]);
    }
    return out;
  };
  const full = decode(await server.request(protocol.SemanticTokensRequest.type, {}));
  assert.deepEqual(full, [
    [0, 0, 13, 'comment'], [1, 0, 4, 'property'], [1, 5, 15, 'string'],
    [2, 0, 8, 'property'], [2, 11, 9, 'comment'], [3, 1, 7, 'property'], [3, 9, 3, 'string'],
    [4, 1, 11, 'comment'], [5, 1, 8, 'property'], [5, 10, 3, 'string'],
    [7, 0, 8, 'property'], [8, 1, 5, 'string'], [9, 1, 13, 'string'],
    [11, 0, 5, 'property'], [12, 1, 4, 'type'], [12, 6, 4, 'type'], [13, 1, 3, 'string'], [13, 5, 5, 'string'],
    [15, 0, 6, 'property'], [16, 1, 3, 'keyword'], [16, 5, 5, 'type'],
    [17, 1, 4, 'enumMember'], [17, 6, 3, 'string'], [18, 1, 3, 'enumMember'], [18, 5, 5, 'string'],
  ]);
  const range = decode(await server.request(protocol.SemanticTokensRangeRequest.type,
    { range: { start: { line: 16, character: 0 }, end: { line: 17, character: 5 } } }));
  assert.deepEqual(range, full.filter(([line]) => line === 16 || line === 17).slice(0, 3));
  await server.stop();
});

test('rename: one key token, quoted only when it must be; refused on no key or a taken one', async (t) => {
  const server = await start();
  assert.deepEqual(server.init.capabilities.renameProvider, { prepareProvider: true });
  await server.open(sample);
  const renames = [
    { name: 'a block key, to words', at: { line: 5, character: 3 }, to: 'spare host', want: ['5:1-5:9', '"spare host"'] },
    { name: 'a keyed row key', at: { line: 18, character: 1 }, to: 'team', want: ['18:1-18:4', 'team'] },
    { name: 'a top key, to the word a header takes', at: { line: 1, character: 4 }, to: 'key', want: ['1:0-1:4', '"key"'] },
    { name: 'a key taken in its block', at: { line: 3, character: 2 }, to: 'fallback', error: "'fallback' is already a key of this block" },
    { name: 'a row key taken in its table', at: { line: 17, character: 2 }, to: 'pro', error: "'pro' is already a key of this keyed table" },
    { name: 'a value', at: { line: 3, character: 10 }, to: 'x', error: 'there is no key to rename here' },
    { name: 'a plain table row', at: { line: 13, character: 1 }, to: 'x', error: 'there is no key to rename here' },
  ];
  for (const c of renames) {
    await t.test(c.name, async () => {
      const request = server.request(protocol.RenameRequest.type, { position: c.at, newName: c.to });
      if (c.error) {
        await assert.rejects(request, { code: -32803, message: c.error });
        return;
      }
      const edits = (await request).changes[uri];
      assert.deepEqual(edits.map((e) => [at(e.range), e.newText]), [c.want]);
    });
  }
  const prepared = await server.request(protocol.PrepareRenameRequest.type, { position: { line: 5, character: 9 } });
  assert.deepEqual([at(prepared.range), prepared.placeholder], ['5:1-5:9', 'fallback']);
  await assert.rejects(server.request(protocol.PrepareRenameRequest.type, { position: { line: 0, character: 3 } }),
    { code: -32803 });
  await server.stop();
});

test('code action: sort keys of the block under the cursor and of the document', async () => {
  const server = await start();
  const text = 'z 1\n\nb {\n\ty {\n\t\tq 1\n\t\tp 2\n\t}\n\tx 3\n}\na 0\n';
  await server.open(text);
  const actions = await server.request(protocol.CodeActionRequest.type, {
    range: { start: { line: 4, character: 2 }, end: { line: 4, character: 2 } }, context: { diagnostics: [] } });
  const result = Object.fromEntries(actions.map((a) => [a.kind, apply(text, a.edit.changes[uri])]));
  assert.deepEqual(actions.map((a) => a.title), ['Sort keys of block b.y', 'Sort keys of the whole document']);
  assert.equal(result['refactor.rewrite'], 'z 1\n\nb {\n\ty {\n\t\tp 2\n\t\tq 1\n\t}\n\tx 3\n}\na 0\n');
  // Entries move as their lines; the blank line between the first two stays.
  assert.equal(result['source.sortKeys'], 'a 0\n\nz 1\nb {\n\tx 3\n\ty {\n\t\tp 2\n\t\tq 1\n\t}\n}\n');
  const only = await server.request(protocol.CodeActionRequest.type, {
    range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } },
    context: { diagnostics: [], only: ['source'] } });
  assert.deepEqual(only.map((a) => a.kind), ['source.sortKeys']);
  await server.stop();
});

test('code action: sorting moves whole entries with their own comments, each entry\'s bytes kept', async (t) => {
  const sortAt = async (server, text, line) => {
    await server.open(text);
    const actions = await server.request(protocol.CodeActionRequest.type, {
      range: { start: { line, character: 1 }, end: { line, character: 1 } }, context: { diagnostics: [] } });
    return actions.map((a) => [a.title, apply(text, a.edit.changes[uri])]);
  };
  await t.test('a comment apart from its entry stays; a last line without a break moves with one', async () => {
    const server = await start();
    const text = "# banner, apart\n\n# zeta's own\nzeta 1   # after zeta\nalpha {\n\t# keep\n\tc 3\n\tb 2\n}\nmid 2";
    assert.deepEqual(await sortAt(server, text, 6), [
      ['Sort keys of block alpha',
        "# banner, apart\n\n# zeta's own\nzeta 1   # after zeta\nalpha {\n\tb 2\n\t# keep\n\tc 3\n}\nmid 2"],
      ['Sort keys of the whole document',
        "# banner, apart\n\nmid 2\n# zeta's own\nzeta 1   # after zeta\nalpha {\n\tb 2\n\t# keep\n\tc 3\n}"],
    ]);
    await server.stop();
  });
  await t.test('entries that share a line: the block in canonical form, as the title says', async () => {
    const server = await start();
    const text = 'k {\n\tb 1 a 2\n}\nz {\n\ty 1 x 2 }\n';
    assert.deepEqual(await sortAt(server, text, 1), [
      ['Sort keys of block k (in canonical form: entries share lines)', 'k {\n\ta 2\n\tb 1\n}\nz {\n\ty 1 x 2 }\n'],
      ['Sort keys of the whole document (2 blocks in canonical form: entries share lines)',
        'k {\n\ta 2\n\tb 1\n}\nz {\n\tx 2\n\ty 1\n}\n'],
    ]);
    await server.stop();
  });
});

test('code action: the edit comes when asked for, from a client that resolves', async () => {
  const server = await start(undefined, { textDocument: { codeAction: { resolveSupport: { properties: ['edit'] } } } });
  assert.equal(server.init.capabilities.codeActionProvider.resolveProvider, true);
  const text = 'b {\n\ty 1\n\tx 2\n}\n';
  await server.open(text);
  const actions = await server.request(protocol.CodeActionRequest.type, {
    range: { start: { line: 1, character: 1 }, end: { line: 1, character: 1 } }, context: { diagnostics: [] } });
  assert.deepEqual(actions.map((a) => [a.title, a.edit]), [
    ['Sort keys of block b', undefined], ['Sort keys of the whole document', undefined]]);
  const resolved = await server.connection.sendRequest(protocol.CodeActionResolveRequest.type, actions[0]);
  assert.equal(apply(text, resolved.edit.changes[uri]), 'b {\n\tx 2\n\ty 1\n}\n');
  // Once the text has changed, the action is stale and gets no edit.
  server.connection.sendNotification(protocol.DidChangeTextDocumentNotification.type,
    { textDocument: { uri, version: 2 }, contentChanges: [{ text: 'a 1\n' }] });
  await server.nextDiagnostics(2);
  const stale = await server.connection.sendRequest(protocol.CodeActionResolveRequest.type, actions[1]);
  assert.equal(stale.edit, undefined);
  await server.stop();
});

test('edits never split a character: two keys that share their first byte', async () => {
  const server = await start();
  const text = 'é 2\nè 1\n';  // U+00E9 and U+00E8: C3 A9 and C3 A8
  await server.open(text);
  const [action] = await server.request(protocol.CodeActionRequest.type, {
    range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } }, context: { diagnostics: [] } });
  assert.deepEqual(action.edit.changes[uri][0].range.start, { line: 0, character: 0 });
  assert.equal(apply(text, action.edit.changes[uri]), 'è 1\né 2\n');
  await server.stop();
});

// Raw bytes to a fresh server, and the messages it answers with.
async function exchange(bytes) {
  const child = spawn(vesk, ['lsp'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const chunks = [];
  child.stdout.on('data', (c) => chunks.push(c));
  const code = new Promise((resolve) => child.on('exit', resolve));
  child.stdin.end(Buffer.concat(bytes.map((b) => (typeof b === 'string' ? Buffer.from(b) : b))));
  const status = await code;
  const replies = [];
  let out = Buffer.concat(chunks);
  while (out.length) {
    const end = out.indexOf('\r\n\r\n');
    const length = Number(/Content-Length: (\d+)/.exec(out.subarray(0, end).toString())[1]);
    replies.push(JSON.parse(out.subarray(end + 4, end + 4 + length).toString()));
    out = out.subarray(end + 4 + length);
  }
  return { status, replies };
}

const framed = (body) => {
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  return `Content-Length: ${Buffer.byteLength(text)}\r\n\r\n${text}`;
};
const initialize = framed({ jsonrpc: '2.0', id: 0, method: 'initialize', params: { capabilities: {} } });

test('malformed input gets the error the protocol prescribes, and the server goes on', async (t) => {
  const cases = [
    { name: 'a body that is not JSON', send: [framed('{"jsonrpc": "2.0", "id": 1,')], code: -32700, id: null },
    { name: 'a header without Content-Length', send: ['Content-Type: x\r\n\r\n'], code: -32700, id: null },
    { name: 'a Content-Length that is no number', send: ['Content-Length: ten\r\n\r\n'], code: -32700, id: null },
    { name: 'not an object', send: [framed('[1, 2]')], code: -32600, id: null },
    { name: 'no jsonrpc member', send: [framed({ id: 1, method: 'shutdown' })], code: -32600, id: null },
    { name: 'an unknown method', send: [framed({ jsonrpc: '2.0', id: 1, method: 'vesk/nothing' })], code: -32601, id: 1 },
    { name: 'params of the wrong shape', send: [framed({ jsonrpc: '2.0', id: 'h', method: 'textDocument/hover',
      params: { textDocument: { uri: 5 }, position: { line: -1 } } })], code: -32602, id: 'h' },
    { name: 'a document never opened', send: [framed({ jsonrpc: '2.0', id: 2, method: 'textDocument/documentSymbol',
      params: { textDocument: { uri } } })], code: -32602, id: 2 },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const after = framed({ jsonrpc: '2.0', id: 99, method: 'shutdown' });
      const { status, replies } = await exchange([initialize, ...c.send, after, framed({ jsonrpc: '2.0', method: 'exit' })]);
      assert.equal(status, 0);
      assert.equal(replies.length, 3);
      assert.equal(replies[1].error.code, c.code);
      assert.equal(replies[1].id, c.id);
      assert.deepEqual(replies[2], { jsonrpc: '2.0', id: 99, result: null });
    });
  }
  await t.test('requests before initialize, after shutdown, and exit without shutdown', async () => {
    const hover = { jsonrpc: '2.0', id: 3, method: 'textDocument/hover', params: {} };
    const before = await exchange([framed(hover), initialize, framed({ jsonrpc: '2.0', method: 'exit' })]);
    assert.equal(before.replies[0].error.code, -32002);
    assert.equal(before.status, 1);
    const after = await exchange([initialize, framed({ jsonrpc: '2.0', id: 4, method: 'shutdown' }), framed(hover)]);
    assert.equal(after.replies[2].error.code, -32600);
    assert.equal(after.status, 0);
  });
  await t.test('a cut message at the end of the input', async () => {
    const { status, replies } = await exchange([initialize, 'Content-Length: 100\r\n\r\n{"jsonrpc"']);
    assert.equal(replies[1].error.code, -32700);
    assert.equal(status, 1);
  });
});

test('a document nested a million levels deep, on a 1 MiB stack', async () => {
  const depth = 1000000;
  const text = 'a {\n'.repeat(depth) + 'b 1\n' + '}\n'.repeat(depth);
  const child = spawn('sh', ['-c', 'ulimit -s 1024 && exec "$0" lsp', vesk], { stdio: ['pipe', 'pipe', 'inherit'] });
  children.push(child);
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout), new rpc.StreamMessageWriter(child.stdin));
  connection.listen();
  const exited = new Promise((resolve) => child.on('exit', resolve));
  await connection.sendRequest(protocol.InitializeRequest.type, { processId: null, rootUri: null, capabilities: {} });
  connection.sendNotification(protocol.DidOpenTextDocumentNotification.type,
    { textDocument: { uri, languageId: 'vesk', version: 1, text } });
  const doc = { textDocument: { uri } };
  let symbols = await connection.sendRequest(protocol.DocumentSymbolRequest.type, doc);
  let levels = 0;
  for (; symbols?.length; symbols = symbols[0].children) levels++;
  assert.equal(levels, 64);
  const folds = await connection.sendRequest(protocol.FoldingRangeRequest.type, doc);
  assert.equal(folds.length, depth);
  const hover = await connection.sendRequest(protocol.HoverRequest.type,
    { ...doc, position: { line: depth, character: 0 } });
  assert.equal(hover.contents.value, '`' + 'a.'.repeat(depth) + 'b` string');
  const edits = await connection.sendRequest(protocol.DocumentFormattingRequest.type,
    { ...doc, options: { tabSize: 2, insertSpaces: true } });
  assert.equal(edits, null);
  await connection.sendRequest(protocol.ShutdownRequest.type);
  connection.sendNotification(protocol.ExitNotification.type);
  assert.equal(await exited, 0);
  connection.dispose();
});
