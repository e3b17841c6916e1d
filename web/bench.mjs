// The web build against an empty SDL2 page built and linked the same way (web/empty_page.cpp),
// in one run: the size of each file, raw and gzipped (what a server sends), and the time from
// the start of the navigation to the first presented frame in headless Chromium, each page
// loaded RUNS times in a fresh profile, alternating, with the median and the ratio reported.
//
//   node web/bench.mjs [RUNS]       (after scripts/web --empty; web/bench.sh does both)
import { readFileSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, openGame, serve } from './harness.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const webDir = resolve(process.env.TT_WEB_DIR || join(root, 'build/web'));
const runs = Number(process.argv[2] || 7);

const kb = (n) => (n / 1024).toFixed(0).padStart(6) + ' KiB';
console.log('file                    raw        gzip');
const totals = {};
for (const [page, files] of [['game', ['tinytill.wasm', 'tinytill.data', 'tinytill.js', 'index.html']],
                             ['empty', ['empty_page.wasm', 'empty_page.js', 'empty.html']]]) {
  let raw = 0, gz = 0;
  for (const f of files) {
    const bytes = readFileSync(join(webDir, f));
    const z = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gz += z;
    console.log(`${f.padEnd(20)} ${kb(bytes.length)} ${kb(z)}`);
  }
  totals[page] = { raw, gz };
  console.log(`${(page + ' total').padEnd(20)} ${kb(raw)} ${kb(gz)}`);
}
console.log(`download ratio (gzip), game / empty: ${(totals.game.gz / totals.empty.gz).toFixed(1)}`);

const server = await serve(webDir);
const browser = await launch();
const times = { game: [], empty: [] };
try {
  for (let i = 0; i < runs; ++i) {
    for (const [name, page] of [['game', 'index.html'], ['empty', 'empty.html']]) {
      const context = await browser.createBrowserContext();
      const tab = await openGame(context, server.url, [], page);
      await tab.waitForFunction(() => window.Module && Module.firstFrameMs !== undefined,
                                { timeout: 120000 });
      times[name].push(await tab.evaluate(() => Module.firstFrameMs));
      await context.close();
    }
  }
} finally {
  await browser.close();
  await server.close();
}
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
for (const name of ['game', 'empty'])
  console.log(`first frame, ${name.padEnd(5)}: median ${median(times[name]).toFixed(0)} ms ` +
              `(${times[name].map((t) => t.toFixed(0)).join(', ')})`);
console.log(`first frame ratio, game / empty: ${(median(times.game) / median(times.empty)).toFixed(2)}`);
