// The browser build played on a phone: headless Chromium with a phone's viewport (390 x 844 CSS
// pixels, device pixel ratio 3, touch) loads build/web from a server on the loopback address and
// plays it with real touches from the browser's input layer. Every step's screenshot is checked
// by its pixels; the player's files are read back from the page's IndexedDB, and a reload must
// bring the map back from there.
//
//   node --test tests/web/phone.test.mjs       (after bash tools/web.sh; tools/test.sh runs it)
// Screenshots are kept in build/web-test/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { startServer } from './serve.mjs';
import { decodePng } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const site = path.join(root, 'build', 'web');
const shots = path.join(root, 'build', 'web-test');
const browserPath = process.env.HEXHIVE_CHROMIUM || '/usr/bin/chromium';

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Places on the phone's screen in CSS pixels from the top-left, where the shipped level's camera
// shows them at rest (the opening flight ends where it starts on this level).
const at = {
  playButton: [120, 560],     // the menu's PLAY button, away from its text
  playText: [195, 577],       // where a player taps PLAY
  sky: [20, 40],
  hiveTile: [170, 450],       // the opened tile under the hive, beside the hive itself
  leftTile: [83, 440],        // the closed flower tile left of the hive, (-1, 0)
  leftPriceLabel: [75, 391],  // its price label while it waits
};

// Colours, by what lighting leaves alone: opened grass is a bright yellow-green, closed tiles a
// dull olive, the PLAY button a saturated green, the price label's pill nearly black.
const looks = {
  openedTile: ([r, g, b]) => g > 170 && g - b > 80 && g - r > 35,
  closedTile: ([r, g, b]) => g > 80 && g < 130 && g - b < 45 && g - r < 30,
  playButton: ([r, g, b]) => g > 160 && g - r > 75 && g - b > 80,
  brightSky: ([r, g, b]) => b > 220 && b > r + 60,
  dimmedSky: ([r, g, b]) => b < 200 && b > r + 30,
  priceLabel: ([r, g, b]) => r < 60 && g < 60 && b < 60,
};

// A saved map a returning player might have: the hive and its two flowers open, and the flower
// tile left of the hive waiting to be bought for the 10 coins a new wallet holds.
const savedMap = {
  hexes: [
    { Position: { x: 0, y: 0, z: 0 }, IsOpen: true, IsWait: false, Price: 0 },
    { Position: { x: 2, y: 0, z: 0 }, IsOpen: true, IsWait: false, Price: 0 },
    { Position: { x: 1, y: 0, z: 1.732 }, IsOpen: true, IsWait: false, Price: 0 },
    { Position: { x: -2, y: -1, z: 0 }, IsOpen: false, IsWait: true, Price: 10 },
  ],
  flowers: [
    { Position: { x: 0, y: 0.1, z: 0 }, IsHive: true, Level: 1, PriceUpLevel: 10, AllConnects: [] },
    { Position: { x: 2, y: 0.1, z: 0 }, IsHive: false, Level: 1, PriceUpLevel: 10, AllConnects: [] },
    { Position: { x: 1, y: 0.1, z: 1.732 }, IsHive: false, Level: 1, PriceUpLevel: 10, AllConnects: [] },
  ],
};

