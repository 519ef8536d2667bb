// The whole game from a fresh launch to the credits, headless, in the web
// build run under node: the same script the desktop plays must pass the same
// scenes and leave the same preferences file. Floating point differs between
// the two builds (a dropped box lands 2e-7 apart), so positions are not
// compared: the desktop's recordings stay the desktop's.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { buildDir, root } = require('./support.js');

const desktop = process.env.TRESSIDOR_DESKTOP || path.join(root, 'build', 'tressidor');
const scripts = path.join(root, 'tests', 'data');

function scenesOf(trace) {
  const seen = [];
  for (const line of trace.split('\n')) {
    if (!line) continue;
    const scene = JSON.parse(line).scene;
    if (seen[seen.length - 1] !== scene) seen.push(scene);
  }
  return seen;
}

test('the whole-game script ends as on the desktop', { timeout: 600000 }, () => {
  const host = fs.mkdtempSync(path.join(os.tmpdir(), 'tressidor-webplay-'));
  try {
    fs.mkdirSync(path.join(host, 'scripts'));
    for (const f of fs.readdirSync(scripts)) if (f.endsWith('.script')) fs.copyFileSync(path.join(scripts, f), path.join(host, 'scripts', f));
    const run = ['--headless', '--trace-every', '60', '--seconds', '1800'];

    execFileSync(desktop, [...run, '--data-dir', path.join(host, 'desktop'), '--script', path.join(host, 'scripts', 'playthrough.script'),
      '--trace', path.join(host, 'desktop.trace')], { stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
    // The packed assets are found beside the working folder.
    execFileSync(process.execPath, ['--no-experimental-fetch', path.join(buildDir, 'tressidor.js'), ...run,
      '--data-dir', '/host/web', '--script', '/host/scripts/playthrough.script', '--trace', '/host/web.trace'],
    { cwd: buildDir, stdio: ['ignore', 'ignore', 'inherit'], env: { ...process.env, TRESSIDOR_HOST_DIR: host } });

    const desktopScenes = scenesOf(fs.readFileSync(path.join(host, 'desktop.trace'), 'utf8'));
    const webScenes = scenesOf(fs.readFileSync(path.join(host, 'web.trace'), 'utf8'));
    assert.deepEqual(desktopScenes.slice(0, 2), ['Intro', '1'], 'the desktop run is the whole game');
    assert.equal(desktopScenes[desktopScenes.length - 1], 'Creditos');
    assert.deepEqual(webScenes, desktopScenes);
    assert.equal(fs.readFileSync(path.join(host, 'web', 'preferences'), 'utf8'),
      fs.readFileSync(path.join(host, 'desktop', 'preferences'), 'utf8'));
  } finally {
    fs.rmSync(host, { recursive: true, force: true });
  }
});
