// The WebAssembly build of the headless host against the native one: for seeded key scripts
// the same screenshots (the same picture and palette; text screens byte for byte), the same
// --stats line, the same files in the data folder and the same console output.
// Usage: node --test tests/web/headless_test.mjs  (ZENTROVA_BIN, ZENTROVA_WASM name the builds)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { readIndexedPng, pictureDifference } from './png.mjs';

const native = resolve(process.env.ZENTROVA_BIN ?? 'build/ci/zentrova');
const wasm = resolve(process.env.ZENTROVA_WASM ?? 'build/web/zentrova.js');

function run(dir, command, args) {
  mkdirSync(dir, { recursive: true });
  const r = spawnSync(command, args, { cwd: dir, encoding: 'utf8', timeout: 120000 });
  assert.equal(r.error, undefined, String(r.error));
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

function files(dir) {
  return readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter(e => e.isFile())
    .map(e => join(e.parentPath ?? e.path, e.name).slice(dir.length + 1))
    .sort();
}

const runs = [
  { name: 'keys that do not depend on timing',
    args: ['--keys', 'snap:1.png d snap:2.png alt+x snap:3.png q snap:4.png s snap:5.png g snap:6.png esc'] },
  { name: 'a minute of animation, text modes, move mode, the colour slots',
    args: ['--keys', '+40 snap:1.png d +3 snap:2.png snap:2.txt alt+d 2 +20 snap:3.png ' +
           'alt+f s 0 0 0 alt+x +5 snap:4.png alt+f l 0 0 0 snap:5.png q +2 snap:6.txt ' +
           'snap:6.png esc'] },
  { name: 'system options and --run-for', args: ['dl5', 'md2', '--run-for', '90', '--keys', '+60 snap:1.png'] },
];

for (const { name, args } of runs) {
  test(name, () => {
    const work = mkdtempSync(join(tmpdir(), 'zentrova-wasm-'));
    try {
      const common = ['--headless', '--seed', '4', '--data-dir', 'data', '--stats', ...args];
      const a = run(join(work, 'native'), native, common);
      const b = run(join(work, 'wasm'), process.execPath, ['--no-experimental-fetch', wasm, ...common]);
      assert.equal(b.status, a.status, b.stderr);
      assert.equal(b.stdout, a.stdout);
      assert.match(a.stderr, /^run [\d.]+ s, [\d.]+ steps\/s/m);
      assert.equal(b.stderr, a.stderr);
      const produced = files(join(work, 'native'));
      assert.deepEqual(files(join(work, 'wasm')), produced);
      assert.ok(produced.some(f => f.endsWith('.png')), 'no screenshot taken');
      for (const file of produced) {
        const x = readFileSync(join(work, 'native', file));
        const y = readFileSync(join(work, 'wasm', file));
        if (file.endsWith('.png')) {
          assert.equal(pictureDifference(readIndexedPng(y), readIndexedPng(x)), null, file);
        } else {
          assert.ok(y.equals(x), `${file} differs`);
        }
      }
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  });
}
