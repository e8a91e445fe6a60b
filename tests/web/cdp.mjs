// Headless chromium driven over the DevTools protocol on a pipe (fds 3 and 4): no WebSocket.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function findChromium() {
  for (const name of [process.env.CHROMIUM, '/usr/bin/chromium-headless-shell',
                      '/usr/lib/chromium/chromium-headless-shell', '/usr/bin/chromium']) {
    if (name && existsSync(name)) return name;
  }
  return null;
}

export class Browser {
  static async launch(binary, profile) {
    const b = new Browser();
    b.profile = profile ?? mkdtempSync(join(tmpdir(), 'zentrova-chromium-'));
    b.ownProfile = !profile;
    b.process = spawn(binary, [
      '--headless', '--remote-debugging-pipe', `--user-data-dir=${b.profile}`,
      '--no-sandbox', '--no-first-run', '--disable-gpu', '--mute-audio',
      '--autoplay-policy=no-user-gesture-required', 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    b.stderr = '';
    b.process.stderr.on('data', d => { b.stderr += d; });
    b.pending = new Map();
    b.next = 1;
    b.listeners = [];
    let buffered = Buffer.alloc(0);
    b.process.stdio[4].on('data', chunk => {
      buffered = Buffer.concat([buffered, chunk]);
      for (let end; (end = buffered.indexOf(0)) >= 0;) {
        const message = JSON.parse(buffered.subarray(0, end).toString('utf8'));
        buffered = buffered.subarray(end + 1);
        if (message.id && b.pending.has(message.id)) {
          const { ok, fail } = b.pending.get(message.id);
          b.pending.delete(message.id);
          if (message.error) fail(new Error(JSON.stringify(message.error)));
          else ok(message.result);
        } else {
          for (const listener of b.listeners) listener(message);
        }
      }
    });
    const { targetInfos } = await b.send('Target.getTargets');
    const page = targetInfos.find(t => t.type === 'page');
    await b.attach(page.targetId);
    b.console = [];
    b.listeners.push(m => {
      if (m.method === 'Runtime.exceptionThrown') b.console.push(JSON.stringify(m.params.exceptionDetails));
      if (m.method === 'Runtime.consoleAPICalled') {
        b.console.push(m.params.args.map(a => a.value ?? a.description).join(' '));
      }
    });
    return b;
  }

  async attach(targetId) {
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    this.target = targetId;
    this.session = sessionId;
    await this.page('Page.enable');
    await this.page('Runtime.enable');
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((ok, fail) => {
      this.pending.set(id, { ok, fail });
      this.process.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }
  page(method, params = {}) {
    return this.send(method, params, this.session);
  }

  // Evaluates an expression in the page; its value comes back as JSON.
  async evaluate(expression) {
    const r = await this.page('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(r.exceptionDetails)}`);
    return r.result.value;
  }
  // Waits until the expression is truthy; returns its value.
  async waitFor(expression, seconds = 30) {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      const value = await this.evaluate(expression).catch(() => null);
      if (value) return value;
      if (Date.now() > until) {
        throw new Error(`timed out waiting for ${expression}\n${this.console.join('\n')}`);
      }
      await new Promise(r => setTimeout(r, 50));
    }
  }
  async navigate(url) {
    const loaded = new Promise(ok => {
      const listener = m => {
        if (m.method === 'Page.loadEventFired') {
          this.listeners.splice(this.listeners.indexOf(listener), 1);
          ok();
        }
      };
      this.listeners.push(listener);
    });
    await this.page('Page.navigate', { url });
    await loaded;
  }
  async reload() {
    const loaded = new Promise(ok => {
      const listener = m => {
        if (m.method !== 'Page.loadEventFired') return;
        this.listeners.splice(this.listeners.indexOf(listener), 1);
        ok();
      };
      this.listeners.push(listener);
    });
    await this.page('Page.reload');
    await loaded;
  }
  // Closes the page's tab once its page is gone (its pagehide run); the browser goes on with a
  // new one, as bidi.mjs's.
  async closeTab() {
    const old = this.target;
    await this.send('Target.setDiscoverTargets', { discover: true });
    const gone = new Promise(ok => {
      const listener = m => {
        if (m.method !== 'Target.targetDestroyed' || m.params.targetId !== old) return;
        this.listeners.splice(this.listeners.indexOf(listener), 1);
        ok();
      };
      this.listeners.push(listener);
    });
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    await this.send('Target.closeTarget', { targetId: old });
    await gone;
    await this.attach(targetId);
  }
  // A script that runs in every new document before the page's own.
  async preload(source) {
    await this.page('Page.addScriptToEvaluateOnNewDocument', { source });
  }
  async setViewport(width, height) {
    await this.page('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
  }
  // A key pressed and released through the browser's input, as a keyboard would.
  async key(event) {
    await this.keyDown(event);
    await this.keyUp(event);
  }
  async keyDown({ key, code, keyCode, text, modifiers = 0, autoRepeat = false }) {
    await this.page('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', key, code,
      windowsVirtualKeyCode: keyCode, text, unmodifiedText: text, modifiers, autoRepeat });
  }
  async keyUp({ key, code, keyCode, modifiers = 0 }) {
    await this.page('Input.dispatchKeyEvent', { type: 'keyUp', key, code, windowsVirtualKeyCode: keyCode,
      modifiers });
  }
  async close() {
    const gone = new Promise(ok => this.process.once('exit', ok));
    this.send('Browser.close').catch(() => {});
    const timer = setTimeout(() => this.process.kill('SIGKILL'), 5000);
    await gone;
    clearTimeout(timer);
    if (this.ownProfile) rmSync(this.profile, { recursive: true, force: true });
  }
}
