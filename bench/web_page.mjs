// The page in headless chromium: its size (wasm + JS + HTML, raw and gzipped), the time from
// navigation to the first frame presented, and, over a run at default settings, the frames
// presented per second and the CPU of all of chromium's processes, running and paused.
// Usage: node bench/web_page.mjs [PAGE_FOLDER] [seconds]   (after cmake --build --preset web)
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join, resolve } from 'node:path';
import { execFileSync } from 'node:child_process';
import { Browser, findChromium } from '../tests/web/cdp.mjs';
import { servePage } from '../scripts/serve_page.mjs';

const folder = resolve(process.argv[2] ?? 'build/web/page');
const seconds = Number(process.argv[3] ?? 30);
const ticks = Number(execFileSync('getconf', ['CLK_TCK']).toString());

let raw = 0, zipped = 0;
for (const name of ['index.html', 'zentrova.js', 'zentrova.wasm']) {
  const bytes = readFileSync(join(folder, name));
  const z = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  zipped += z;
  console.log(`| ${name} | ${bytes.length} | ${z} |`);
}
console.log(`| page | ${raw} | ${zipped} |`);

// CPU seconds of a process and all its descendants.
function treeCpu(root) {
  const children = new Map();
  const cpu = new Map();
  for (const pid of readdirSync('/proc').filter(p => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ppid = Number(fields[1]);
      cpu.set(Number(pid), (Number(fields[11]) + Number(fields[12])) / ticks);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(pid));
    } catch { /* gone */ }
  }
  let total = 0;
  const walk = pid => {
    total += cpu.get(pid) ?? 0;
    for (const c of children.get(pid) ?? []) walk(c);
  };
  walk(root);
  return total;
}

const server = await servePage(folder);
const base = `http://127.0.0.1:${server.address().port}/`;
const chromium = findChromium();

const firsts = [];
for (let i = 0; i < 5; ++i) {
  const browser = await Browser.launch(chromium);
  await browser.navigate(`${base}?seed=7`);
  firsts.push(await browser.waitFor('zentrovaPage.firstFrameAt()'));
  await browser.close();
}
firsts.sort((a, b) => a - b);
console.log(`first frame after navigation start: median ${firsts[2].toFixed(0)} ms ` +
            `(${firsts.map(f => f.toFixed(0)).join(', ')})`);

// The animation running, then paused by Space after a second (the steady state from 5 s on).
for (const [what, keys] of [['running', ''], ['paused by Space', '&keys=%2B1%20space']]) {
  const browser = await Browser.launch(chromium);
  await browser.navigate(`${base}?seed=7&run-for=${seconds + 6}&stats${keys}`);
  await browser.waitFor('zentrovaPage.presented() > 0');
  await new Promise(r => setTimeout(r, 5000));
  const before = treeCpu(browser.process.pid);
  const frames0 = await browser.evaluate('zentrovaPage.presented()');
  const t0 = Date.now();
  await new Promise(r => setTimeout(r, seconds * 1000));
  const used = treeCpu(browser.process.pid) - before;
  const frames = (await browser.evaluate('zentrovaPage.presented()')) - frames0;
  const wall = (Date.now() - t0) / 1000;
  console.log(`${what}, over ${wall.toFixed(1)} s: ${(frames / wall).toFixed(1)} frames presented/s, ` +
              `chromium CPU ${used.toFixed(2)} s (${(100 * used / wall).toFixed(1)} % of a core)`);
  const ended = await browser.waitFor('zentrovaPage.ended', 30);
  console.log(`  the page's --stats: ${ended.stats}`);
  await browser.close();
}
server.close();
