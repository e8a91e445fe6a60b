// The page in headless chromium (or Firefox): with a seed and a key script in its address it shows the same
// frames as the native headless host; keys sent through the browser arrive as the PC's pairs;
// colour slots and the configuration survive a reload, as the same bytes as the desktop's files.
// Usage: node --test tests/web/page_test.mjs  (ZENTROVA_BIN, ZENTROVA_PAGE, CHROMIUM)
//   ZENTROVA_BROWSER=firefox: the same in headless Firefox (FIREFOX; node --experimental-websocket
//   before node 22), but for what only the DevTools protocol drives.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Browser, findChromium } from './cdp.mjs';
import { Firefox, findFirefox } from './bidi.mjs';
import { readIndexedPng, pictureDifference } from './png.mjs';
import { servePage } from '../../scripts/serve_page.mjs';

const native = resolve(process.env.ZENTROVA_BIN ?? 'build/ci/zentrova');
const pageFolder = resolve(process.env.ZENTROVA_PAGE ?? 'build/web/page');
const firefox = process.env.ZENTROVA_BROWSER === 'firefox';
const binary = firefox ? findFirefox() : findChromium();
const launch = profile => (firefox ? Firefox : Browser).launch(binary, profile);
const devToolsOnly = { skip: firefox && 'driven through the DevTools protocol only' };
let server, base, work;

