// The game in headless Chromium, played by touch as on a phone held
// sideways (844x390): the intro drawn, the title menu started by a tap, two
// fingers walking and jumping at once, the pause menu and the settings, a
// hidden tab, taps during loading, the store link, and the saves across a
// reload. Every test also insists that the page printed no error.
'use strict';
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { setUp, openGame, state, waitForState, Fingers, pixels } = require('./support.js');

let env;
before(async () => { env = await setUp(); });
afterEach(async () => { await env.closePages(); });
after(async () => { if (env) await env.close(); });

const W = 844, H = 390;
// A point of the stage's UI in page pixels: its canvas is laid out on
// 1280x720 and scaled by the width; `anchor` in shares of the screen from the
// bottom-left, `pos` in layout units from it, y up (as in StageUi.json).
function ui(anchor, pos) {
  const s = W / 1280;
  return { x: anchor[0] * W + pos[0] * s, y: H - (anchor[1] * H + pos[1] * s) };
}
const RIGHT = ui([0, 0], [290, 110]);
const JUMP = ui([1, 0], [-110, 110]);
const PAUSE = ui([1, 1], [-70, -70]);
const START = ui([0.5, 0.5], [0, -70]);
const SETTINGS = ui([0.5, 0.5], [0, -65]);
const SOUND = ui([0.5, 0.5], [210, -165]);
const STORE = ui([0.5, 0], [0, 90]);

function noProblems(page) {
  assert.deepEqual(page.problems, [], 'the page printed errors');
}

async function titleUp(page) {
  return waitForState(page, (s) => s.scene === '1' && s['Naoapaga.uso'], 30000, 'the title menu');
}

async function startStage(page, fingers) {
  await titleUp(page);
  await fingers.tap(START.x, START.y);
  return waitForState(page, (s) => s['Naoapaga.i'] === 1 && !s['Naoapaga.uso'], 5000, 'the stage after the start tap');
}

test('the intro is drawn, then a tap on "Press to start" starts stage 1', async () => {
  const page = await env.page();
  await openGame(page, env.base);
  let s = await waitForState(page, (st) => st.scene === 'Intro' && st.frame > 10, 20000, 'the intro');
  const intro = await pixels(page);
  // The game's name stands light on the dark intro, in the upper middle.
  const title = intro.meanLuma(0.3, 0.18, 0.7, 0.36);
  const corner = intro.meanLuma(0, 0.85, 0.1, 1);
  assert.ok(title > corner + 25, `the title (${title.toFixed(1)}) is lighter than the corner (${corner.toFixed(1)})`);

  const fingers = new Fingers(page);
  s = await titleUp(page);
  assert.equal(s['Naoapaga.i'], 0);
  await fingers.tap(START.x, START.y);
  s = await waitForState(page, (st) => st['Naoapaga.i'] === 1, 5000, 'the start');
  assert.equal(s.scene, '1');
  // The synthesized sounds play through the browser's audio.
  await page.waitForFunction(() => window.Module.SDL2.audioContext.state === 'running', null, { timeout: 3000 });
  assert.equal(await page.evaluate(() => window.tressidor.readSave('preferences').includes('i 1')), true);
  noProblems(page);
});

test('two fingers walk and jump at once', async () => {
  const page = await env.page();
  await openGame(page, env.base, '?scene=1');
  const fingers = new Fingers(page);
  const start = await startStage(page, fingers);
  await page.waitForTimeout(300);
  const still = await state(page);
  await fingers.press(1, RIGHT.x, RIGHT.y);
  const walking = await waitForState(page, (s) => s.player[0] > still.player[0] + 1, 5000, 'walking right');
  // Still holding the right button, a second finger jumps.
  await fingers.press(2, JUMP.x, JUMP.y);
  let highest = walking;
  const end = Date.now() + 1500;
  while (Date.now() < end) {
    const s = await state(page);
    if (s.player[1] > highest.player[1]) highest = s;
    await page.waitForTimeout(30);
  }
  await fingers.lift(2);
  const after = await state(page);
  await fingers.lift(1);
  assert.ok(highest.player[1] > walking.player[1] + 0.3, `he rose while walking (${walking.player[1]} to ${highest.player[1]})`);
  assert.ok(after.player[0] > walking.player[0] + 0.5, 'and kept walking right through the jump');
  assert.ok(start.player[0] <= still.player[0] + 0.01);
  noProblems(page);
});

test('pause and the sound setting work by touch, and the setting outlasts a reload', async () => {
  const context = await env.context();
  const page = await env.page({}, context);
  await openGame(page, env.base, '?scene=1');
  const fingers = new Fingers(page);
  await startStage(page, fingers);
  await fingers.tap(PAUSE.x, PAUSE.y);
  await waitForState(page, (st) => st['Pausa.pausado'], 3000, 'the pause');
  await page.waitForTimeout(300);
  const frozen = (await state(page)).gameTime;
  await page.waitForTimeout(300);
  let s = await state(page);
  assert.equal(s.gameTime, frozen, 'game time stands while paused');

  await fingers.tap(SETTINGS.x, SETTINGS.y);
  await page.waitForTimeout(300);
  await fingers.tap(SOUND.x, SOUND.y);
  s = await waitForState(page, (st) => st['Ajustes.isom'] === 1, 3000, 'the sound switched off');
  // The save reaches the browser's storage: a new page of the same site reads it.
  await page.waitForFunction(() => !window.tressidor.savesPending());
  assert.match(await page.evaluate(() => window.tressidor.readSave('preferences')), /^isom 1$/m);
  noProblems(page);

  await page.reload();
  await page.waitForFunction(() => window.tressidor && window.tressidor.ready, null, { timeout: 60000 });
  s = await waitForState(page, (st) => st.scene === '1', 10000, 'stage 1 after the reload');
  assert.equal(s['Ajustes.isom'], 1, 'the sound stays off after a reload');
  assert.equal(s.quality, 0, 'and the quality is "Low", the web build\'s own start');
  noProblems(page);
});

