// Headless Firefox driven over WebDriver BiDi (a WebSocket; node needs --experimental-websocket
// before version 22): as much of cdp.mjs's Browser as the benchmark and the page's tests use.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function findFirefox() {
  for (const name of [process.env.FIREFOX, '/usr/bin/firefox-esr', '/usr/bin/firefox']) {
    if (name && existsSync(name)) return name;
  }
  return null;
}

export class Firefox {
  // With `display` (an X server's name) Firefox opens its window there instead of running headless.
  static async launch(binary, profile, { display } = {}) {
    if (typeof WebSocket === 'undefined') throw new Error('run node with --experimental-websocket');
    const b = new Firefox();
    b.profile = profile ?? mkdtempSync(join(tmpdir(), 'zentrova-firefox-'));
    b.ownProfile = !profile;
    b.process = spawn(binary, [...(display ? [] : ['--headless']), '--no-remote', '--profile', b.profile,
                               '--remote-debugging-port=0'],
                      { stdio: ['ignore', 'ignore', 'pipe'],
                        env: display ? { ...process.env, DISPLAY: display } : process.env });
    // Firefox names its port on standard error once it listens.
    const url = await new Promise((ok, fail) => {
      let said = '';
      const timer = setTimeout(() => fail(new Error(`firefox did not listen:\n${said}`)), 30000);
      b.process.stderr.on('data', d => {
        said += d;
        const m = said.match(/WebDriver BiDi listening on (ws:\/\/[^\s]+)/);
        if (m) {
          clearTimeout(timer);
          ok(m[1]);
        }
      });
    });
    b.socket = new WebSocket(`${url}/session`);
    await new Promise((ok, fail) => { b.socket.onopen = ok; b.socket.onerror = fail; });
    b.pending = new Map();
    b.next = 1;
    b.socket.onmessage = event => {
      const message = JSON.parse(event.data);
      const waiting = message.id && b.pending.get(message.id);
      if (!waiting) return;
      b.pending.delete(message.id);
      if (message.type === 'error') waiting.fail(new Error(`${message.error}: ${message.message}`));
      else waiting.ok(message.result);
    };
    await b.send('session.new', { capabilities: {} });
    const { contexts } = await b.send('browsingContext.getTree', {});
    b.context = contexts[0].context;
    return b;
  }

  send(method, params) {
    const id = this.next++;
    return new Promise((ok, fail) => {
      this.pending.set(id, { ok, fail });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }
  // Evaluates an expression in the page; its value comes back as JSON.
  async evaluate(expression) {
    const r = await this.send('script.evaluate', {
      expression: `JSON.stringify(${expression})`, target: { context: this.context },
      awaitPromise: true });
    if (r.type === 'exception') throw new Error(`${expression}: ${r.exceptionDetails.text}`);
    return r.result.value === undefined ? undefined : JSON.parse(r.result.value);
  }
  async waitFor(expression, seconds = 30) {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      const value = await this.evaluate(expression).catch(() => null);
      if (value) return value;
      if (Date.now() > until) throw new Error(`timed out waiting for ${expression}`);
      await new Promise(r => setTimeout(r, 50));
    }
  }
  async navigate(url) {
    await this.send('browsingContext.navigate', { context: this.context, url, wait: 'complete' });
  }
  async close() {
    const gone = new Promise(ok => this.process.once('exit', ok));
    this.send('browser.close', {}).catch(() => {});
    const timer = setTimeout(() => this.process.kill('SIGKILL'), 5000);
    await gone;
    clearTimeout(timer);
    if (this.ownProfile) rmSync(this.profile, { recursive: true, force: true });
  }
  async reload() {
    await this.send('browsingContext.reload', { context: this.context, wait: 'complete' });
  }
  // Closes the tab (the browser goes on with a new one, as the last tab's close would end it).
  async closeTab() {
    const { context } = await this.send('browsingContext.create', { type: 'tab' });
    await this.send('browsingContext.close', { context: this.context });
    this.context = context;
  }
  async preload(source) {
    await this.send('script.addPreloadScript', { functionDeclaration: `() => { ${source} }` });
  }
  async setViewport(width, height) {
    await this.send('browsingContext.setViewport', { context: this.context,
                                                     viewport: { width, height } });
  }
  // Keys as cdp.mjs takes them ({ key, code, modifiers: 1 Alt, 2 Ctrl, 8 Shift }), through the
  // WebDriver key values: a modifier held around the key.
  async key(event) {
    await this.keyActions(event, true, true);
  }
  async keyDown(event) {
    await this.keyActions(event, true, false);
  }
  async keyUp(event) {
    await this.keyActions(event, false, true);
  }
  async keyActions({ key, modifiers = 0 }, down, up) {
    const held = [[1, '\uE00A'], [2, '\uE009'], [8, '\uE008']].filter(([bit]) => modifiers & bit)
      .map(([, value]) => value);
    const value = KEY_VALUES[key] ?? key;
    held.splice(0, held.length, ...held.filter(v => v !== value));
    const actions = [];
    if (down) actions.push(...held.map(v => ({ type: 'keyDown', value: v })), { type: 'keyDown', value });
    if (up) actions.push({ type: 'keyUp', value }, ...held.reverse().map(v => ({ type: 'keyUp', value: v })));
    await this.send('input.performActions', { context: this.context,
                                              actions: [{ type: 'key', id: 'keyboard', actions }] });
  }
}

// The WebDriver values of the keys that are no character.
const KEY_VALUES = {
  Alt: '\uE00A', Control: '\uE009', Shift: '\uE008', Escape: '\uE00C', Enter: '\uE007',
  Backspace: '\uE003', Tab: '\uE004', ArrowLeft: '\uE012', ArrowUp: '\uE013',
  ArrowRight: '\uE014', ArrowDown: '\uE015',
  ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`F${i + 1}`,
                                                               String.fromCharCode(0xE031 + i)])),
};
