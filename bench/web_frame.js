// The browser's frame against the desktop's, on the same scene and the same
// software renderer (Mesa's llvmpipe: Chromium reaches it through ANGLE's
// OpenGL ES backend), pinned to 2 and then 8 CPUs with taskset:
//   stage 1 at "Low", 1280x720, past the title menu, the player running right.
// The desktop figure is bench_frame's whole windowed frame (offscreen, the
// frame finished in the window); the browser's is the mean time between the
// game's frames with the page's frame rate unthrottled.
//   node bench/web_frame.js [--threads 2,8] [--seconds 6]
// Needs build/bench/bench_frame (./test builds it) and build-web/ (scripts/web).
'use strict';
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');

const root = path.resolve(__dirname, '..');
const web = path.join(root, 'web');
const { chromium } = require(path.join(web, 'node_modules', 'playwright-core'));
const { startServer } = require(path.join(web, 'serve.js'));
const { findChromium } = require(path.join(web, 'tests', 'support.js'));

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const threadCounts = opt('--threads', '2,8').split(',').map(Number);
const seconds = Number(opt('--seconds', '6'));
const cpus = (n) => `0-${n - 1}`;

function desktopFrameMs(n) {
  const out = execFileSync('taskset', ['-c', cpus(n), path.join(root, 'build', 'bench', 'bench_frame'),
    '--benchmark_filter=wholeFrame/quality:0/window:1', '--benchmark_format=json'],
  { env: { ...process.env, TRESSIDOR_BENCH_SCENE: '1', LP_NUM_THREADS: String(n), SDL_VIDEODRIVER: 'offscreen',
    SDL_AUDIODRIVER: 'dummy' }, stdio: ['ignore', 'pipe', 'ignore'] });
  const run = JSON.parse(out).benchmarks[0];
  return run.real_time;
}

// Run in a child pinned with taskset, so that Chromium's processes inherit the CPUs.
async function browserFrameMs() {
  const server = await startServer({ dir: path.join(root, 'build-web') });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const flags = ['--headless=new', '--use-gl=angle', '--use-angle=gl-egl', '--ignore-gpu-blocklist',
    '--disable-frame-rate-limit', '--disable-gpu-vsync', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: findChromium(), args: flags });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
    await page.goto(base + '?scene=1&quality=low');
    await page.waitForFunction(() => window.tressidor && window.tressidor.ready, null, { timeout: 60000 });
    // Past the title menu, as the desktop bench stores it.
    await page.evaluate(() => {
      const FS = window.Module.FS;
      FS.writeFile('/save/.preferences.tmp', 'tressidor-preferences 1\ni 1\nend 1\n');
      FS.rename('/save/.preferences.tmp', '/save/preferences');
      window.Module.tressidorPersist('/save');
    });
    await page.waitForFunction(() => !window.tressidor.savesPending());
    await page.reload();
    await page.waitForFunction(() => window.tressidor && window.tressidor.ready, null, { timeout: 60000 });
    const renderer = await page.evaluate(() => {
      const g = document.createElement('canvas').getContext('webgl2');
      const e = g.getExtension('WEBGL_debug_renderer_info');
      return e ? g.getParameter(e.UNMASKED_RENDERER_WEBGL) : g.getParameter(g.RENDERER);
    });
    await page.keyboard.down('d');
    const frameAt = async () => {
      const s = await page.evaluate(() => window.tressidor.state());
      return { frame: s.frame, t: Date.now() };
    };
    await page.waitForTimeout(1500);  // shaders compiled, the run under way
    const a = await frameAt();
    await page.waitForTimeout(seconds * 1000);
    const b = await frameAt();
    await page.keyboard.up('d');
    return { ms: (b.t - a.t) / (b.frame - a.frame), renderer };
  } finally {
    await browser.close();
    server.close();
  }
}

async function main() {
  if (args.includes('--child')) {
    const r = await browserFrameMs();
    process.stdout.write(JSON.stringify(r));
    return;
  }
  console.log('stage 1, "Low", 1280x720, llvmpipe for both; ms per frame');
  console.log('threads  desktop  browser  browser/desktop  (browser GL)');
  for (const n of threadCounts) {
    const desktop = desktopFrameMs(n);
    const child = spawnSync('taskset', ['-c', cpus(n), process.execPath, __filename, '--child', '--seconds', String(seconds)],
      { env: { ...process.env, LP_NUM_THREADS: String(n) }, encoding: 'utf8' });
    if (child.status !== 0) throw new Error(`the browser run failed: ${child.stderr}`);
    const browser = JSON.parse(child.stdout);
    console.log(`${String(n).padStart(7)}  ${desktop.toFixed(2).padStart(7)}  ${browser.ms.toFixed(2).padStart(7)}  ` +
      `${(browser.ms / desktop).toFixed(2).padStart(15)}x  (${browser.renderer})`);
  }
}

main().catch((e) => {
  console.error(`web_frame: ${e.message}`);
  process.exit(1);
});
