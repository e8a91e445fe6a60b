// Serves the page's folder on localhost only (the page needs nothing else): gzip where the
// browser takes it (the build's `.gz` beside a file, else compressed here and kept), and an ETag
// with no-cache, so that a rebuilt page is fetched again and an unchanged one is not.
// Usage: node scripts/serve_page.mjs [FOLDER] [PORT]   (PORT 0 picks a free one)
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
                '.wasm': 'application/wasm', '.png': 'image/png' };
const COMPRESSIBLE = new Set(['.html', '.js', '.wasm']);

// A file's bytes, plain or gzipped, by its size and time: read again once the build changed it.
const kept = new Map();
async function bytesOf(file, info, gzip) {
  const tag = `${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${gzip ? '-gz' : ''}`;
  const key = file + (gzip ? '.gz' : '');
  const known = kept.get(key);
  if (known?.tag === tag) return known;
  let body;
  if (gzip) {
    // The build's copy, when it is as new as the file; else compressed here.
    const built = await stat(file + '.gz').catch(() => null);
    body = built && built.mtimeMs >= info.mtimeMs ? await readFile(file + '.gz')
                                                  : gzipSync(await readFile(file), { level: 9 });
  } else {
    body = await readFile(file);
  }
  const entry = { tag, body };
  kept.set(key, entry);
  return entry;
}

export function servePage(folder, port = 0) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    let path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    if (!file.startsWith(root + '/')) {
      response.writeHead(403).end();
      return;
    }
    try {
      const info = await stat(file);
      if (!info.isFile()) throw new Error('not a file');
      const type = extname(file);
      const gzip = COMPRESSIBLE.has(type) &&
        /\bgzip\b/.test(request.headers['accept-encoding'] ?? '');
      const { tag, body } = await bytesOf(file, info, gzip);
      const headers = { 'Content-Type': TYPES[type] ?? 'application/octet-stream',
                        'Cache-Control': 'no-cache', ETag: `"${tag}"`, Vary: 'Accept-Encoding' };
      if (request.headers['if-none-match'] === `"${tag}"`) {
        response.writeHead(304, headers).end();
        return;
      }
      if (gzip) headers['Content-Encoding'] = 'gzip';
      response.writeHead(200, { ...headers, 'Content-Length': body.length });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise(ok => server.listen(port, '127.0.0.1', () => ok(server)));
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const server = await servePage(process.argv[2] ?? 'build/web/page', Number(process.argv[3] ?? 8080));
  console.log(`Zentrova: http://127.0.0.1:${server.address().port}/ (Ctrl+C ends)`);
}
