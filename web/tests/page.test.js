// The page on browsers that lack something: no WebGL 2 at all (a plain
// message, and the game is not even fetched), and WebGL 2 without float
// colour targets, as on many phones (the sky falls back to 8-bit targets
// and the stage draws without a WebGL error).
'use strict';
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { setUp, openGame, waitForState, pixels } = require('./support.js');

let env;
before(async () => { env = await setUp(); });
afterEach(async () => { await env.closePages(); });
after(async () => { if (env) await env.close(); });

test('without WebGL 2 the page says so and loads nothing more', async () => {
  const page = await env.page();
  await page.addInitScript(() => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
    };
  });
  const requested = [];
  page.on('request', (r) => requested.push(new URL(r.url()).pathname));
  await page.goto(env.base);
  const message = page.locator('#problem');
  await message.waitFor({ state: 'visible', timeout: 10000 });
  assert.match(await message.textContent(), /WebGL 2/);
  assert.equal(await page.locator('#loading').isVisible(), false);
  await page.waitForTimeout(300);
  assert.ok(!requested.some((p) => /tressidor\.(js|wasm|data)$/.test(p)), `fetched: ${requested.join(' ')}`);
  assert.deepEqual(page.problems, []);
});

test('without float colour targets the stage still draws its sky', async () => {
  const page = await env.page();
  // The browser hides both extensions that make half floats drawable.
  await page.addInitScript(() => {
    const hidden = new Set(['EXT_color_buffer_float', 'EXT_color_buffer_half_float']);
    const P = WebGL2RenderingContext.prototype;
    const list = P.getSupportedExtensions, get = P.getExtension;
    P.getSupportedExtensions = function () { return (list.call(this) || []).filter((e) => !hidden.has(e)); };
    P.getExtension = function (name) { return hidden.has(name) ? null : get.call(this, name); };
  });
  await openGame(page, env.base, '?scene=1');
  await waitForState(page, (s) => s.scene === '1' && s.frame > 30, 20000, 'stage 1');
  const shot = await pixels(page);
  // The dusk sky above the town is lit, not the black of an incomplete target.
  const sky = shot.meanLuma(0.05, 0.02, 0.95, 0.12);
  assert.ok(sky > 8, `the sky's luma is ${sky.toFixed(1)}`);
  assert.deepEqual(page.problems, [], 'no WebGL error');
});

test('an upright phone is asked to turn sideways, one held sideways is not', async () => {
  for (const [width, height, upright] of [[844, 390, false], [390, 844, true]]) {
    const page = await env.page({ viewport: { width, height }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await openGame(page, env.base, '?scene=1');
    assert.equal(await page.locator('#turn').isVisible(), upright, `${width}x${height}`);
    if (upright) assert.match(await page.locator('#turn').textContent(), /sideways/);
    assert.deepEqual(page.problems, []);
  }
});
