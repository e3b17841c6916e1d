// The web build in headless Chromium, as a child meets it: the page loads and shows the consent
// panel; real clicks (consent, Play, the drinks shop, level 1, the briefing's Play) reach a
// running shop; a reload keeps the progress and skips the consent; a phone's screen is filled
// edge to edge and, held upright, asks to be turned; after one visit the game plays with no
// server; and the child bot run inside the page writes the same analytics events as the native
// game for the same seed; a data file changed after the build (when the page skips the check the
// build made) is refused as the native game refuses it; two tabs never save over each other: the
// second says it is not saving and takes the saves over, merged, once the first has closed. Every
// step waits for what the game writes (its log, events and dumps inside the page), never a fixed
// time.
//
//   node --test web/test.mjs        (after scripts/web; web/test.sh does both and installs)
// Environment: TT_WEB_DIR (default build/web), TT_NATIVE (default build/release/app/tinytill),
// TT_WEB_SHOTS (where the screenshots go, default build/web-shots).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, openGame, pixels, readGameFile, serve, tapStage, waitForFile } from './harness.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const webDir = resolve(process.env.TT_WEB_DIR || join(root, 'build/web'));
const native = resolve(process.env.TT_NATIVE || join(root, 'build/release/app/tinytill'));
const shots = resolve(process.env.TT_WEB_SHOTS || join(root, 'build/web-shots'));
mkdirSync(shots, { recursive: true });

let server, browser, context, tab;
before(async () => {
  server = await serve(webDir);
  browser = await launch();
  context = await browser.createBrowserContext();  // a fresh profile: an empty IndexedDB
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const LOG = '/tmp/log.txt', EVENTS = '/tmp/events.txt', AUDIO = '/tmp/audio.txt';
const windowArgs = (dump) => ['--seed', '4', '--log', LOG, '--events', EVENTS, '--audio-log', AUDIO,
                              '--dump', dump, '--at', '1.5'];

function findObject(dump, name) {
  const walk = (objs) => {
    for (const o of objs || []) {
      if (o.name === name) return o;
      const hit = walk(o.children);
      if (hit) return hit;
    }
    return null;
  };
  for (const s of dump.scenes) {
    const hit = walk(s.objects);
    if (hit) return hit;
  }
  return null;
}

// Taps every 2 s until `text` is written: a tap that came before its screen was ready is
// tried again, as a child would.
async function tapUntil(x, y, file, text, seconds, on = tab) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    await tapStage(on, x, y);
    try {
      return await waitForFile(on, file, (t) => t.includes(text), 2, text);
    } catch (e) {
      if (Date.now() > end) throw e;
    }
  }
}

test('the page loads and shows the consent panel', async () => {
  tab = await openGame(context, server.url, windowArgs('/tmp/consent.json'));
  await waitForFile(tab, LOG, (t) => t.includes('first frame presented'), 90, 'the first frame');
  const dump = JSON.parse(await waitForFile(tab, '/tmp/consent.json', (t) => t.endsWith('\n'), 60, 'the dump'));
  assert.equal(findObject(dump, 'TermsPanel')?.active, true, 'the consent panel is shown');
  await tab.screenshot({ path: join(shots, 'web_consent.png') });
});

test('real clicks reach a running shop', async () => {
  await tapUntil(646, 857, EVENTS, 'ads init', 30);                     // "Yes, I agree"
  await waitForFile(tab, EVENTS, (t) => t.includes('banner top-centre'), 60, 'the main menu');
  await tapUntil(960, 712, EVENTS, 'interstitial', 30);                 // Play
  await waitForFile(tab, LOG, (t) => t.includes('In switch'), 30, 'the shop selection');
  // The drinks shop, then level 1 of its list; both again if the list was still sliding in.
  const end = Date.now() + 40000;
  for (;;) {
    const events = await readGameFile(tab, EVENTS);
    if (events.includes('Level_1_Started')) break;
    assert.ok(Date.now() < end, 'level 1 never started');
    await tapStage(tab, 650, 580);
    await waitForFile(tab, EVENTS, (t) => t.includes('Level_1_Started'), 1, 'level 1').catch(() => {});
    await tapStage(tab, 400, 510);
    await waitForFile(tab, EVENTS, (t) => t.includes('Level_1_Started'), 2, 'level 1').catch(() => {});
  }
  await tapUntil(960, 738, LOG, 'CURRENT CUSTOMER', 30);                // the briefing's Play
  // The first customer at the counter, the first item scanned on the belt.
  await waitForFile(tab, AUDIO, (t) => t.includes('clip played: scan'), 60, 'the first scan');
  const png = await tab.screenshot({ path: join(shots, 'web_shop.png') });
  // A blank or one-colour canvas packs into a few kilobytes; a shop with its art does not.
  assert.ok(png.length > 40000, `the shop's screenshot is only ${png.length} bytes`);
  assert.deepEqual(tab.errors, [], 'no console errors, no failed request');
});

