// The web build against an empty SDL2 page built and linked the same way (web/empty_page.cpp),
// in one run: the size of each file, raw and gzipped (what a server sends), and the time from
// the start of the navigation to the first presented frame in headless Chromium, each page
// loaded RUNS times in a fresh profile, alternating, with the median and the ratio reported.
//
//   node web/bench.mjs [RUNS]       (after scripts/web --empty; web/bench.sh does both)
import { existsSync, readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, serve } from './harness.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const webDir = resolve(process.env.TT_WEB_DIR || join(root, 'build/web'));
const runs = Number(process.argv[2] || 7);

const kb = (n) => (n / 1024).toFixed(0).padStart(6) + ' KiB';
const LIMIT_GZ = 1.3e6;  // what the page may download before its first frame, gzipped
console.log('file                    raw        gzip');
const totals = {};
// What each page needs before its first frame, then what the game loads while the child plays.
for (const [page, files] of [['game', ['tinytill.wasm', 'tinytill.data', 'tinytill.js', 'index.html']],
                             ['later', ['art.data', 'art.js', 'voice.data', 'voice.js']],
                             ['empty', ['empty_page.wasm', 'empty_page.js', 'empty.html']]]) {
  let raw = 0, gz = 0;
  for (const f of files) {
    if (!existsSync(join(webDir, f))) continue;
    const bytes = readFileSync(join(webDir, f));
    const z = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gz += z;
    console.log(`${f.padEnd(20)} ${kb(bytes.length)} ${kb(z)}`);
  }
  totals[page] = { raw, gz };
  const what = { game: 'game, first frame', later: 'game, while playing', empty: 'empty page' }[page];
  console.log(`${what.padEnd(20)} ${kb(raw)} ${kb(gz)}`);
}
console.log(`game before its first frame: ${(totals.game.gz / 1e6).toFixed(2)} MB gzip, ` +
            `${(totals.game.gz / LIMIT_GZ).toFixed(2)} of the 1.3 MB allowed; in all ` +
            `${((totals.game.gz + totals.later.gz) / 1e6).toFixed(2)} MB`);
console.log(`download ratio (gzip), game's first frame / empty: ${(totals.game.gz / totals.empty.gz).toFixed(1)}`);

const server = await serve(webDir);
const browser = await launch();
// Where the milliseconds go: the page's script fetched, the WebAssembly compiled and the data
// in (the runtime's preRun), the runtime started (after the saves are read back), main() to the
// first frame. Each taken from hooks set before the page's own script runs.
const hooks = () => {
  window.__t = {};
  let m;
  Object.defineProperty(window, 'Module', { configurable: true, get() { return m; }, set(v) {
    if (v && !v.__timed) {
      v.__timed = true;
      (v.preRun = v.preRun || []).unshift(() => { __t.preRun = performance.now(); });
      v.onRuntimeInitialized = () => { __t.started = performance.now(); };
    }
    m = v;
  } });
};
const times = { game: [], empty: [] }, phases = { game: [], empty: [] };
try {
  for (let i = 0; i < runs; ++i) {
    for (const [name, page] of [['game', 'index.html'], ['empty', 'empty.html']]) {
      const context = await browser.createBrowserContext();
      const tab = await context.newPage();
      await tab.evaluateOnNewDocument(hooks);
      await tab.goto(`${server.url}${page}`);
      await tab.waitForFunction(() => window.Module && Module.firstFrameMs !== undefined,
                                { timeout: 120000 });
      const p = await tab.evaluate(() => {
        const script = performance.getEntriesByType('resource').find((e) => /\.js$/.test(e.name));
        return { script: script ? script.responseEnd : 0, ready: __t.preRun, started: __t.started,
                 first: Module.firstFrameMs };
      });
      times[name].push(p.first);
      phases[name].push(p);
      await context.close();
    }
  }
} finally {
  await browser.close();
  await server.close();
}
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
for (const name of ['game', 'empty']) {
  const ph = phases[name];
  const part = (f) => median(ph.map(f)).toFixed(0).padStart(4);
  console.log(`first frame, ${name.padEnd(5)}: median ${median(times[name]).toFixed(0)} ms ` +
              `(${times[name].map((t) => t.toFixed(0)).join(', ')}); script in ${part((x) => x.script)}, ` +
              `compiled and data in +${part((x) => x.ready - x.script)}, started +${part((x) => x.started - x.ready)}, ` +
              `main to first frame +${part((x) => x.first - x.started)}`);
}
console.log(`first frame ratio, game / empty: ${(median(times.game) / median(times.empty)).toFixed(2)} (2 allowed)`);
