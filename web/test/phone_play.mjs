// Plays the web build in headless Chromium as a phone: a 412x915 viewport at
// a device pixel ratio of 2.6 with touch. From the title it taps PLAY, waits
// for the garage, earns a crystal with a rewarded video and spends it on an
// engine level (a saved change), taps DRIVE, holds the on-screen throttle for
// 3 s, checks the car moved, reloads and finds the level and the balance kept.
// Controls are found by name in the game's own layout (window.gameControls()),
// the state is the --dump-state JSON (window.gameState()). Screenshots go to
// --out; the timings are printed. Exits 77 (a skip for ctest) without Chromium.
//
//   node web/test/phone_play.mjs --site build/web/site --out DIR
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { parseArgs } from 'node:util';

const { values: args } = parseArgs({
  options: {
    site: { type: 'string' },
    out: { type: 'string', default: 'web-screenshots' },
    chromium: { type: 'string', default: process.env.CHROMIUM || '/usr/bin/chromium' },
    frames: { type: 'string', default: '120' },  // measured under the thumbs
  },
});
if (!args.site || !existsSync(join(args.site, 'index.html'))) {
  console.error(`phone_play: no built page in ${args.site} (tools/web.sh builds it)`);
  process.exit(1);
}
if (!existsSync(args.chromium)) {
  console.log(`phone_play: SKIPPED, no Chromium at ${args.chromium} (apt-get install chromium)`);
  process.exit(77);
}
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  console.log('phone_play: SKIPPED, playwright-core missing (npm ci --prefix web/test)');
  process.exit(77);
}
mkdirSync(args.out, { recursive: true });

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};
const server = createServer((request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
  const file = join(args.site, path === '/' ? 'index.html' : path);
  if (!file.startsWith(normalize(args.site)) || !existsSync(file)) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream',
    'Cache-Control': 'no-store' });
  response.end(readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

// An HTTPS server for the game's GETs, with a throwaway certificate:
//   /  200 "ok"   /status/500  500   /private  200 without CORS consent
const certDir = mkdtempSync(join(tmpdir(), 'phone-play-'));
execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1',
  '-subj', '/CN=127.0.0.1', '-keyout', join(certDir, 'key.pem'), '-out', join(certDir, 'cert.pem')],
{ stdio: 'ignore' });
const https = createHttpsServer({
  key: readFileSync(join(certDir, 'key.pem')), cert: readFileSync(join(certDir, 'cert.pem')),
}, (request, response) => {
  const cors = request.url === '/private' ? {} : { 'Access-Control-Allow-Origin': '*' };
  response.writeHead(request.url === '/status/500' ? 500 : 200, cors).end('ok');
});
await new Promise((resolve) => https.listen(0, '127.0.0.1', resolve));
rmSync(certDir, { recursive: true });
const httpsUrl = `https://127.0.0.1:${https.address().port}`;

const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const browser = await chromium.launch({
  executablePath: args.chromium,
  headless: true,
  // Software WebGL 2 (SwiftShader): no GPU here, nor on CI.
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--ignore-gpu-blocklist', '--autoplay-policy=user-gesture-required',
    // The test's HTTPS server has a certificate of its own.
    '--ignore-certificate-errors'],
});
const context = await browser.newContext({
  viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true,
});
const page = await context.newPage();
const log = [];
page.on('console', (message) => log.push(message.text()));
page.on('pageerror', (error) => log.push(`page error: ${error.message}`));
const cdp = await context.newCDPSession(page);

// Polls `probe` in the page until it returns something truthy.
async function until(what, probe, seconds = 30, arg = null) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await page.evaluate(probe, arg).catch(() => null);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}
const controls = () => page.evaluate(() => window.gameControls && window.gameControls());
const state = () => page.evaluate(() => window.gameState());
const objectAt = (dump, path) => dump.objects.find((object) => object.path === path);