test('the voice, the sounds and the tunes load and play', async () => {
  // The menu's welcome and the first scanned price have been said by now (a phrase still
  // waiting when a newer one comes is dropped, so the briefing's goal may not be). A clip the
  // mixer cannot decode is skipped with a warning naming its file, in the frame it was asked for.
  const heard = await waitForFile(tab, AUDIO, (t) => /clip played: voice\/en\/\d+\n/.test(t), 30,
                                  'a price said');
  for (const clip of ['voice/en/welcome', 'menu_music', 'shop_music', 'scan'])
    assert.ok(heard.includes(`clip played: ${clip}\n`), `${clip} was not played`);
  const warnings = (await readGameFile(tab, LOG)).split('\n').filter((l) => / warning /.test(l));
  assert.deepEqual(warnings, [], 'nothing failed to load');
});

test('a reload keeps the progress and skips the consent', async () => {
  // The progress reaches IndexedDB after each flush; the shop's start flushed it.
  await tab.waitForFunction(() => Module.ttSavesDone >= 1 && Module.ttSavesPending === 0,
                            { timeout: 30000 });
  await tab.goto(tab.url().replace(encodeURIComponent('/tmp/consent.json'), encodeURIComponent('/tmp/again.json')));
  const dump = JSON.parse(await waitForFile(tab, '/tmp/again.json', (t) => t.endsWith('\n'), 90, 'the dump'));
  const panel = findObject(dump, 'TermsPanel');
  assert.ok(panel, 'the splash has its consent panel');
  assert.equal(panel.active, false, 'the consent panel stays hidden after a reload');
  await waitForFile(tab, EVENTS, (t) => t.includes('ads init'), 30, 'the ads starting without a tap');
  await tab.close();
});