before(async () => {
  assert.ok(binary, firefox ? 'no firefox found (apt-get install firefox-esr)'
                            : 'no chromium found (apt-get install chromium-headless-shell)');
  server = await servePage(pageFolder);
  base = `http://127.0.0.1:${server.address().port}/`;
  work = mkdtempSync(join(tmpdir(), 'zentrova-page-'));
});
after(() => {
  server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// The native headless run of the same script, in its own folder with a data folder `data`.
function nativeRun(name, keys, dataFolder = join(work, name, 'data')) {
  const dir = join(work, name);
  const r = spawnSync(native, ['--headless', '--seed', '7', '--data-dir', dataFolder, '--keys', keys],
                      { cwd: (spawnSync('mkdir', ['-p', dir]), dir), encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  return name => readIndexedPng(readFileSync(join(dir, name)));
}

function address(keys) {
  return `${base}?seed=7&keys=${encodeURIComponent(keys)}`;
}
async function pageSnap(browser, name) {
  const bytes = await browser.waitFor(`(s => s && Array.from(s))(zentrovaPage.snap(${JSON.stringify(name)}))`);
  return readIndexedPng(Uint8Array.from(bytes));
}

// The canvas as the page shows it, against a native screenshot: mode 13h pixel for pixel; text
// in 9-dot cells, whose first 8 dots are the screenshot's cell.
async function canvasDifference(browser, png) {
  const shown = await browser.evaluate(`(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height);
    return { width: c.width, height: c.height, data: Array.from(d.data) };
  })()`);
  const nine = shown.width === png.width / 8 * 9;
  if (!nine && shown.width !== png.width) return `canvas ${shown.width} wide, picture ${png.width}`;
  if (shown.height !== png.height) return `canvas ${shown.height} high, picture ${png.height}`;
  let differing = 0;
  for (let y = 0; y < png.height; ++y) {
    for (let x = 0; x < png.width; ++x) {
      const sx = nine ? Math.floor(x / 8) * 9 + (x % 8) : x;
      const at = 4 * (y * shown.width + sx), entry = png.pixels[y * png.width + x];
      for (let k = 0; k < 3; ++k) if (shown.data[at + k] !== png.palette[3 * entry + k]) { ++differing; break; }
    }
  }
  return differing ? `${differing} pixels differ` : null;
}

// Text narrower than its picture is reduced by the program to the canvas's width: in every cell
// every dot column with ink of the native screenshot's cell (its 8 dots) is a column of the
// canvas's share of the cell, in order.
async function strokesMissing(browser, png, width) {
  const shown = await browser.evaluate(`(() => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height);
    return { width: c.width, height: c.height, data: Array.from(d.data) };
  })()`);
  if (shown.width !== width || shown.height !== png.height) {
    return `canvas ${shown.width}x${shown.height}, not ${width}x${png.height}`;
  }
  const rgb = entry => Array.from(png.palette.subarray(3 * entry, 3 * entry + 3)).join();
  const canvasRgb = (x, y) => Array.from(shown.data.slice(4 * (y * width + x), 4 * (y * width + x) + 3)).join();
  const missing = [];
  for (let top = 0; top < png.height; top += 16) {
    for (let cell = 0; cell < 80; ++cell) {
      const column = dot => Array.from({ length: 16 }, (_, l) => rgb(png.pixels[(top + l) * png.width + cell * 8 + dot]));
      const canvasColumn = x => Array.from({ length: 16 }, (_, l) => canvasRgb(x, top + l));
      let x = Math.floor(cell * width / 80);
      const right = Math.floor((cell + 1) * width / 80);
      for (let dot = 0; dot < 8; ++dot) {
        const wanted = column(dot);
        if (wanted.every(c => c === wanted[0])) continue;  // no ink
        while (x < right && canvasColumn(x).join('|') !== wanted.join('|')) ++x;
        if (x === right) { missing.push(`row ${top / 16} cell ${cell} dot ${dot}`); break; }
        ++x;
      }
    }
  }
  return missing.length ? missing.slice(0, 8).join(', ') + ` (${missing.length} cells)` : null;
}

// Polls a check that answers null when it holds, until it does or 10 s have passed.
async function eventually(check) {
  const until = Date.now() + 10000;
  let answer;
  while ((answer = await check()) !== null && Date.now() < until) await new Promise(r => setTimeout(r, 100));
  return answer;
}

test('the seeded page shows the native frames: first scene, after D, after Alt+X', async () => {
  const keys = 'snap:1.png d snap:2.png alt+x snap:3.png space +600';
  const expected = nativeRun('frames', keys);
  const browser = await launch();
  try {
    // The canvas's box wider than the text's 720 pixels: the canvas is the picture itself.
    await browser.setViewport(1280, 1024);
    await browser.navigate(address(keys));
    for (const name of ['1.png', '2.png', '3.png']) {
      assert.equal(pictureDifference(await pageSnap(browser, name), expected(name)), null, name);
    }
    // The program waits in Space's pause: the canvas holds the frame after Alt+X (a text mode,
    // in 9-dot cells).
    assert.equal(await eventually(() => canvasDifference(browser, expected('3.png'))), null,
                 'canvas after Alt+X');
    // The Screenshot button downloads the desktop's screenshot of that frame.
    if (firefox) return;  // downloads go where the DevTools protocol says
    const downloads = join(work, 'downloads');
    await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await browser.evaluate('document.getElementById("shot").click()');
    const until = Date.now() + 10000;
    let shot;
    while (!shot && Date.now() < until) {
      await new Promise(r => setTimeout(r, 100));
      shot = (spawnSync('ls', [downloads]).stdout ?? '').toString().split('\n')
        .find(f => /^zentrova-\d{8}-\d{6}\.png$/.test(f));
    }
    assert.ok(shot, 'no screenshot downloaded');
    const png = readIndexedPng(readFileSync(join(downloads, shot)));
    assert.equal(pictureDifference(png, expected('3.png')), null, 'the downloaded screenshot');
  } finally {
    await browser.close();
  }
});

test('the help page keeps every stroke on a canvas 640 to 720 pixels wide', async () => {
  const keys = 'f1 snap:help.png';
  const help = nativeRun('help', keys)('help.png');
  const browser = await launch();
  try {
    await browser.setViewport(1280, 1024);
    await browser.navigate(address(keys));
    await pageSnap(browser, 'help.png');
    for (const width of [640, 659, 699, 720]) {
      // The canvas's box this wide, its place on whole pixels.
      await browser.evaluate(`(s => (s.width = '${width}px', s.margin = 'auto', 1))(document.getElementById('canvas').style)`);
      assert.equal(await eventually(() => strokesMissing(browser, help, width)), null, `${width} pixels`);
    }
  } finally {
    await browser.close();
  }
});

test('keys sent through the browser arrive as the PC keyboard pairs', async () => {
  const browser = await launch();
  try {
    await browser.navigate(`${base}?seed=7`);
    await browser.waitFor('zentrovaPage.presented() > 0');
    const ALT = 1, CTRL = 2, SHIFT = 8;
    const keys = [
      [{ key: 'd', code: 'KeyD', keyCode: 68, text: 'd' }, '100,32'],
      [{ key: 'D', code: 'KeyD', keyCode: 68, text: 'D', modifiers: SHIFT }, '68,32'],
      [{ key: '+', code: 'Equal', keyCode: 187, text: '+', modifiers: SHIFT }, '43,13'],
      [{ key: 'x', code: 'KeyX', keyCode: 88, modifiers: ALT }, '0,45'],
      [{ key: 'F', code: 'KeyF', keyCode: 70, modifiers: ALT | SHIFT }, '0,33'],
      [{ key: 'ArrowUp', code: 'ArrowUp', keyCode: 38 }, '0,72'],
      [{ key: 'F4', code: 'F4', keyCode: 115 }, '0,62'],
      [{ key: 'Enter', code: 'Enter', keyCode: 13, text: '\r' }, '13,28'],
      [{ key: 'Backspace', code: 'Backspace', keyCode: 8 }, '8,14'],
      [{ key: 'Tab', code: 'Tab', keyCode: 9 }, '9,15'],
      [{ key: 'c', code: 'KeyC', keyCode: 67, modifiers: CTRL }, '3,46'],
      [{ key: '[', code: 'BracketLeft', keyCode: 219, modifiers: CTRL }, '27,1'],
    ];
    for (const [event] of keys) await browser.key(event);
    const expected = keys.map(([, pair]) => pair).join(' ') + ' ';
    const typed = await browser.waitFor(`(t => t.split(' ').length > ${keys.length} && t)(zentrovaPage.typed())`, 20)
      .catch(async () => browser.evaluate('zentrovaPage.typed()'));
    assert.equal(typed, expected);
    // Ctrl+[ is Esc: a few more leave whatever prompt the keys above opened and end the run,
    // with the farewell line.
    let ended = null;
    for (let i = 0; i < 6 && !ended; ++i) {
      await browser.key({ key: '[', code: 'BracketLeft', keyCode: 219, modifiers: CTRL });
      ended = await browser.waitFor('zentrovaPage.ended', 2).catch(() => null);
    }
    assert.ok(ended, 'Ctrl+[ did not end the run');
    assert.equal(ended.status, 0);
    assert.match(await browser.evaluate('document.getElementById("console").textContent'), /normal shutdown/);
  } finally {
    await browser.close();
  }
});

test('colour slots, scene slots and the configuration survive a reload, as the desktop files', async () => {
  const first = 'alt+x snap:a.png alt+f s 0 0 0 alt+f w 0 0 0 0 0 alt+n 2 esc';
  const second = 'snap:b.png alt+f l 0 0 0 snap:c.png alt+f r snap:d.png space +600';
  const data = join(work, 'desktop-data');
  const expectedFirst = nativeRun('reload-1', first, data);
  const nativeFiles = Object.fromEntries(readdirSync(data).map(f => [f, readFileSync(join(data, f))]));
  const expectedSecond = nativeRun('reload-2', second, data);
  assert.ok(nativeFiles['zentrova.vga'] && nativeFiles['zentrova.uco'] && nativeFiles['zentrova.sld']);
  assert.doesNotMatch(nativeFiles['zentrova.uco'].toString(), /NumberOfVisibleSquares = 4/);

  const browser = await launch();
  try {
    await browser.navigate(address(first));
    assert.equal(pictureDifference(await pageSnap(browser, 'a.png'), expectedFirst('a.png')), null, 'a');
    await browser.waitFor('zentrovaPage.ended');
    for (const [name, bytes] of Object.entries(nativeFiles)) {
      const page = await browser.evaluate(`(f => f && Array.from(f))(zentrovaPage.file(${JSON.stringify(name)}))`);
      assert.ok(page, `${name} is not in the page's data folder`);
      assert.ok(Buffer.from(page).equals(bytes), `${name}: not the desktop's bytes`);
    }
    // A new page: the files come back from the browser's storage.
    await browser.navigate(address(second));
    const b = await pageSnap(browser, 'b.png');
    assert.equal(pictureDifference(b, expectedSecond('b.png')), null, 'start with the saved configuration');
    const c = await pageSnap(browser, 'c.png');
    assert.equal(pictureDifference(c, expectedSecond('c.png')), null, 'after Alt+F L 000');
    assert.ok(c.palette.equals(expectedFirst('a.png').palette), 'the colours saved before the reload are back');
    const d = await pageSnap(browser, 'd.png');
    assert.equal(pictureDifference(d, expectedSecond('d.png')), null, 'after Alt+F R');
    // Paused in mode 13h: the canvas is the frame, the border shows DAC entry 0 (the margin).
    assert.equal(await eventually(() => canvasDifference(browser, d)), null, 'canvas in mode 13h');
    const border = `rgb(${d.palette[0]}, ${d.palette[1]}, ${d.palette[2]})`;
    assert.equal(await eventually(async () => {
      const shown = await browser.evaluate('getComputedStyle(document.getElementById("screen")).backgroundColor');
      return shown === border ? null : shown;
    }), null, 'border colour');
  } finally {
    await browser.close();
  }
});

// The browser's storage refused (as where the site may not use it) or a write aborted (as a full
// quota aborts it), by a script that runs before the page's: one line on the page, the animation
// goes on, the files stay in the page's memory and the run's end still comes.
test('the browser\'s storage refused or full: one line on the page, the run goes on', devToolsOnly, async () => {
  const faults = [
    ['refused', /\(SecurityError: access to the Indexed Database API is denied/,
     `IDBFactory.prototype.open = function () {
        throw new DOMException('access to the Indexed Database API is denied in this context.', 'SecurityError');
      };`],
    ['full', /\(the browser aborted the write\)/,
     `{ const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (...args) {
          const request = put.apply(this, args);
          request.addEventListener('success', () => { try { this.transaction.abort(); } catch (e) {} });
          return request;
        }; }`],
  ];
  const shown = browser => browser.evaluate('document.getElementById("console").textContent');
  for (const [name, said, source] of faults) {
    const browser = await launch();
    try {
      await browser.page('Page.addScriptToEvaluateOnNewDocument', { source });
      // A colour slot saved at once (the page copies the folder within a second), the settings
      // at Esc.
      await browser.navigate(address('alt+f s 0 0 0 +4 esc'));
      await browser.waitFor('/does not keep the files/.test(document.getElementById("console").textContent)', 10);
      const frames = await browser.evaluate('zentrovaPage.presented()');
      await new Promise(r => setTimeout(r, 1000));
      const later = await browser.evaluate('zentrovaPage.presented()');
      assert.ok(later > frames + 10, `${name}: ${later - frames} frames in the second after the line`);
      const ended = await browser.waitFor('zentrovaPage.ended', 20);
      assert.equal(ended.status, 0, name);
      const lines = (await shown(browser)).split('\n').filter(l => l.startsWith('zentrova:'));
      assert.equal(lines.length, 1, `${name}:\n${lines.join('\n')}`);
      assert.match(lines[0], said, name);
      assert.match(await shown(browser), /normal shutdown/, name);
      for (const file of ['zentrova.uco', 'zentrova.vga']) {
        assert.ok(await browser.evaluate(`zentrovaPage.file('${file}') !== null`), `${name}: ${file}`);
      }
    } finally {
      await browser.close();
    }
  }
});

// A reload, a closed tab, the browser restarted, the browser quit with the page open: no Esc, no
// shutdown, and yet the settings are kept as the desktop's shutdown writes them, however soon the
// page is gone.
test('the settings survive a page that goes away without Esc: a reload, a closed tab, a new browser, a quit', async () => {
  const data = join(work, 'kept-data');
  const fresh = nativeRun('kept-0', 'snap:b.png')('b.png');
  nativeRun('kept-1', 'alt+n 3 esc', data);
  const three = readFileSync(join(data, 'zentrova.uco')).toString();
  const expected = nativeRun('kept-2', 'snap:b.png', data)('b.png');
  assert.notEqual(pictureDifference(fresh, expected), null, 'three squares look like the default');
  assert.match(three, /NumberOfVisibleSquares = 3/);
  const ALT = 1;
  const squares = async (browser, digit) => {
    await browser.waitFor('zentrovaPage.presented() > 0');
    await browser.key({ key: 'n', code: 'KeyN', keyCode: 78, modifiers: ALT });
    await browser.key({ key: digit, code: `Digit${digit}`, keyCode: 48 + Number(digit), text: digit });
    await browser.waitFor(`zentrovaPage.typed().endsWith('0,49 ${48 + Number(digit)},${Number(digit) + 1} ')`, 10);
  };
  const kept = browser =>
    browser.evaluate('(f => f && new TextDecoder().decode(f))(zentrovaPage.file("zentrova.uco"))');
  const profile = mkdtempSync(join(tmpdir(), 'zentrova-profile-'));
  let browser = await launch(profile);
  try {
    await browser.navigate(address('snap:b.png'));
    assert.equal(pictureDifference(await pageSnap(browser, 'b.png'), fresh), null, 'the default at first');
    await squares(browser, '3');
    await browser.reload();
    assert.equal(pictureDifference(await pageSnap(browser, 'b.png'), expected), null, 'three squares after the reload');
    assert.equal(await kept(browser), three, 'not the desktop\'s configuration');
    // Five, and the tab is closed: the next tab has five, and so has the browser started again.
    await squares(browser, '5');
    await browser.closeTab();
    await browser.navigate(`${base}?seed=7`);
    await browser.waitFor('zentrovaPage.presented() > 0');
    assert.match(await kept(browser), /NumberOfVisibleSquares = 5/, 'lost as the tab closed');
    await browser.close();
    browser = await launch(profile);
    await browser.navigate(`${base}?seed=7`);
    await browser.waitFor('zentrovaPage.presented() > 0');
    assert.match(await kept(browser), /NumberOfVisibleSquares = 5/, 'lost as the browser quit');
    // Three, and the browser quits with the tab still open, as a user quits it: Chromium's page
    // hears nothing of it, so the page has kept them a moment after the key.
    await squares(browser, '3');
    await browser.waitFor('zentrovaPage.stored() && /NumberOfVisibleSquares = 3/.test(' +
                          'new TextDecoder().decode(zentrovaPage.file("zentrova.uco")))', 10);
    await browser.close();
    browser = await launch(profile);
    await browser.navigate(address('snap:b.png'));
    assert.equal(pictureDifference(await pageSnap(browser, 'b.png'), expected), null,
                 'three squares after the browser quit with the page open');
    assert.equal(await kept(browser), three, 'lost as the browser quit with the page open');
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
});

// While the program waits for a key on a still screen, nothing of the page's runs: no frame
// callback, no timer, no task, no message to itself (each counted as it fires or is posted),
// until a key comes.
test('paused, the page asks the browser for nothing until a key comes', async () => {
  const browser = await launch();
  try {
    await browser.preload(`window.asked = 0;
      const counted = f => typeof f === 'function' ? function (...args) { ++window.asked; return f.apply(this, args); } : f;
      for (const name of ['requestAnimationFrame', 'setTimeout', 'setInterval']) {
        const original = window[name];
        window[name] = (f, ...rest) => original.call(window, counted(f), ...rest);
      }
      if (window.scheduler && scheduler.postTask) {
        const postTask = scheduler.postTask.bind(scheduler);
        scheduler.postTask = (f, ...rest) => postTask(counted(f), ...rest);
      }
      const postMessage = MessagePort.prototype.postMessage;
      MessagePort.prototype.postMessage = function (...args) { ++window.asked; return postMessage.apply(this, args); };`);
    await browser.navigate(address('+1 space snap:paused.png'));
    await pageSnap(browser, 'paused.png');
    // The last frame presented and the page gone still.
    await new Promise(r => setTimeout(r, 1500));
    const asked = await browser.evaluate('window.asked');
    const frames = await browser.evaluate('zentrovaPage.presented()');
    await new Promise(r => setTimeout(r, 3000));
    assert.equal(await browser.evaluate('window.asked') - asked, 0, 'callbacks in 3 s of pause');
    await browser.key({ key: 'x', code: 'KeyX', keyCode: 88, text: 'x' });
    await browser.waitFor(`zentrovaPage.presented() > ${frames + 10}`, 5);
  } finally {
    await browser.close();
  }
});

test('a colour slot file made on the desktop, uploaded, is loaded by Alt+F L', devToolsOnly, async () => {
  const data = join(work, 'upload-data');
  const saved = nativeRun('upload-1', 'alt+x snap:a.png alt+f s 0 0 0 esc', data)('a.png');
  const upload = join(work, 'upload');
  spawnSync('mkdir', ['-p', upload]);
  // Named as a browser might keep a download: the page stores it under its proper name.
  spawnSync('cp', [join(data, 'zentrova.vga'), join(upload, 'ZENTROVA.VGA')]);

  const browser = await launch();
  try {
    // The program's code held back, so that the file comes while the page is still starting.
    let held = null;
    browser.listeners.push(m => { if (m.method === 'Fetch.requestPaused') held = m.params.requestId; });
    await browser.page('Fetch.enable', { patterns: [{ urlPattern: '*zentrova.wasm*' }] });
    await browser.navigate(address('+3 alt+f l 0 0 0 snap:c.png space +600'));
    await browser.page('DOM.enable');
    const { root } = await browser.page('DOM.getDocument');
    const { nodeId } = await browser.page('DOM.querySelector', { nodeId: root.nodeId, selector: '#upload' });
    await browser.page('DOM.setFileInputFiles', { nodeId, files: [join(upload, 'ZENTROVA.VGA')] });
    for (const until = Date.now() + 5000; !held && Date.now() < until;) await new Promise(r => setTimeout(r, 20));
    assert.ok(held, 'the page did not ask for its program');
    await browser.page('Fetch.continueRequest', { requestId: held });
    await browser.page('Fetch.disable');
    await browser.waitFor('/stored/.test(document.getElementById("uploaded").textContent)', 5);
    const stored = await browser.evaluate('Array.from(zentrovaPage.file("zentrova.vga"))');
    assert.ok(Buffer.from(stored).equals(readFileSync(join(data, 'zentrova.vga'))), 'not the same bytes');
    const c = await pageSnap(browser, 'c.png');
    assert.ok(c.palette.equals(saved.palette), 'the uploaded colours are not on the screen');
  } finally {
    await browser.close();
  }
});

// A real keyboard's F5 and Ctrl+R reach a browser's own shortcuts only in a browser with a
// window: Firefox opened on an X server of the test's own (ZENTROVA_XVFB_DISPLAY names its number,
// else Xvfb picks a free one), the keys typed through the X server by xdotool. Firefox keeps
// these two for itself whatever a page does with them; which keys the page leaves to the
// browser is the next test's.
const found = name => spawnSync('sh', ['-c', `command -v ${name}`]).status === 0;
const xKeys = { skip: !firefox ? 'the headless shell has no window and no shortcuts of its own'
                      : !(found('Xvfb') && found('xdotool')) && 'no Xvfb or xdotool' };
test('F5 and Ctrl+R typed on a keyboard reload the page while the scene runs', xKeys, async () => {
  const number = process.env.ZENTROVA_XVFB_DISPLAY;
  const x = spawn('Xvfb', [...(number ? [`:${number}`] : ['-displayfd', '3']), '-screen', '0',
                           '1280x1024x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  let browser;
  try {
    const display = number ? `:${number}` : ':' + await new Promise((ok, fail) => {
      let said = '';
      x.stdio[3].on('data', d => { said += d; if (said.includes('\n')) ok(said.trim()); });
      x.on('exit', () => fail(new Error('Xvfb ended')));
    });
    const xdotool = (...args) => {
      const r = spawnSync('xdotool', args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8', timeout: 15000 });
      assert.equal(r.status, 0, `xdotool ${args.join(' ')}: ${r.stderr}`);
      return r.stdout.trim();
    };
    for (let i = 0; i < 50 && spawnSync('xdotool', ['getmouselocation'], { env: { ...process.env, DISPLAY: display } }).status !== 0; ++i) {
      await new Promise(r => setTimeout(r, 100));
    }
    browser = await Firefox.launch(binary, undefined, { display });
    await browser.navigate(`${base}?seed=7`);
    const window = xdotool('search', '--sync', '--onlyvisible', '--name', 'Zentrova').split('\n')[0];
    for (const keys of ['F5', 'ctrl+r']) {
      // The scene runs: frames keep coming.
      await browser.waitFor('zentrovaPage.presented() > 10');
      const before = await browser.evaluate('zentrovaPage.presented()');
      await browser.waitFor(`zentrovaPage.presented() > ${before}`, 5);
      await browser.evaluate('(window.notReloaded = true, 1)');
      xdotool('windowfocus', '--sync', window);
      xdotool('key', keys);
      await browser.waitFor('!window.notReloaded && performance.getEntriesByType("navigation")[0].type === "reload"', 10);
    }
  } finally {
    await browser?.close();
    x.kill();
  }
});

// The headless browsers have no shortcuts of their own to watch (F5 reloads nothing there): what
// the page decides is whether a key's default stays the browser's.
test('the browser keeps its own keys the program has no use for; Alt alone opens no menu bar', async () => {
  const browser = await launch();
  try {
    await browser.navigate(`${base}?seed=7`);
    await browser.waitFor('zentrovaPage.presented() > 0');
    // Heard after the page's own listener.
    await browser.evaluate(`(window.heard = [], ['keydown', 'keyup'].forEach(type =>
      addEventListener(type, e => heard.push(type + ' ' + e.code + ' ' + e.defaultPrevented))), 1)`);
    const ALT = 1, CTRL = 2, SHIFT = 8;
    const F = (n, modifiers = 0) => ({ key: `F${n}`, code: `F${n}`, keyCode: 111 + n, modifiers });
    const ctrl = letter => ({ key: letter.toLowerCase(), code: `Key${letter}`, keyCode: letter.charCodeAt(0),
                              modifiers: CTRL });
    const browsers = [F(5), F(5, CTRL), F(5, SHIFT), F(6), F(7), F(10), F(11), F(12),
                      ...'RLKFPSDU'.split('').map(ctrl), { ...ctrl('R'), modifiers: CTRL | SHIFT }];
    const programs = [[{ key: 'x', code: 'KeyX', keyCode: 88, text: 'x' }, '120,45'],
                      [{ key: 'n', code: 'KeyN', keyCode: 78, modifiers: ALT }, '0,49'],
                      [{ key: 'ArrowUp', code: 'ArrowUp', keyCode: 38 }, '0,72'],
                      [{ key: 'c', code: 'KeyC', keyCode: 67, modifiers: CTRL }, '3,46']];
    // Without the modifiers' own events, which some drivers send and others not.
    const heard = () => browser.evaluate(`heard.splice(0).filter(h => !/(Alt|Control|Shift)(Left|Right)/.test(h)
                                                               && h.startsWith('keydown'))`);
    for (const event of browsers) await browser.key(event);
    for (const [event] of programs) await browser.key(event);
    assert.deepEqual(await heard(), [...browsers.map(e => `keydown ${e.code} false`),
                                     ...programs.map(([e]) => `keydown ${e.code} true`)]);
    await browser.key({ key: 'Alt', code: 'AltLeft', keyCode: 18, modifiers: ALT });
    assert.deepEqual(await browser.evaluate('heard.splice(0)'), ['keydown AltLeft true', 'keyup AltLeft true']);
    // None of the browser's keys reached the PC; the program's did, in order.
    const typed = await browser.waitFor(`(t => t.split(' ').length > ${programs.length} && t)(zentrovaPage.typed())`, 10)
      .catch(() => browser.evaluate('zentrovaPage.typed()'));
    assert.equal(typed, programs.map(([, pair]) => pair).join(' ') + ' ');
  } finally {
    await browser.close();
  }
});

test('a held key repeats at the PC keyboard\'s rate, not the browser\'s', devToolsOnly, async () => {
  const browser = await launch();
  try {
    await browser.navigate(`${base}?seed=7`);
    await browser.waitFor('zentrovaPage.presented() > 0');
    const x = { key: 'x', code: 'KeyX', keyCode: 88, text: 'x' };  // x is no command
    const count = async () => (await browser.evaluate('zentrovaPage.typed()')).split(' ')
      .filter(p => p === '120,45').length;
    // Released before the typematic delay: the browser's repeats add nothing.
    await browser.keyDown(x);
    for (let i = 0; i < 5; ++i) await browser.keyDown({ ...x, autoRepeat: true });
    await browser.keyUp(x);
    const until = Date.now() + 10000;
    while (await count() === 0 && Date.now() < until) await new Promise(r => setTimeout(r, 50));
    await new Promise(r => setTimeout(r, 600));
    assert.equal(await count(), 1);
    // Held for a second: repeats after the delay, none once released.
    await browser.keyDown(x);
    await new Promise(r => setTimeout(r, 1000));
    await browser.keyUp(x);
    // Repeats already in the keyboard are still read: wait until the count settles.
    let held = -1;
    for (let i = 0; i < 50; ++i) {
      await new Promise(r => setTimeout(r, 150));
      const now = await count() - 1;
      if (now === held) break;
      held = now;
    }
    assert.ok(held >= 4, `${held} typed while held`);
    await new Promise(r => setTimeout(r, 500));
    assert.equal(await count() - 1, held, 'repeats went on after the key came up');
  } finally {
    await browser.close();
  }
});

test('the page fits one screen from 1024x625 up, the screen as large as the notes leave it', async () => {
  const browser = await launch();
  try {
    for (const [width, height] of [[1024, 625], [1280, 720], [1920, 1080], [1024, 1366]]) {
      await browser.setViewport(width, height);
      await browser.navigate(`${base}?seed=7`);
      await browser.waitFor('zentrovaPage.presented() > 0');
      const box = await browser.evaluate(`(() => {
        const r = s => (({ top, bottom, width, height }) => ({ top, bottom, width, height }))(
          document.querySelector(s).getBoundingClientRect());
        const e = document.documentElement;
        return { scroll: [e.scrollWidth, e.scrollHeight], stage: r('#stage'), screen: r('#screen'),
                 header: r('header'), footer: r('footer') };
      })()`);
      const at = `${width}x${height}`;
      assert.deepEqual(box.scroll, [width, height], `${at}: the page scrolls`);
      assert.ok(box.stage.top >= box.header.bottom - 0.5 && box.stage.bottom <= box.footer.top + 0.5, at);
      // 4:3, touching the stage's sides or its top and bottom.
      assert.ok(Math.abs(box.screen.width * 3 - box.screen.height * 4) < 4, `${at}: not 4:3`);
      const fills = Math.min(box.stage.width - box.screen.width, box.stage.height - box.screen.height);
      assert.ok(Math.abs(fills) < 1, `${at}: ${box.screen.width}x${box.screen.height} in ${box.stage.width}x${box.stage.height}`);
    }
  } finally {
    await browser.close();
  }
});

test('options from the address: wrong ones are named on the page, broken escapes too; the system\'s help', async () => {
  const browser = await launch();
  const consoleText = () => browser.evaluate('document.getElementById("console").textContent');
  try {
    for (const [query, said] of [['?seed=%E0%A4%A', /--seed: bad number '%E0%A4%A'/],
                                 ['?keys=d%20bogus', /bogus/],
                                 ['?bogus=1', /unknown option '--bogus=1'/],
                                 // A flag's bare name is the flag, as the program's table has it.
                                 ['?headless', /the page has only the browser's host/]]) {
      await browser.navigate(base + query);
      await browser.waitFor('/the run has ended/.test(document.getElementById("console").textContent)', 10);
      assert.match(await consoleText(), said, query);
    }
    // The page's own special word of old: "stats" is --stats.
    await browser.navigate(`${base}?seed=7&stats&keys=esc`);
    const ended = await browser.waitFor('zentrovaPage.ended', 10);
    assert.match(ended.stats, /^run [0-9.]+ s, [0-9.]+ steps\/s, [0-9.]+ frames\/s$/);
    // The system's option help, as on the desktop.
    await browser.navigate(`${base}?%3F`);
    await browser.waitFor('/Command line parameters/.test(document.getElementById("console").textContent)', 10);
  } finally {
    await browser.close();
  }
});

// The page runs the PC on the headless host's virtual clock, held back against real time: a
// seeded run makes the same steps in the same time, whatever the browser's timers cost.
test('a seeded run makes the headless host\'s steps in its --run-for time', async () => {
  const r = spawnSync(native, ['--headless', '--seed', '4', '--run-for', '5', '--stats'], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  const steps = line => line.match(/^run [0-9.]+ s, [0-9.]+ steps\/s/)?.[0];
  const browser = await launch();
  try {
    await browser.navigate(`${base}?seed=4&run-for=5&stats`);
    const ended = await browser.waitFor('zentrovaPage.ended', 30);
    assert.ok(steps(ended.stats), ended.stats);
    assert.equal(steps(ended.stats), steps(r.stderr.trim()));
    // Held back: the run took its five seconds of real time.
    const wall = await browser.evaluate('zentrovaPage.endedAt - zentrovaPage.startedAt');
    assert.ok(wall >= 5000, `${wall} ms`);
  } finally {
    await browser.close();
  }
});
