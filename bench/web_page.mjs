// The page in headless chromium: its size (wasm + JS + HTML, raw and gzipped, and the bytes the
// browser fetched from scripts/serve_page.mjs, which serves gzip), the time from
// navigation to the first frame presented, over a run at default settings the frames presented
// per second and the CPU of all of chromium's processes, running and paused, and the steps/s of
// a seeded run against the native headless host's (the page's --stats, on its virtual clock, and
// the steps per second of real time the run took).
// Usage: node bench/web_page.mjs [PAGE_FOLDER] [seconds] [--steps] [--cpu] [--slow] [--runs=N]
//   [--firefox] [--before=PAGE_FOLDER] [--forms=REGEX]
//   (after cmake --build --preset web; ZENTROVA_BIN names the native program, build/ci/zentrova
//   by default). --steps: the steps/s alone, N runs; --firefox: that in headless Firefox
//   (node --experimental-websocket before node 22). --cpu: the CPU of all the browser's
//   processes, N runs, for the page running and paused (and the page of --before, another
//   build, beside it), for the floor page (bench/web_floor.html) with as many changed tiles a
//   frame as the page converts: whole-canvas putImageData, one a tile, nothing drawn, and for a
//   page without script (bench/web_static.html: the browser's own idle) (--forms: those whose
//   names match); the forms taken in turn each round, each also against the floor's whole form
//   of its round. --slow: in chromium at 1.6 Mbit/s and 150 ms (DevTools network emulation), the bytes transferred and
//   the first frame, with gzip and without, N runs.
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join, resolve } from 'node:path';
import { execFileSync, spawnSync } from 'node:child_process';
import { Browser, findChromium } from '../tests/web/cdp.mjs';
import { Firefox, findFirefox } from '../tests/web/bidi.mjs';
import { servePage } from '../scripts/serve_page.mjs';

const flags = process.argv.slice(2).filter(a => a.startsWith('--'));
const places = process.argv.slice(2).filter(a => !a.startsWith('--'));
const folder = resolve(places[0] ?? 'build/web/page');
const seconds = Number(places[1] ?? 30);
const stepsOnly = flags.includes('--steps') || flags.includes('--firefox');
const runs = Number((flags.find(f => f.startsWith('--runs=')) ?? '--runs=1').slice(7));
const firefox = flags.includes('--firefox');
const native = resolve(process.env.ZENTROVA_BIN ?? 'build/ci/zentrova');
const ticks = Number(execFileSync('getconf', ['CLK_TCK']).toString());
const SEED = 4;

const server = await servePage(folder);
const base = `http://127.0.0.1:${server.address().port}/`;
const chromium = findChromium();

// "run 30.000 s, 897.1 steps/s, 60.0 frames/s"
function parseStats(line) {
  const m = line.match(/run ([0-9.]+) s, ([0-9.]+) steps\/s/);
  if (!m) throw new Error(`no stats in: ${line}`);
  return { seconds: Number(m[1]), stepsPerSecond: Number(m[2]) };
}

// The same seeded run on the native headless host and in the page.
async function stepsAgainstHeadless() {
  const r = spawnSync(native, ['--headless', '--seed', String(SEED), '--run-for', String(seconds),
                               '--stats'], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`${native}: ${r.stderr}`);
  const headless = parseStats(r.stderr);
  const browserName = firefox ? 'firefox' : 'chromium';
  console.log(`headless host, seed ${SEED}, ${seconds} s: ${r.stderr.trim()}`);
  for (let i = 0; i < runs; ++i) {
    const browser = firefox ? await Firefox.launch(findFirefox()) : await Browser.launch(chromium);
    await browser.navigate(`${base}?seed=${SEED}&run-for=${seconds}&stats`);
    const ended = await browser.waitFor('zentrovaPage.ended', 2 * seconds + 60);
    const wall = (await browser.evaluate('zentrovaPage.endedAt - zentrovaPage.startedAt')) / 1000;
    await browser.close();
    const page = parseStats(ended.stats);
    const steps = page.stepsPerSecond * page.seconds;
    const real = steps / wall;
    console.log(`${browserName} page: ${ended.stats}; ${wall.toFixed(3)} s of real time, ` +
                `${real.toFixed(1)} steps per real second; against the headless host: ` +
                `--stats ${(page.stepsPerSecond / headless.stepsPerSecond).toFixed(4)}, ` +
                `real ${(real / headless.stepsPerSecond).toFixed(4)}`);
  }
}