test('a phone fills its screen, and asks to be turned when held upright', async () => {
  const phone = await openGame(await browser.createBrowserContext(), server.url,
                               windowArgs('/tmp/phone.json'), 'index.html',
                               { width: 915, height: 412, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await waitForFile(phone, '/tmp/phone.json', (t) => t.endsWith('\n'), 90, 'the dump');
  const canvas = () => phone.$eval('#canvas', (c) => ({ ...c.getBoundingClientRect().toJSON(),
                                                         pxWidth: c.width, pxHeight: c.height }));
  const box = await canvas();
  assert.deepEqual([box.x, box.y, box.width, box.height], [0, 0, 915, 412], 'the canvas is the whole page');
  assert.deepEqual([box.pxWidth, box.pxHeight], [1830, 824], 'at the device\'s pixels');
  const turn = () => phone.$eval('#turn', (e) => getComputedStyle(e).display);
  assert.equal(await turn(), 'none');
  await phone.screenshot({ path: join(shots, 'web_phone.png') });
  // Where a 16:9 canvas left bars of the page's colour, the game's own background reaches out.
  const page = [0x1d, 0x3b, 0x57];
  for (const x of [0, 835]) {
    const px = await pixels(phone, x, 0, 80, 412);
    const plain = px.filter((p) => p.every((v, i) => Math.abs(v - page[i]) <= 6)).length;
    assert.ok(plain < px.length * 0.02, `${plain} of ${px.length} pixels at x ${x} are the page's colour`);
    const colours = new Set(px.map(([r, g, b]) => (r >> 3) << 10 | (g >> 3) << 5 | b >> 3));
    assert.ok(colours.size >= 4, `the margin at x ${x} is one plain colour`);
  }
  // Upright: the picture; turned back: the game at the new shape.
  await phone.setViewport({ width: 412, height: 915, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await phone.waitForFunction(() => getComputedStyle(document.getElementById('turn')).display === 'flex');
  const cover = await phone.$eval('#turn', (e) => e.getBoundingClientRect().toJSON());
  assert.deepEqual([cover.width, cover.height], [412, 915], 'the picture covers the page');
  await phone.screenshot({ path: join(shots, 'web_portrait.png') });
  await phone.setViewport({ width: 915, height: 412, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await phone.waitForFunction(() => getComputedStyle(document.getElementById('turn')).display === 'none' &&
                                    document.getElementById('canvas').width === 1830);
  assert.deepEqual(phone.errors, [], 'no console errors');
  await phone.close();
});

test('after one visit the game plays offline', async () => {
  // A server of its own, on its own port: the worker and its cache belong to that origin.
  const own = await serve(webDir);
  const args = ['--autoplay', 'child', '--seed', '6', '--log', '/tmp/offline.txt',
                '--audio-log', '/tmp/offline_audio.txt'];
  const page = await openGame(await browser.createBrowserContext(), own.url, args);
  try {
    await waitForFile(page, '/tmp/offline.txt', (t) => t.includes('first frame presented'), 90, 'the first frame');
    // The worker is registered once the game runs and takes the page once all it keeps is cached.
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 90000 });
    assert.deepEqual(page.errors, [], 'no console errors, no failed request');
  } finally {
    await own.close();
  }
  await page.reload();
  await waitForFile(page, '/tmp/offline_audio.txt', (t) => t.includes('clip played: scan'), 120,
                    'a scan in the shop, with no server');
  const png = await page.screenshot({ path: join(shots, 'web_offline.png') });
  assert.ok(png.length > 40000, `the offline shop's screenshot is only ${png.length} bytes`);
  await page.close();
});

test('the child bot in the page writes the events the native game writes', async () => {
  // Two levels and the start of a third: scans, payments, change, stars and unlocks.
  const args = ['--headless', '--autoplay', 'child', '--seed', '5', '--max-seconds', '150'];
  const page = await openGame(await browser.createBrowserContext(), server.url,
                              [...args, '--save-dir', '/tmp/bot', '--events', '/tmp/bot_events.txt',
                               '--log', '/tmp/bot_log.txt']);
  await page.waitForFunction(() => Module.exitStatus !== undefined, { timeout: 240000 });
  assert.equal(await page.evaluate(() => Module.exitStatus), 0, 'the page run ends well');
  const inPage = await readGameFile(page, '/tmp/bot_events.txt');
  const pageLog = await readGameFile(page, '/tmp/bot_log.txt');
  await page.close();

  const work = mkdtempSync(join(tmpdir(), 'tt-web-native-'));
  try {
    execFileSync(native, [...args, '--save-dir', join(work, 'save'), '--events', join(work, 'events.txt'),
                          '--log', join(work, 'log.txt')], { stdio: 'inherit', timeout: 240000 });
    const nativeEvents = readFileSync(join(work, 'events.txt'), 'utf8');
    writeFileSync(join(shots, 'bot_events_page.txt'), inPage);
    writeFileSync(join(shots, 'bot_log_page.txt'), pageLog);
    const nativeLog = readFileSync(join(work, 'log.txt'), 'utf8');
    writeFileSync(join(shots, 'bot_log_native.txt'), nativeLog);
    assert.ok(nativeEvents.includes('Level_2_Started'), 'the bot finished a level and began the next');
    assert.equal(inPage, nativeEvents);
    // The log too, line for line: its amounts ("bill/50 : 0.4") are the float text that the
    // browser's library writes through the fallback.
    assert.equal(pageLog, nativeLog);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});

test('a data file changed since the build is refused as the native game refuses it', async () => {
  const broken = '{"objects": [';
  const work = mkdtempSync(join(tmpdir(), 'tt-web-broken-'));
  let nativeError;
  try {
    execFileSync('cp', ['-r', join(dirname(native), '..', 'data'), join(work, 'data')]);
    writeFileSync(join(work, 'data/prefabs/shop/pause.json'), broken);
    try {
      execFileSync(native, ['--headless', '--data', join(work, 'data'), '--save-dir', join(work, 'save'),
                            '--max-seconds', '1'], { stdio: 'pipe', timeout: 60000 });
    } catch (e) {
      nativeError = e.stderr.toString().trim().split(join(work, 'data')).join('/data');
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
  assert.match(nativeError || '', /pause\.json:1:14: not valid JSON/);
  // The same file broken in the page's own copy of the data, before the game starts.
  const page = await (await browser.createBrowserContext()).newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.evaluateOnNewDocument((text) => {
    let m;
    Object.defineProperty(window, 'Module', { configurable: true, get() { return m; }, set(v) {
      if (v && v.preRun && !v.__broken) {
        v.__broken = true;
        v.preRun.push(() => FS.writeFile('/data/prefabs/shop/pause.json', text));
      }
      m = v;
    } });
  }, broken);
  await page.goto(`${server.url}index.html`);
  await page.waitForFunction(() => window.Module && Module.calledRun, { timeout: 60000 });
  const deadline = Date.now() + 30000;
  while (!lines.some((l) => l.startsWith('tinytill: ')) && Date.now() < deadline)
    await new Promise((ok) => setTimeout(ok, 100));
  assert.equal(lines.find((l) => l.startsWith('tinytill: ')), nativeError);
  assert.equal(await page.evaluate(() => Module.firstFrameMs), undefined, 'no frame was drawn');
  await page.close();
});

// The lines the browser writes when two copies of the folder to IndexedDB overlap.
const overlapping = (tab) => tab.consoleLines.filter((l) => /syncfs operations in flight/.test(l));

// Where SDL's save folder lies in the page, found by its progress file.
async function progressFile(tab) {
  return tab.evaluate(() => {
    const walk = (dir) => {
      for (const name of Module.FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        if (name === 'progress.txt') return path;
        if (Module.FS.isDir(Module.FS.stat(path).mode)) {
          const hit = walk(path);
          if (hit) return hit;
        }
      }
      return null;
    };
    return walk('/libsdl');
  });
}

test('two tabs: the second plays unsaved, says so, and takes the saves over when the first closes', async () => {
  const both = await browser.createBrowserContext();  // one profile: one IndexedDB, one lock
  const saved = (tab) => tab.waitForFunction(() => Module.ttSavesDone >= 1 && Module.ttSavesPending === 0,
                                             { timeout: 60000 });
  const first = await openGame(both, server.url, ['--log', '/tmp/first.txt', '--events', '/tmp/first_events.txt']);
  await waitForFile(first, '/tmp/first.txt', (t) => t.includes('first frame presented'), 90, 'the first tab');
  assert.equal(await first.evaluate(() => Module.ttOwnsSaves), true, 'the first tab owns the saves');

  // The second tab reads what the first saved, then plays on its own: gentle mode is its change.
  const second = await openGame(both, server.url, ['--log', '/tmp/second.txt', '--setting', 'GentleMode=1']);
  await waitForFile(second, '/tmp/second.txt', (t) => t.includes('first frame presented'), 90, 'the second tab');
  const said = await waitForFile(second, '/tmp/second.txt', (t) => t.includes('another copy of the game is using'),
                                 10, 'the second tab not saving');
  assert.ok(said.includes('Tiny Till is open in another tab too'), 'the note speaks of a tab');
  await second.screenshot({ path: join(shots, 'web_second_tab.png') });

  // The first tab's consent is its change, made after the second read the saves.
  await first.bringToFront();
  const before = await first.evaluate(() => Module.ttSavesDone || 0);
  await tapUntil(646, 857, '/tmp/first_events.txt', 'ads init', 30, first);
  await first.waitForFunction((n) => Module.ttSavesDone > n && Module.ttSavesPending === 0,
                              { timeout: 30000 }, before);
  const firstFile = await progressFile(first);
  assert.match(await readGameFile(first, firstFile), /\nTermsShown\t1\n/);
  assert.equal(await second.evaluate(() => Module.ttSavesDone), undefined, 'the second tab copied nothing out');

  const overlaps = [...overlapping(first)];
  await first.close();
  await second.bringToFront();
  await waitForFile(second, '/tmp/second.txt', (t) => t.includes('the other copy has closed'), 30, 'the take-over');
  await saved(second);
  const merged = await readGameFile(second, await progressFile(second));
  assert.match(merged, /\nTermsShown\t1\n/, "the first tab's consent is kept");
  assert.match(merged, /\nGentleMode\t1\n/, "the second tab's gentle mode is saved");
  overlaps.push(...overlapping(second));
  assert.deepEqual(second.errors, [], 'no console errors');
  await second.close();

  // A third tab owns the saves (at once, or once the browser has let the closed one's lock go)
  // and finds both changes.
  const third = await openGame(both, server.url, ['--log', '/tmp/third.txt']);
  await waitForFile(third, '/tmp/third.txt', (t) => t.includes('first frame presented'), 90, 'the third tab');
  await third.waitForFunction(() => Module.ttOwnsSaves === true, { timeout: 30000 });
  const kept = await readGameFile(third, await progressFile(third));
  assert.match(kept, /\nTermsShown\t1\n/);
  assert.match(kept, /\nGentleMode\t1\n/);
  overlaps.push(...overlapping(third));
  assert.deepEqual(overlaps, [], 'one copy to IndexedDB at a time');
  await third.close();
  await both.close();
});
