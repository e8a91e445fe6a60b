// The page's server: gzip where the browser takes it, from the build's fresh `.gz` or compressed
// on the spot; an ETag that changes with the file, and 304 for a copy the browser still holds.
// Usage: node --test tests/web/serve_test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync, gzipSync } from 'node:zlib';
import { servePage } from '../../scripts/serve_page.mjs';

let server, folder;
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'zentrova-serve-'));
  server = await servePage(folder);
});
after(() => {
  server?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

function get(path, headers = {}) {
  return new Promise((ok, fail) => {
    const r = request({ host: '127.0.0.1', port: server.address().port, path, headers }, response => {
      const chunks = [];
      response.on('data', c => chunks.push(c));
      response.on('end', () => ok({ status: response.statusCode, headers: response.headers,
                                    body: Buffer.concat(chunks) }));
    });
    r.on('error', fail);
    r.end();
  });
}
const GZIP = { 'accept-encoding': 'gzip, deflate, br' };
const at = (file, seconds) => utimesSync(join(folder, file), seconds, seconds);

test('gzip only where it is taken, from the build\'s copy while it is as new as the file', async () => {
  writeFileSync(join(folder, 'index.html'), '<p>page</p>'.repeat(100));
  writeFileSync(join(folder, 'a.js'), 'let x = 1;\n'.repeat(100));
  writeFileSync(join(folder, 'a.js.gz'), gzipSync('// the build\'s copy\n'));
  at('a.js', 1000);
  at('a.js.gz', 1000);
  const plain = await get('/a.js');
  assert.equal(plain.headers['content-encoding'], undefined);
  assert.equal(plain.body.toString(), 'let x = 1;\n'.repeat(100));
  const built = await get('/a.js', GZIP);
  assert.equal(built.headers['content-encoding'], 'gzip');
  assert.equal(gunzipSync(built.body).toString(), '// the build\'s copy\n');
  // The file rebuilt after its copy: compressed here, from the file.
  at('a.js', 2000);
  const fresh = await get('/a.js', GZIP);
  assert.equal(gunzipSync(fresh.body).toString(), 'let x = 1;\n'.repeat(100));
  const page = await get('/', GZIP);
  assert.equal(page.headers['content-type'], 'text/html; charset=utf-8');
  assert.ok(page.body.length < 200, `${page.body.length} bytes`);
  assert.equal(gunzipSync(page.body).toString(), '<p>page</p>'.repeat(100));
});

test('fetched again once rebuilt, not while unchanged', async () => {
  writeFileSync(join(folder, 'b.wasm'), 'one');
  at('b.wasm', 1000);
  for (const headers of [{}, GZIP]) {
    const first = await get('/b.wasm', headers);
    assert.equal(first.status, 200);
    assert.equal(first.headers['cache-control'], 'no-cache');
    assert.match(first.headers.vary, /Accept-Encoding/);
    const tag = first.headers.etag;
    assert.ok(tag);
    assert.equal((await get('/b.wasm', { ...headers, 'if-none-match': tag })).status, 304);
    writeFileSync(join(folder, 'b.wasm'), 'two');
    at('b.wasm', 2000);
    const rebuilt = await get('/b.wasm', { ...headers, 'if-none-match': tag });
    assert.equal(rebuilt.status, 200);
    assert.notEqual(rebuilt.headers.etag, tag);
    const body = headers === GZIP ? gunzipSync(rebuilt.body) : rebuilt.body;
    assert.equal(body.toString(), 'two');
    writeFileSync(join(folder, 'b.wasm'), 'one');
    at('b.wasm', 1000);
  }
  // The plain and the gzipped bytes are not the same entity.
  assert.notEqual((await get('/b.wasm')).headers.etag, (await get('/b.wasm', GZIP)).headers.etag);
  assert.equal((await get('/missing.js', GZIP)).status, 404);
});