test('a checkpoint outlasts a reload', async () => {
  const context = await env.context();
  const page = await env.page({}, context);
  await openGame(page, env.base, '?scene=1');
  await titleUp(page);
  // The file as the game saves it on passing checkpoint 4 of stage 1, written
  // and renamed into place as the game does, then copied to the browser's store.
  await page.evaluate(() => {
    const FS = window.Module.FS;
    FS.writeFile('/save/.preferences.tmp', 'tressidor-preferences 1\nfazeatual1 0\ni 1\nisave 4\nend 3\n');
    FS.rename('/save/.preferences.tmp', '/save/preferences');
    window.Module.tressidorPersist('/save');
  });
  await page.waitForFunction(() => !window.tressidor.savesPending());
  await page.reload();
  await page.waitForFunction(() => window.tressidor && window.tressidor.ready, null, { timeout: 60000 });
  const s = await waitForState(page, (st) => st.scene === '1' && st.frame > 5, 10000, 'stage 1 after the reload');
  assert.equal(s['Salvar.isave'], 4);
  assert.ok(s.player[0] > 40, `he starts at checkpoint 4, not at the stage's start (x ${s.player[0]})`);
  noProblems(page);
});

test('a hidden tab comes back paused', async () => {
  const page = await env.page();
  await openGame(page, env.base, '?scene=1');
  const fingers = new Fingers(page);
  await startStage(page, fingers);
  let s = await state(page);
  assert.equal(s['Pausa.pausado'], false);
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await page.waitForTimeout(200);
  await setHidden(false);
  s = await waitForState(page, (st) => st['Pausa.pausado'], 3000, 'the pause after the hidden tab');
  noProblems(page);
});

test('a tap while the page is still loading starts the game when it comes', async () => {
  const page = await env.page();
  const fingers = new Fingers(page);
  // The data arrives as slowly as on a phone's network.
  await page.route('**/tressidor.data', async (route) => {
    await new Promise((resolve) => setTimeout(resolve, 2500));
    await route.continue();
  });
  await page.goto(env.base + '?scene=1', { waitUntil: 'commit' });
  await page.waitForSelector('#loading');
  assert.equal(await page.evaluate(() => window.tressidor.ready), false, 'tapped before the game ran');
  await fingers.tap(W / 2, H / 2);
  await page.waitForFunction(() => window.tressidor.ready, null, { timeout: 60000 });
  await waitForState(page, (st) => st.scene === '1' && st['Naoapaga.i'] === 1 && !st['Naoapaga.uso'], 10000,
    'the start from the early tap');
  noProblems(page);
});

test('the store link opens in a new tab', async () => {
  const context = await env.context();
  const page = await env.page({}, context);
  await openGame(page, env.base, '?scene=1');
  const fingers = new Fingers(page);
  await titleUp(page);
  // The address leaves for the store in a tab of its own (the test's network
  // stops it there).
  const opened = context.waitForEvent('page', { timeout: 5000 });
  const asked = context.waitForEvent('request', { predicate: (r) => !r.url().startsWith(env.base), timeout: 5000 });
  await fingers.tap(STORE.x, STORE.y);
  const tab = await opened;
  assert.notEqual(tab, page);
  assert.match((await asked).url(), /^https?:\/\/[^/]+\//);
  assert.equal(await state(page).then((s) => s.scene), '1', 'the game stays in its own tab');
  noProblems(page);
});

test('two tabs saving at once leave one whole file', async () => {
  const context = await env.context();
  const tabs = [await env.page({}, context), await env.page({}, context)];
  for (const tab of tabs) await openGame(tab, env.base, '?scene=1');
  // Each tab saves its own store many times over, as the game does: the
  // whole file to a temporary one, renamed into place, then copied.
  const save = (tab, mark, times) => tab.evaluate(([m, n]) => new Promise((resolve) => {
    const FS = window.Module.FS;
    const lines = ['tressidor-preferences 1'];
    for (let k = 0; k < 400; ++k) lines.push(`k${String(k).padStart(3, '0')} ${m}`);
    const text = lines.join('\n') + '\nend 400\n';
    let left = n;
    const next = () => {
      FS.writeFile('/save/.preferences.tmp', text);
      FS.rename('/save/.preferences.tmp', '/save/preferences');
      window.Module.tressidorPersist('/save');
      if (--left > 0) setTimeout(next, 1);
      else (function wait() { window.tressidor.savesPending() ? setTimeout(wait, 5) : resolve(text); })();
    };
    next();
  }), [mark, times]);
  const whole = await Promise.all([save(tabs[0], 1, 40), save(tabs[1], 2, 40)]);
  const reader = await env.page({}, context);
  await openGame(reader, env.base, '?scene=1');
  const stored = await reader.evaluate(() => window.tressidor.readSave('preferences'));
  assert.ok(whole.includes(stored), `the stored file is one tab's whole file (${stored.length} bytes)`);
  // One after the other, the later save is the one kept.
  await save(tabs[0], 3, 1);
  const last = await save(tabs[1], 4, 1);
  const again = await env.page({}, context);
  await openGame(again, env.base, '?scene=1');
  assert.equal(await again.evaluate(() => window.tressidor.readSave('preferences')), last);
  for (const t of [...tabs, reader, again]) noProblems(t);
});