// Canvas pixels to the CSS pixels touches are given in.
async function cssCenter(rect) {
  const scale = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    return canvas.width / canvas.clientWidth;
  });
  return { x: (rect[0] + rect[2] / 2) / scale, y: (rect[1] + rect[3] / 2) / scale };
}
async function touch(type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
}
async function tapAt(point) {
  await touch('touchStart', [{ x: point.x, y: point.y, id: 1 }]);
  await sleep(80);
  await touch('touchEnd', []);
  await sleep(80);
}
// The control's rectangle once it is on the screen; an ad that comes up
// meanwhile (purchases and leaving the garage bring them) is closed first.
async function controlRect(name, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const found = await until(`the control ${name}`, (wanted) => {
      const ui = window.gameControls && window.gameControls();
      if (!ui) return null;
      if (ui.ad) return { ad: true };
      // A name, or the end of a path where names repeat.
      const control = ui.controls.find((c) => c.name === wanted || c.path.endsWith(`/${wanted}`));
      return control && control.rect[2] > 0 ? { rect: control.rect } : null;
    }, Math.max(1, (end - Date.now()) / 1000), name).catch(async (error) => {
      const ui = await controls();
      console.log(`controls on the screen: ${ui && ui.controls.map((c) => c.name).join(' ')}`);
      throw error;
    });
    if (found.rect) return found.rect;
    await closeAd();
  }
}
async function tap(name) {
  const rect = await controlRect(name);
  const ui = await controls();
  const cx = rect[0] + rect[2] / 2;
  const cy = rect[1] + rect[3] / 2;
  const over = ui.controls.filter((c) => cx >= c.rect[0] && cy >= c.rect[1] &&
    cx < c.rect[0] + c.rect[2] && cy < c.rect[1] + c.rect[3]).map((c) => c.name);
  console.log(`     tap ${name} at ${rect.map(Math.round).join(',')} over ${over.join(' ')}`);
  await tapAt(await cssCenter(rect));
}
// An ad takes every touch: wait out its countdown, then tap its close control.
async function closeAd(seconds = 20) {
  const ui = await controls();
  if (!ui || !ui.ad) return false;
  const title = ui.ad.title;
  await until('the ad to be watched', () => {
    const now = window.gameControls();
    return !now.ad || now.ad.watched;
  }, seconds);
  const now = await controls();
  if (now.ad) await tapAt(await cssCenter(now.ad.close));
  await until('the ad to close', () => !window.gameControls().ad, 5);
  console.log(`     closed the ad "${title}"`);
  return true;
}
async function shot(name) {
  await page.screenshot({ path: join(args.out, `${name}.png`) });
}