// In the page: reads every file of the data folder as emscripten's IndexedDB file system keeps it
// (path -> text), or first writes one (`name`, `text`) as a returning player's browser would hold it.
async function storedFiles(page, name = null, text = null) {
  return page.evaluate(async (name, text) => {
    const db = await new Promise((resolve, reject) => {
      const request = indexedDB.open('/hexhive', 21);
      request.onupgradeneeded = () => {
        const store = request.result.createObjectStore('FILE_DATA');
        store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const files = {};
    await new Promise((resolve, reject) => {
      const t = db.transaction(['FILE_DATA'], 'readwrite');
      const store = t.objectStore('FILE_DATA');
      if (name !== null) {
        store.put({ timestamp: new Date(), mode: 0o100644, contents: new TextEncoder().encode(text) }, '/hexhive/' + name);
      }
      const cursor = store.openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        if (c.value.contents) files[c.key] = new TextDecoder().decode(c.value.contents);
        c.continue();
      };
      t.oncomplete = resolve;
      t.onerror = () => reject(t.error);
    });
    db.close();
    return files;
  }, name, text);
}

// Polls until `check` returns a truthy value (returned), or fails with what it saw last.
async function eventually(what, check, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await check();
    if (last && last.ok !== false) return last;
    if (Date.now() > end) assert.fail(`${what}: not seen within ${timeoutMs} ms (last: ${JSON.stringify(last?.seen ?? last)})`);
    await sleep(250);
  }
}

test('a phone plays the browser build with its touches and keeps the map in IndexedDB', { timeout: 300000 }, async (t) => {
  assert.ok(fs.existsSync(path.join(site, 'hexhive.wasm')), `no ${site}/hexhive.wasm: run bash tools/web.sh first`);
  fs.mkdirSync(shots, { recursive: true });
  const server = await startServer(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'];
  // Chromium's sandbox cannot start as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: browserPath, headless: true, args });
  t.after(async () => {
    await browser.close();
    server.close();
  });
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.text().includes('404')) problems.push(m.text());
  });
  await page.emulate({ viewport: phone, userAgent: '' });

  async function shot(name) {
    const file = path.join(shots, `${name}.png`);
    const image = decodePng(await page.screenshot({ path: file }));
    assert.equal(image.width, phone.width * phone.deviceScaleFactor, 'screenshots are at the device pixel ratio');
    return { file, look: (place) => image.at(at[place][0] * phone.deviceScaleFactor, at[place][1] * phone.deviceScaleFactor) };
  }
  async function waitForLook(name, place, kind) {
    return eventually(`${name}: ${place} looks like ${kind}`, async () => {
      const s = await shot(name);
      const seen = s.look(place);
      return looks[kind](seen) ? s : { ok: false, seen };
    });
  }
  async function load() {
    await page.goto(url);
    await eventually('the first frame', () => page.evaluate(() => window.Module && Module.firstFrameMs), 60000);
    return page.evaluate(() => Module.firstFrameMs);
  }
  const tap = async (place) => page.touchscreen.tap(at[place][0], at[place][1]);

  await t.test('the page fills the phone screen, takes touches and does not scroll', async () => {
    await page.goto(url + 'no-game-here');
    await storedFiles(page, 'SaveFile.es3', JSON.stringify(savedMap));
    const firstFrame = await load();
    t.diagnostic(`first frame ${firstFrame.toFixed(0)} ms after navigation`);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { w: c.width, h: c.height, action: getComputedStyle(c).touchAction };
    });
    assert.deepEqual(canvas, { w: 1170, h: 2532, action: 'none' });
    const menu = await waitForLook('1-menu', 'playButton', 'playButton');
    assert.ok(looks.dimmedSky(menu.look('sky')), `the menu dims the map: sky ${menu.look('sky')}`);
  });

  await t.test('a touch on PLAY starts the game', async () => {
    await tap('playText');
    const play = await waitForLook('2-play', 'sky', 'brightSky');
    assert.ok(looks.closedTile(play.look('playButton')), `PLAY is gone: ${play.look('playButton')}`);
    assert.ok(looks.openedTile(play.look('hiveTile')), `the hive's tile is open: ${play.look('hiveTile')}`);
    assert.ok(looks.priceLabel(play.look('leftPriceLabel')), `the waiting tile shows its price: ${play.look('leftPriceLabel')}`);
    assert.ok(looks.closedTile(play.look('leftTile')), `the waiting tile is closed: ${play.look('leftTile')}`);
  });

  await t.test('a touch on the price label buys the tile, and the wallet and map reach IndexedDB', async () => {
    await tap('leftPriceLabel');
    await waitForLook('3-bought', 'leftTile', 'openedTile');
    const files = await eventually('the purchase in IndexedDB', async () => {
      const f = await storedFiles(page);
      const prefs = JSON.parse(f['/hexhive/prefs.json'] ?? '{}');
      const save = JSON.parse(f['/hexhive/SaveFile.es3'] ?? '{}');
      const left = (save.hexes ?? []).find((h) => Math.abs(h.Position.x + 2) < 0.1 && Math.abs(h.Position.z) < 0.1);
      const ok = prefs.int?.PriceHexLvl === 2 && prefs.float?.TotalCoin === 0 && left?.IsOpen === true &&
          save.flowers?.length === 4;
      return ok ? { prefs, save } : { ok: false, seen: { prefs, left, flowers: save.flowers?.length } };
    });
    assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY, visualViewport.scale]), [0, 0, 1],
        'the touches neither scrolled nor zoomed the page');
    const sound = await eventually('the tile\'s open sound', () => page.evaluate(() => {
      const s = Module.hexhiveSound;
      return s && s.state === 'running' && s.started >= 1 ? s : { ok: false, seen: s };
    }));
    assert.equal(sound.state, 'running', 'the first touch let the page start its sound');
    assert.ok(files.save.flowers.some((f) => Math.abs(f.Position.x + 2) < 0.1 && !f.IsHive), 'the bought tile grew its flower');
  });

  await t.test('a reload restores the bought tile from IndexedDB', async () => {
    await load();
    await tap('playText');
    const restored = await waitForLook('4-reloaded', 'sky', 'brightSky');
    assert.ok(looks.openedTile(restored.look('leftTile')), `the bought tile is open after the reload: ${restored.look('leftTile')}`);
    // The README's picture of the game on a phone, at half the device's pixels.
    await page.screenshot({ path: path.join(shots, 'readme.png'), clip: { x: 0, y: 0, width: phone.width, height: phone.height, scale: 0.5 } });
  });

  await t.test('frame figures', async () => {
    // Swiftshader draws the phone's 1170 x 2532 pixels in software: a few frames a second on two cores.
    const stats = await eventually('120 frames since the reload', () => page.evaluate(() => {
      const s = Module.hexhiveStats;
      return s && s.frames >= 120 ? s : { ok: false, seen: s };
    }), 120000);
    t.diagnostic(`browser frames: ${JSON.stringify(stats)}`);
    const sizes = ['hexhive.wasm', 'hexhive.data', 'hexhive.js', 'hexhive.html'].map((f) => fs.statSync(path.join(site, f)).size);
    t.diagnostic(`module + data + script + page: ${sizes.join(' + ')} = ${sizes.reduce((a, b) => a + b)} bytes`);
    assert.ok(sizes.reduce((a, b) => a + b) < 8 * 1024 * 1024, 'the page and its module stay under 8 MB');
  });

  await t.test('a second tab of the page refuses to play over the first one\'s files', async () => {
    const second = await browser.newPage();
    await second.goto(url);
    const text = await eventually('the refusal', () => second.evaluate(() => {
      const m = document.getElementById('message');
      return m.style.display === 'block' ? m.textContent : null;
    }));
    assert.match(text, /already open in another tab/);
    assert.equal(await second.evaluate(() => Module.firstFrameMs), undefined, 'the second tab draws no frame');
    await second.close();
  });

  await t.test('a broken save file in IndexedDB is kept aside and the game starts afresh', async () => {
    const context = await browser.createBrowserContext();
    const fresh = await context.newPage();
    await fresh.emulate({ viewport: phone, userAgent: '' });
    await fresh.goto(url + 'no-game-here');
    await storedFiles(fresh, 'SaveFile.es3', '{"hexes": [ broken');
    await fresh.goto(url);
    const files = await eventually('the broken file kept aside', async () => {
      const f = await storedFiles(fresh);
      const aside = Object.keys(f).find((k) => k.startsWith('/hexhive/SaveFile.es3.corrupt-'));
      return aside && f['/hexhive/SaveFile.es3'] ? { f, aside } : { ok: false, seen: Object.keys(f) };
    });
    assert.equal(files.f[files.aside], '{"hexes": [ broken', 'the player\'s bytes are kept as they were');
    assert.ok(Array.isArray(JSON.parse(files.f['/hexhive/SaveFile.es3']).hexes), 'a fresh save file took its place');
    await context.close();
  });

  await t.test('in a desktop browser the mouse plays: a click on PLAY starts the game', async () => {
    const context = await browser.createBrowserContext();
    const desk = await context.newPage();
    await desk.setViewport({ width: 600, height: 800 });
    await desk.goto(url);
    await eventually('the first frame', () => desk.evaluate(() => window.Module && Module.firstFrameMs), 60000);
    const look = async (x, y) => decodePng(await desk.screenshot({ path: path.join(shots, '5-desktop.png') })).at(x, y);
    await eventually('the PLAY button', async () => (looks.playButton(await look(200, 470)) ? true : { ok: false }));
    await desk.mouse.click(300, 478);
    await eventually('the game after the click', async () => {
      const sky = await look(20, 40);
      return looks.brightSky(sky) && !looks.playButton(await look(200, 470)) ? true : { ok: false, seen: sky };
    });
    await context.close();
  });

  assert.deepEqual(problems, [], 'the page reported no errors');
});
