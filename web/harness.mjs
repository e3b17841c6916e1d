// What the browser tests and the web benchmark share: a static server for build/web on the
// loopback address, Debian's Chromium through puppeteer-core (never a downloaded browser), and
// reading the files the game writes inside the page.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import puppeteer from 'puppeteer-core';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves `root` on 127.0.0.1 at a free port; resolves to { url, close }.
export async function serve(root) {
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(root, path === '/' ? 'index.html' : path);
    if (!file.startsWith(root)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  // close() also drops the connections a browser keeps open, so nothing more is served at all.
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((ok) => { server.close(ok); server.closeAllConnections(); }),
  };
}

export async function launch() {
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--mute-audio',
                // Without a GPU, WebGL runs on SwiftShader, which Chromium now asks for by name.
                '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: false,  // the flag is in `args`, as given
    args,
    defaultViewport: { width: 1280, height: 720 },
  });
}

// A page of the game with these arguments (a list), its console kept for failure messages.
export async function openGame(context, base, args, page = 'index.html', viewport) {
  const tab = await context.newPage();
  if (viewport) await tab.setViewport(viewport);
  tab.consoleLines = [];
  tab.errors = [];  // console errors, page errors and requests that failed
  tab.on('console', (m) => {
    tab.consoleLines.push(m.text());
    if (m.type() === 'error') tab.errors.push(m.text());
  });
  tab.on('pageerror', (e) => {
    tab.consoleLines.push('page error: ' + e.message);
    tab.errors.push('page error: ' + e.message);
  });
  tab.on('response', (r) => { if (r.status() >= 400) tab.errors.push(`${r.status()} ${r.url()}`); });
  await tab.goto(`${base}${page}?args=${encodeURIComponent(args.join(' '))}`);
  return tab;
}

// The text of a file inside the page's file system, or null while it does not exist.
export function readGameFile(tab, path) {
  return tab.evaluate((p) => {
    const FS = window.Module && window.Module.FS;
    if (!FS) return null;
    try { return FS.readFile(p, { encoding: 'utf8' }); } catch { return null; }
  }, path);
}

// Waits until `test(text)` holds for the file's text; polls what the game writes, no sleeps
// beyond the polling interval. Fails with the file's tail and the console after `seconds`.
export async function waitForFile(tab, path, test, seconds, what) {
  const end = Date.now() + seconds * 1000;
  let text = null;
  while (Date.now() < end) {
    text = await readGameFile(tab, path);
    if (text !== null && test(text)) return text;
    await new Promise((ok) => setTimeout(ok, 100));
  }
  const tail = (text || '(no file)').split('\n').slice(-6).join('\n');
  throw new Error(`waited ${seconds}s for ${what} in ${path}:\n${tail}\nconsole:\n` +
                  tab.consoleLines.slice(-10).join('\n'));
}

// A press and release at stage coordinates (1920 x 1080) on the canvas, as a finger would.
export async function tapStage(tab, x, y) {
  const box = await tab.$eval('#canvas', (c) => {
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  await tab.mouse.click(box.left + (x * box.width) / 1920, box.top + (y * box.height) / 1080,
                        { delay: 80 });
}

// The colours of a rectangle of the page as it shows (CSS pixels): a screenshot read back
// through an image in the page, so a WebGL canvas is seen as the child sees it. Returns
// [r, g, b] triples, row by row.
export async function pixels(tab, x, y, width, height) {
  const png = await tab.screenshot({ clip: { x, y, width, height }, encoding: 'base64' });
  return tab.evaluate(async (data, w, h) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0, w, h);
    const d = g.getImageData(0, 0, w, h).data;
    const out = [];
    for (let i = 0; i < d.length; i += 4) out.push([d[i], d[i + 1], d[i + 2]]);
    return out;
  }, png, width, height);
}