let exitCode = 0;
try {
  // Opening the page: the first frame of the title, then PLAY and the garage.
  const openToGarage = async (label) => {
    const opened = Date.now();
    log.length = 0;
    await page.goto(url);
    await controlRect('Play', 30);
    const titleMs = Date.now() - opened;
    await shot(`title_${label}`);
    const audio = () => page.evaluate(() =>
      (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
    const silent = await audio();
    await tap('Play');
    await until('the first touch to start the sound', () => Module.SDL2 && Module.SDL2.audioContext, 5)
      .catch(() => {});
    check(silent === 'none' && (await audio()) !== 'none',
      `${label}: no sound before the first touch, then an audio context (${silent} -> ${await audio()})`);
    await controlRect('button_back', 30);
    const garageMs = Date.now() - opened;
    console.log(`     ${label}: first title frame ${titleMs} ms, garage ${garageMs} ms after opening the page`);
    const ui = await controls();
    const size = page.viewportSize();
    check(Math.abs(ui.screen[0] - size.width * 2.6) <= 2 && Math.abs(ui.screen[1] - size.height * 2.6) <= 2,
      `${label}: the canvas is the page at its pixel ratio: ${ui.screen.join('x')}`);
    const ratio = Math.max(ui.screen[0], ui.screen[1]) / Math.min(ui.screen[0], ui.screen[1]);
    const layout = ratio > 2 ? 'Long_display' : ratio < 1.7 ? 'Pad_display' : 'Normal_display';
    const expected = ui.screen[0] < ui.screen[1] ? 'Pad_display' : layout;
    check(log.includes(expected), `${label}: the layout follows the page's shape (${expected})`);
    await shot(`garage_${label}`);
    const frames = await page.evaluate(() => JSON.parse(Module.ccall('game_frame_ms_json', 'string', [], [])));
    const longest = frames.reduce((a, b, i) => (b > a.ms ? { ms: b, at: i } : a), { ms: 0, at: -1 });
    console.log(`     ${label}: ${frames.length} frames to the garage, the longest ${longest.ms.toFixed(1)} ms ` +
      `(frame ${longest.at})`);
  };
  // Held upright first: the canvas follows the page, and the garage opens
  // (this landscape game squeezes into the Pad layout there).
  await openToGarage('portrait');
  // Then sideways, as the game is played: the same page, reloaded.
  await page.setViewportSize({ width: 915, height: 412 });
  await openToGarage('landscape');

  // A rewarded video pays a crystal (the start-up interstitial goes first).
  await until('the start-up interstitial', () => window.gameControls().ad, 15);
  await closeAd();
  const before = (await state()).prefs;
  await tap('button_engine_lvl');
  await tap('button_addcoins_ok');
  await until('the video to load', () => JSON.stringify(window.gameState()).includes('СМОТРЕТЬ'), 20);
  await tap('button_addcoins_watch');
  await closeAd(30);
  await until('the crystal to be saved', () => window.gameState().prefs.crystal_save >= 1, 10);
  // ... and the crystal buys an engine level.
  await shot('video_paid');
  await tap('panel_addcoins_watchvideo/button_addcoins_no');
  await tap('button_engine_lvl');
  const bought = await until('the level to be saved', () => {
    const prefs = window.gameState().prefs;
    return prefs.crystal_save === 0 ? prefs : null;
  }, 10);
  const levels = Object.keys(bought).filter((key) => /LVL$/i.test(key) && bought[key] > (before[key] || 0));
  check(levels.length === 1, `the crystal bought a level: ${JSON.stringify(bought)}`);
  await shot('garage_bought');

  // DRIVE, then a thumb on the throttle for 3 s, the other thumb on the
  // steering for its last 1.5 s: two fingers at once.
  await tap('button_back');
  await sleep(300);
  await closeAd();
  // A keyboard drives too, as on the desktop (the page as a whole takes the keys).
  const standing = objectAt(await state(), 'car01').position;
  await page.keyboard.down('ArrowUp');
  await sleep(1500);
  await page.keyboard.up('ArrowUp');
  const keyed = objectAt(await state(), 'car01').position;
  const byKeys = Math.hypot(keyed[0] - standing[0], keyed[2] - standing[2]);
  check(byKeys > 3, `the up arrow drove the car ${byKeys.toFixed(1)} m`);

  const parked = objectAt(await state(), 'car01');
  const sticks = (await controls()).controls;
  const rectOf = (name) => {
    const found = sticks.find((control) => control.name === name);
    if (!found) throw new Error(`no ${name} control on the driving screen`);
    return found.rect;
  };
  const pedals = await cssCenter(rectOf('pedals'));
  const wheel = await cssCenter(rectOf('steer'));
  const gas = { x: pedals.x, y: pedals.y, id: 2 };
  await touch('touchStart', [gas]);
  for (let step = 1; step <= 10; ++step) {
    gas.y = pedals.y - step * 6;
    await touch('touchMove', [gas]);
    await sleep(20);
  }
  const held = Date.now();
  await sleep(1500);
  const turn = { x: wheel.x, y: wheel.y, id: 3 };
  await touch('touchStart', [gas, turn]);
  for (let step = 1; step <= 5; ++step) {
    turn.x = wheel.x + step * 4;
    await touch('touchMove', [gas, turn]);
    await sleep(20);
  }
  await sleep(500);
  // The game's own cost per frame on the main thread under the thumbs (before
  // the screenshot stalls the page).
  const cost = (await page.evaluate(() => JSON.parse(Module.ccall('game_frame_ms_json', 'string', [], []))))
    .slice(-Number(args.frames));
  await shot('driving');
  await sleep(Math.max(0, 3000 - (Date.now() - held)));
  await touch('touchEnd', []);
  const after = objectAt(await state(), 'car01');
  const moved = Math.hypot(after.position[0] - parked.position[0], after.position[2] - parked.position[2]);
  check(moved > 5, `the car moved ${moved.toFixed(1)} m under the thumb on the right stick`);
  const turned = Math.abs(((after.euler[1] - parked.euler[1] + 540) % 360) - 180);
  check(turned > 5, `with a second thumb on the left stick it turned ${turned.toFixed(1)} degrees`);
  const view = await page.evaluate(() => ({
    scroll: [window.scrollX, window.scrollY], zoom: window.visualViewport.scale,
  }));
  check(view.scroll[0] === 0 && view.scroll[1] === 0 && view.zoom === 1,
    `the page neither scrolled nor zoomed under the thumbs: ${JSON.stringify(view)}`);

  // Frame time while driving: the game's cost (above), and the interval
  // between the browser's animation frames as the car rolls on.
  const intervals = await page.evaluate((count) => new Promise((resolve) => {
    const times = [];
    let last = performance.now();
    const step = (now) => {
      times.push(now - last);
      last = now;
      if (times.length < count) requestAnimationFrame(step);
      else resolve(times);
    };
    requestAnimationFrame(step);
  }), 120);
  const quantile = (values, q) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))].toFixed(1);
  };
  console.log(`     driving, ${cost.length} frames: game frame p50 ${quantile(cost, 0.5)} ms, ` +
    `p99 ${quantile(cost, 0.99)} ms; animation frame interval p50 ${quantile(intervals, 0.5)} ms, ` +
    `p99 ${quantile(intervals, 0.99)} ms`);
  console.log(`     longest driving frame ${Math.max(...cost).toFixed(1)} ms`);

  // The game's HTTP GET is the browser's fetch, answered between frames.
  const get = async (address) => {
    const id = await page.evaluate((a) => Module.ccall('game_http_get', 'number', ['string'], [a]), address);
    return until(`the GET of ${address}`,
      (n) => JSON.parse(Module.ccall('game_http_result', 'string', ['number'], [n])), 20, id);
  };
  const fetched = await get(`${httpsUrl}/`);
  check(fetched.error === '' && fetched.status === 200 && fetched.body === 'ok',
    `a GET through the browser's fetch: ${JSON.stringify(fetched)}`);
  const failed = await get(`${httpsUrl}/status/500`);
  check(failed.status === 500 && failed.error.includes('500'), `an HTTP error is an error: ${JSON.stringify(failed)}`);
  const plain = await get(`http://127.0.0.1:${server.address().port}/`);
  check(plain.error.startsWith('refused') && plain.status === 0, `plain HTTP is refused: ${JSON.stringify(plain)}`);
  const refused = await get(`${httpsUrl}/private`);
  check(refused.error !== '' && refused.status === 0, `a page the browser keeps back is an error: ${JSON.stringify(refused)}`);

  // The progress outlives a reload: the level, and the balances as last
  // saved (a coin picked up on the way counts). PAUSE stops the game's clock,
  // and with it the wallet's saves every ten seconds of it; a crash may have
  // ended the game instead, which stops the wallet as well.
  const over = (await controls()).controls.some((control) => control.name === 'button_restart');
  if (!over) await tap('button_pause');
  await sleep(300);
  await until('the store to reach IndexedDB', () => Module.storeFlushes > 0 && !Module.storeBusy(), 10);
  const saved = (await state()).prefs;
  await page.reload();
  await controlRect('Play', 30);
  const kept = (await state()).prefs;
  check(kept.EngineLVL === bought.EngineLVL && kept.crystal_save === saved.crystal_save &&
    kept.money_save === saved.money_save,
  `a reload keeps the progress: ${JSON.stringify(kept)} (saved ${JSON.stringify(saved)})`);
  await shot('reloaded');

  // A store that is not one is set aside, as on the desktop, and the game
  // starts from an empty one; the set-aside file stays in IndexedDB.
  const folder = '/libsdl/garage-drive/garage-drive';
  await page.evaluate((dir) => {
    FS.writeFile(`${dir}/prefs.json`, 'not a store');
    Module.persistStore();
  }, folder);
  await until('the damaged store to reach IndexedDB', () => !Module.storeBusy(), 10);
  log.length = 0;
  await page.reload();
  await controlRect('Play', 30);
  const fresh = await state();
  const files = await page.evaluate((dir) => FS.readdir(dir), folder);
  // The new store holds only the graphics quality its start chose.
  check(Object.keys(fresh.prefs).every((key) => key === 'setting_graphics_quality') &&
    files.includes('prefs.json.unreadable-1') &&
    log.some((line) => line.includes('is unreadable') && line.includes('prefs.json.unreadable-1')),
  `an unreadable store is set aside: ${files.filter((f) => f.startsWith('prefs')).join(' ')}`);
} catch (error) {
  console.log(`FAIL ${error.message}`);
  failures.push(error.message);
  await shot('failure').catch(() => {});
} finally {
  writeFileSync(join(args.out, 'console.log'), `${log.join('\n')}\n`);
  await browser.close();
  server.close();
  https.close();
}
if (failures.length) {
  console.log(`phone_play: ${failures.length} failed; the page's log is in ${join(args.out, 'console.log')}`);
  exitCode = 1;
}
process.exit(exitCode);