// The page or the floor running; the steady state from 5 s on: CPU % of a core of the browser's
// processes, frames presented a second, and what the page says of itself.
async function cpuRun(url, ready, presentedExpression, extra = null) {
  const browser = firefox ? await Firefox.launch(findFirefox()) : await Browser.launch(chromium);
  try {
    await browser.navigate(url);
    await browser.waitFor(ready);
    await new Promise(r => setTimeout(r, 5000));
    const before = treeCpu(browser.process.pid);
    const frames0 = await browser.evaluate(presentedExpression);
    const extra0 = extra && await browser.evaluate(extra);
    const t0 = Date.now();
    await new Promise(r => setTimeout(r, seconds * 1000));
    const used = treeCpu(browser.process.pid) - before;
    const wall = (Date.now() - t0) / 1000;
    const frames = (await browser.evaluate(presentedExpression)) - frames0;
    const extra1 = extra && await browser.evaluate(extra);
    return { cpu: 100 * used / wall, frames: frames / wall, extra: extra && (extra1 - extra0) / Math.max(frames, 1) };
  } finally {
    await browser.close();
  }
}

async function cpuAgainstFloor() {
  const { fileURLToPath } = await import('node:url');
  const floorServer = await servePage(fileURLToPath(new URL('.', import.meta.url)));
  const floor = `http://127.0.0.1:${floorServer.address().port}/web_floor.html`;
  const before = flags.find(f => f.startsWith('--before='))?.slice(9);
  const beforeServer = before && await servePage(resolve(before));
  const beforeBase = beforeServer && `http://127.0.0.1:${beforeServer.address().port}/`;
  const pageReady = 'zentrovaPage.presented() > 0';
  // The canvas's place and the pixels converted a frame, from the page itself.
  const probe = firefox ? await Firefox.launch(findFirefox()) : await Browser.launch(chromium);
  await probe.navigate(`${base}?seed=7`);
  await probe.waitFor(pageReady);
  const box = await probe.evaluate(`(r => ({ width: r.width, height: r.height, top: r.top }))(
    document.getElementById('canvas').getBoundingClientRect())`);
  await probe.close();
  const converted = (await cpuRun(`${base}?seed=7`, pageReady, 'zentrovaPage.presented()',
                                  'zentrovaPage.converted ? zentrovaPage.converted() : 0')).extra;
  const tiles = Math.max(1, Math.round(converted / 64));
  console.log(`${firefox ? 'firefox' : 'chromium'}: the page converts ${converted.toFixed(0)} pixels ` +
              `a frame (${tiles} tiles of 8x8 in the floor); canvas ${box.width}x${box.height}`);
  const forms = [
    ['page running', `${base}?seed=7`, pageReady, 'zentrovaPage.presented()'],
    ['page paused by Space', `${base}?seed=7&keys=%2B1%20space`, pageReady, 'zentrovaPage.presented()'],
    ...(beforeBase ? [['--before page running', `${beforeBase}?seed=7`, pageReady, 'zentrovaPage.presented()'],
                      ['--before page paused', `${beforeBase}?seed=7&keys=%2B1%20space`, pageReady,
                       'zentrovaPage.presented()']] : []),
    ...['whole', 'dirty', 'none'].map(form => [`floor ${form}`,
      `${floor}?form=${form}&tiles=${tiles}&width=${box.width}&height=${box.height}&top=${box.top}`,
      'window.presented !== undefined', 'window.presented']),
    // The browser's own idle: a page with no script at all.
    ['static page', floor.replace('web_floor.html', 'web_static.html'), 'document.readyState === "complete"', '0'],
  ];
  const only = flags.find(f => f.startsWith('--forms='))?.slice(8);
  if (only) forms.splice(0, forms.length, ...forms.filter(([name]) => new RegExp(only).test(name)));
  const results = new Map(forms.map(([name]) => [name, []]));
  // Round by round, so that a drift of the machine touches every form alike.
  for (let i = 0; i < runs; ++i) {
    for (const [name, url, ready, presented] of forms) {
      const r = await cpuRun(url, ready, presented);
      results.get(name).push(r);
      console.log(`  run ${i + 1} ${name}: ${r.cpu.toFixed(1)} % of a core, ${r.frames.toFixed(1)} frames/s`);
    }
  }
  const median = values => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  };
  const spread = values => `${Math.min(...values).toFixed(1)}-${Math.max(...values).toFixed(1)}`;
  // Against the floor's whole-canvas form of the same round: the machine's drift between rounds
  // cancels out of each difference.
  const whole = results.get('floor whole');
  console.log(`| ${firefox ? 'Firefox' : 'Chromium'} | CPU % of a core (runs) | median | range | ` +
              `frames/s | minus floor whole, same round: median (range) |`);
  for (const [name, list] of results) {
    const cpus = list.map(r => r.cpu);
    const against = whole && name !== 'floor whole' ? list.map((r, i) => r.cpu - whole[i].cpu) : null;
    console.log(`| ${name} | ${cpus.map(c => c.toFixed(1)).join(', ')} | ${median(cpus).toFixed(1)} | ` +
                `${spread(cpus)} | ${(list.reduce((n, r) => n + r.frames, 0) / list.length).toFixed(1)} | ` +
                `${against ? `${median(against) >= 0 ? '+' : ''}${median(against).toFixed(1)} (${spread(against)})` : ''} |`);
  }
  floorServer.close();
  beforeServer?.close();
}

