// What the browser tests share: the page served from build-web/ on
// 127.0.0.1, Debian's Chromium driven by playwright-core (software WebGL 2
// through SwiftShader), no network but 127.0.0.1, and every console error
// and uncaught exception of the page collected, so a test can insist on none.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');
const { startServer } = require('../serve.js');

const root = path.resolve(__dirname, '..', '..');
const buildDir = process.env.TRESSIDOR_WEB_BUILD || path.join(root, 'build-web');

// The browser: TRESSIDOR_CHROMIUM, else chromium on PATH.
function findChromium() {
  if (process.env.TRESSIDOR_CHROMIUM) return process.env.TRESSIDOR_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch (e) { /* next */ }
    }
  }
  throw new Error('no chromium on PATH (scripts/setup installs it; TRESSIDOR_CHROMIUM names another)');
}

async function launch() {
  const args = [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic',
  ];
  // Chromium refuses to start as root inside its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: findChromium(), args, chromiumSandbox: false });
}

// One browser and one server for a file's tests; `page()` opens a page with
// its console watched; `close()` ends both.
async function setUp() {
  const server = await startServer({ dir: buildDir });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  const contexts = [];
  return {
    base,
    browser,
    async context(options = {}) {
      const context = await browser.newContext({
        viewport: { width: 844, height: 390 }, hasTouch: true, ...options,
      });
      // Nothing but the page's own server is reachable.
      await context.route('**/*', (route) => {
        const url = new URL(route.request().url());
        if (url.hostname === '127.0.0.1' || url.protocol === 'data:') return route.continue();
        return route.abort('blockedbyclient');
      });
      contexts.push(context);
      return context;
    },
    async page(options = {}, context = null) {
      const ctx = context || (await this.context(options));
      const page = await ctx.newPage();
      watch(page);
      return page;
    },
    // Closes the pages of the test that ended: a game left running would
    // slow the next test's frames down.
    async closePages() {
      for (const c of contexts.splice(0)) await c.close().catch(() => {});
    },
    async close() {
      for (const c of contexts) await c.close().catch(() => {});
      await browser.close();
      server.close();
    },
  };
}

// Console errors, WebGL complaints and uncaught exceptions of a page.
function watch(page) {
  page.problems = [];
  page.on('console', (m) => {
    const t = m.text();
    if (m.type() === 'error' || /WebGL|GL_INVALID|GL ERROR/i.test(t)) page.problems.push(`console.${m.type()}: ${t}`);
  });
  page.on('pageerror', (e) => page.problems.push(`uncaught: ${e.message}`));
}

// Opens the game and waits for its first frame.
async function openGame(page, base, query = '') {
  await page.goto(base + query);
  await page.waitForFunction(() => window.tressidor && window.tressidor.ready, null, { timeout: 60000 });
}

function state(page) {
  return page.evaluate(() => window.tressidor.state());
}

// Waits until `test(state)` holds; fails with the last state after `timeout` ms.
async function waitForState(page, test, timeout = 30000, what = 'the awaited state') {
  const end = Date.now() + timeout;
  let s;
  while (Date.now() < end) {
    s = await state(page);
    if (s && test(s)) return s;
    await page.waitForTimeout(50);
  }
  throw new Error(`${what} did not come in ${timeout} ms; last state: ${JSON.stringify(s)}`);
}

// Touches through the browser's own touch events (several fingers at once).
class Fingers {
  constructor(page) {
    this.page = page;
    this.down = new Map();
  }
  async cdp() {
    if (!this.session) this.session = await this.page.context().newCDPSession(this.page);
    return this.session;
  }
  async send(type) {
    const touchPoints = [...this.down].map(([id, p]) => ({ x: p.x, y: p.y, id }));
    await (await this.cdp()).send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  async press(id, x, y) {
    this.down.set(id, { x, y });
    await this.send('touchStart');
  }
  async lift(id) {
    this.down.delete(id);
    await this.send(this.down.size ? 'touchEnd' : 'touchEnd');
  }
  async tap(x, y, id = 9) {
    await this.press(id, x, y);
    await this.page.waitForTimeout(60);
    await this.lift(id);
  }
}

// The page as a player sees it: a screenshot decoded to RGBA.
async function pixels(page) {
  return decodePng(await page.screenshot());
}

// Decodes an 8-bit RGB or RGBA PNG (what Chromium's screenshots are).
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, colourType = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8) throw new Error('only 8-bit PNGs');
      colourType = data[9];
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const bpp = colourType === 6 ? 4 : colourType === 2 ? 3 : 0;
  if (!bpp) throw new Error(`PNG colour type ${colourType}`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      out[o] = line[x * bpp];
      out[o + 1] = line[x * bpp + 1];
      out[o + 2] = line[x * bpp + 2];
      out[o + 3] = bpp === 4 ? line[x * bpp + 3] : 255;
    }
    prev = line;
  }
  return {
    width, height, data: out,
    luma(x, y) {
      const o = (Math.round(y) * width + Math.round(x)) * 4;
      return 0.3 * out[o] + 0.59 * out[o + 1] + 0.11 * out[o + 2];
    },
    // Mean luma over a box in shares of the picture, y from the top.
    meanLuma(x0, y0, x1, y1) {
      let sum = 0, n = 0;
      for (let y = Math.floor(y0 * height); y < Math.floor(y1 * height); ++y)
        for (let x = Math.floor(x0 * width); x < Math.floor(x1 * width); ++x, ++n) sum += this.luma(x, y);
      return n ? sum / n : 0;
    },
  };
}

module.exports = { setUp, openGame, state, waitForState, Fingers, pixels, decodePng, buildDir, root, findChromium, launch };