// A slow link as DevTools emulates it (1.6 Mbit/s down and up, 150 ms latency), from a fresh
// profile: the bytes that came and the first frame after navigation, gzip taken or refused.
async function slowLink() {
  for (const encoding of ['gzip', 'identity']) {
    const times = [];
    let bytes = 0;
    for (let i = 0; i < runs; ++i) {
      const browser = await Browser.launch(chromium);
      await browser.page('Network.enable');
      await browser.page('Network.emulateNetworkConditions', { offline: false, latency: 150,
        downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 });
      if (encoding === 'identity') {
        await browser.page('Network.setExtraHTTPHeaders', { headers: { 'Accept-Encoding': 'identity' } });
      }
      let received = 0;
      browser.listeners.push(m => { if (m.method === 'Network.loadingFinished') received += m.params.encodedDataLength; });
      await browser.navigate(`${base}?seed=7`);
      times.push(await browser.waitFor('zentrovaPage.firstFrameAt()', 120));
      await browser.close();
      bytes = received;
    }
    times.sort((a, b) => a - b);
    console.log(`1.6 Mbit/s, 150 ms, ${encoding}: ${bytes} bytes transferred; first frame after ` +
                `navigation: median ${times[Math.floor(times.length / 2)].toFixed(0)} ms ` +
                `(${times.map(t => t.toFixed(0)).join(', ')})`);
  }
}

if (flags.includes('--slow')) {
  await slowLink();
  server.close();
  process.exit(0);
}

if (flags.includes('--cpu')) {
  await cpuAgainstFloor();
  server.close();
  process.exit(0);
}

if (stepsOnly) {
  await stepsAgainstHeadless();
  server.close();
  process.exit(0);
}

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

const firsts = [];
for (let i = 0; i < 5; ++i) {
  const browser = await Browser.launch(chromium);
  await browser.navigate(`${base}?seed=7`);
  firsts.push(await browser.waitFor('zentrovaPage.firstFrameAt()'));
  await browser.close();
}
// What the browser fetched (bodies as they came, then decoded), from a fresh profile.
{
  const browser = await Browser.launch(chromium);
  await browser.navigate(`${base}?seed=7`);
  await browser.waitFor('zentrovaPage.presented() > 0');
  const fetched = await browser.evaluate(`performance.getEntriesByType('navigation')
    .concat(performance.getEntriesByType('resource'))
    .map(e => [e.name.replace(/^.*\\//, '').replace(/\\?.*$/, '') || 'index.html', e.encodedBodySize, e.decodedBodySize])`);
  await browser.close();
  for (const [name, encoded, decoded] of fetched) console.log(`fetched ${name}: ${encoded} bytes (${decoded} decoded)`);
  console.log(`fetched in all: ${fetched.reduce((n, [, e]) => n + e, 0)} bytes`);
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
await stepsAgainstHeadless();
server.close();
