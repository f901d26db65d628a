// The browser build played on a phone: headless Chromium with a phone's viewport (390 x 844 CSS
// pixels, device pixel ratio 3, touch) loads build/web from a server on the loopback address and
// plays it with real touches from the browser's input layer (never calls into the module). Every
// step's screenshot is checked by its pixels; the player's files are read back from the page's
// IndexedDB, and a reload must bring the map back from there.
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

const phoneViewport = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Places on the phone's screen in CSS pixels from the top-left, where the shipped level's camera
// shows them at rest (its opening flight ends where it starts).
const at = {
  playButton: [120, 560],     // the menu's PLAY button, away from its text
  playText: [195, 577],       // where a player taps PLAY
  sky: [20, 40],
  hive: [195, 412],
  hiveTile: [170, 450],       // the hive's opened tile, beside the hive itself
  flower: [309, 409],         // the flower right of the hive, tile (1, 0)
  road: [253, 410],           // between them: sky showing through a gap, until a road lies there
  offeredTile: [140, 520],    // a plain tile that opens once the hive and that flower connect
  leftTile: [83, 440],        // the closed flower tile left of the hive, (-1, 0)
  leftPriceLabel: [75, 391],  // its price label while it waits
};

// Colours, by what lighting leaves alone: opened grass is a bright yellow-green, closed tiles a
// dull olive, the PLAY button and the panel's button a saturated green, the road sand, the panel
// cream, the drag's "connect" marking a vivid green, the price label's pill nearly black.
const looks = {
  openedTile: ([r, g, b]) => g > 170 && g - b > 80 && g - r > 35,
  closedTile: ([r, g, b]) => g > 80 && g < 130 && g - b < 45 && g - r < 30,
  greenButton: ([r, g, b]) => g > 160 && g - r > 75 && g - b > 80,
  brightSky: ([r, g, b]) => b > 220 && b > r + 60,
  dimmedSky: ([r, g, b]) => b < 200 && b > r + 30,
  road: ([r, g, b]) => r > 200 && g > 170 && b < 150 && r > b + 80,
  panel: ([r, g, b]) => r > 245 && g > 235 && b > 200 && b < 235,
  connectMark: ([r, g, b]) => g > 200 && g > r + 90 && g > b + 90,
  hive: ([r, g, b]) => r > 220 && g > 170 && b < 80,
  priceLabel: ([r, g, b]) => r < 60 && g < 60 && b < 60,
};

// A saved map a returning player might have: the hive and its two flowers open, and the flower
// tile left of the hive waiting to be bought for the 10 coins a new wallet holds.
const savedMapWithWaitingTile = {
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

async function storedGame(page) {
  const f = await storedFiles(page);
  return {
    prefs: JSON.parse(f['/hexhive/prefs.json'] ?? '{}'),
    save: JSON.parse(f['/hexhive/SaveFile.es3'] ?? '{}'),
  };
}

const near = (p, x, z) => Math.abs(p.x - x) < 0.1 && Math.abs(p.z - z) < 0.1;

// Polls until `check` returns a value that is not { ok: false } (returned), or fails with what it
// saw last.
async function eventually(what, check, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await check();
    if (last && last.ok !== false) return last;
    if (Date.now() > end) assert.fail(`${what}: not seen within ${timeoutMs} ms (last: ${JSON.stringify(last?.seen ?? last)})`);
    await sleep(250);
  }
}

// One page of the game with the screenshots and touches of a player.
class Player {
  constructor(page, url, viewport) {
    this.page = page;
    this.url = url;
    this.scale = viewport.deviceScaleFactor ?? 1;
  }
  async load() {
    await this.page.goto(this.url);
    await eventually('the first frame', () => this.page.evaluate(() => window.Module && Module.firstFrameMs), 120000);
    return this.page.evaluate(() => Module.firstFrameMs);
  }
  async shot(name) {
    const image = decodePng(await this.page.screenshot({ path: path.join(shots, `${name}.png`) }));
    const scale = this.scale;
    return {
      image,
      // The colour at a named place or at [x, y] in CSS pixels.
      look: (place) => {
        const [x, y] = typeof place === 'string' ? at[place] : place;
        return image.at(x * scale, y * scale);
      },
      // The box (CSS pixels) of the pixels of a kind inside `within` ([x0, y0, x1, y1]), or null.
      find: (kind, within, minimum = 40) => {
        let n = 0, x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
        for (let y = within[1]; y < within[3]; y += 2)
          for (let x = within[0]; x < within[2]; x += 2)
            if (looks[kind](image.at(x * scale, y * scale))) {
              ++n;
              x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
            }
        return n >= minimum ? { x0, y0, x1, y1, n } : null;
      },
    };
  }
  // Screenshots until `check(shot)` holds; returns that screenshot.
  async waitFor(name, what, check) {
    return eventually(`${name}: ${what}`, async () => {
      const s = await this.shot(name);
      const seen = check(s);
      return seen === true ? s : { ok: false, seen };
    });
  }
  async waitForLook(name, place, kind) {
    return this.waitFor(name, `${place} looks like ${kind}`, (s) => looks[kind](s.look(place)) || s.look(place));
  }
  tap(place) {
    const [x, y] = typeof place === 'string' ? at[place] : place;
    return this.page.touchscreen.tap(x, y);
  }
}

test('a phone plays the browser build with its touches and keeps the map in IndexedDB', { timeout: 900000 }, async (t) => {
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
  const problems = [];
  async function phoneIn(context) {
    const page = await context.newPage();
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('console', (m) => {
      if (m.type() === 'error' && !m.text().includes('404')) problems.push(m.text());
    });
    await page.emulate({ viewport: phoneViewport, userAgent: '' });
    return new Player(page, url, phoneViewport);
  }
  const phone = await phoneIn(browser.defaultBrowserContext());
  const page = phone.page;

  await t.test('the page fills the phone screen at its pixel ratio and shows the menu', async () => {
    const firstFrame = await phone.load();
    t.diagnostic(`first frame ${firstFrame.toFixed(0)} ms after navigation`);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { w: c.width, h: c.height, action: getComputedStyle(c).touchAction };
    });
    assert.deepEqual(canvas, { w: 1170, h: 2532, action: 'none' });
    const menu = await phone.waitForLook('1-menu', 'playButton', 'greenButton');
    assert.ok(looks.dimmedSky(menu.look('sky')), `the menu dims the map: sky ${menu.look('sky')}`);
  });

  await t.test('a touch on PLAY starts the game, and sound with it', async () => {
    await phone.tap('playText');
    // The level opens with the camera's flight (about two seconds): the view settles after it.
    await sleep(3000);
    const play = await phone.waitFor('2-play', 'the bright map with the camera flown in', (s) =>
      (looks.brightSky(s.look('sky')) && looks.openedTile(s.look('hiveTile'))) ||
      { sky: s.look('sky'), hiveTile: s.look('hiveTile') });
    assert.ok(looks.closedTile(play.look('playButton')), `PLAY is gone: ${play.look('playButton')}`);
    assert.ok(looks.openedTile(play.look('hiveTile')), `the hive's tile is open: ${play.look('hiveTile')}`);
    assert.ok(looks.brightSky(play.look('road')), `no road yet between the hive and the flower: ${play.look('road')}`);
    assert.ok(looks.closedTile(play.look('offeredTile')), `the tile below is closed: ${play.look('offeredTile')}`);
    const analytics = await eventually('the analytics report in IndexedDB', async () =>
      (await storedFiles(page))['/hexhive/analytics.jsonl'] ?? { ok: false });
    assert.match(analytics, /"event":"gameplay_started"/);
    const sound = await eventually('the page\'s sound', () => page.evaluate(() => Module.soundReport ?? { ok: false }));
    assert.equal(sound.state, 'running', 'the first touch let the page start its sound');
  });

  await t.test('a drag from the hive to its neighbouring flower connects them', async () => {
    const finger = await page.touchscreen.touchStart(...at.hive);
    const [hx, hy] = at.hive, [fx, fy] = at.flower;
    for (let i = 1; i <= 10; ++i) {
      await finger.move(hx + ((fx - hx) * i) / 10, hy + ((fy - hy) * i) / 10);
      await sleep(50);
    }
    // Held over the flower until the line shows the connection as valid, then released.
    await phone.waitFor('3-dragging', 'the drag marked as a valid connection',
        (s) => s.find('connectMark', [hx - 20, hy - 40, fx + 40, fy + 30]) !== null || 'no connect marking');
    await finger.end();
    const connected = await phone.waitForLook('4-connected', 'road', 'road');
    assert.ok(looks.openedTile(connected.look('offeredTile')), `a plain tile beside them opened: ${connected.look('offeredTile')}`);
    const stored = await eventually('the connection in IndexedDB', async () => {
      const { save } = await storedGame(page);
      const flower = (save.flowers ?? []).find((f) => near(f.Position, 2, 0));
      return flower?.AllConnects?.some((p) => near(p, 0, 0)) ? flower : { ok: false, seen: flower };
    });
    assert.equal(stored.Level, 1);
  });

  await t.test('a tap on the flower opens its panel, and a tap on the panel\'s button levels it up', async () => {
    await phone.tap('flower');
    const open = await phone.waitFor('5-panel', 'the flower panel', (s) => s.find('panel', [0, 100, 390, 420], 400) !== null || 'no panel');
    const box = open.find('panel', [0, 100, 390, 420], 400);
    const button = open.find('greenButton', [box.x0, box.y0, box.x1 + 1, box.y1 + 1], 100);
    assert.ok(button, `the panel has its green button (panel at ${JSON.stringify(box)})`);
    await phone.tap([(button.x0 + button.x1) / 2, (button.y0 + button.y1) / 2]);
    await phone.waitFor('6-levelled', 'the panel closed', (s) => s.find('panel', [0, 100, 390, 420], 400) === null || 'panel still open');
    const { save } = await eventually('level 2 in IndexedDB', async () => {
      const g = await storedGame(page);
      const flower = (g.save.flowers ?? []).find((f) => near(f.Position, 2, 0));
      return flower?.Level === 2 ? g : { ok: false, seen: flower };
    });
    assert.equal(save.flowers.find((f) => near(f.Position, 2, 0)).Level, 2);
    assert.ok(save.flowers.find((f) => near(f.Position, 2, 0)).AllConnects.some((p) => near(p, 0, 0)), 'still connected');
    assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY, visualViewport.scale]), [0, 0, 1],
        'the touches neither scrolled nor zoomed the page');
  });

  await t.test('two fingers spread on the map zoom the camera in', async () => {
    const hiveArea = [0, 200, 390, 700];
    const before = (await phone.shot('6-before-pinch')).find('hive', hiveArea, 1);
    assert.ok(before, 'the hive is in view');
    const left = await page.touchscreen.touchStart(130, 640);
    const right = await page.touchscreen.touchStart(260, 640);
    for (let i = 1; i <= 8; ++i) {
      await left.move(130 - 10 * i, 640);
      await right.move(260 + 10 * i, 640);
      await sleep(60);
    }
    await sleep(300);
    await right.end();
    await left.end();
    await phone.waitFor('6-pinched', 'a bigger hive', (s) => {
      const after = s.find('hive', hiveArea, 1);
      return (after && after.n > before.n * 1.2) || { before: before.n, after: after?.n };
    });
  });

  await t.test('a reload restores the connected map from IndexedDB', async () => {
    await phone.load();
    await phone.tap('playText');
    await sleep(3000);
    const restored = await phone.waitForLook('7-reloaded', 'road', 'road');
    assert.ok(looks.openedTile(restored.look('offeredTile')), `the opened tile is still open: ${restored.look('offeredTile')}`);
    assert.ok(looks.brightSky(restored.look('sky')));
    // The README's picture of the game on a phone, at half the device's pixels.
    await sleep(1000);
    await page.screenshot({ path: path.join(shots, 'readme.png'), clip: { x: 0, y: 0, width: 390, height: 844, scale: 0.5 } });
  });

  await t.test('frame figures', async () => {
    // Swiftshader draws the phone's 1170 x 2532 pixels in software: a few frames a second on two cores.
    const stats = await eventually('60 frames since the reload', () => page.evaluate(() => {
      const s = Module.frameStats;
      return s && s.frames >= 60 ? s : { ok: false, seen: s };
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
      return m.style.display === 'flex' ? m.textContent : { ok: false };
    }));
    assert.match(text, /already open in another tab/);
    assert.equal(await second.evaluate(() => Module.firstFrameMs), undefined, 'the second tab draws no frame');
    await second.close();
  });

  await t.test('a returning player buys a waiting tile with a touch on its price label', async () => {
    const context = await browser.createBrowserContext();
    const returning = await phoneIn(context);
    await returning.page.goto(url + 'no-game-here');
    await storedFiles(returning.page, 'SaveFile.es3', JSON.stringify(savedMapWithWaitingTile));
    await returning.load();
    await returning.tap('playText');
    // The camera's opening flight takes about two seconds from the level's start.
    await sleep(3000);
    const before = await returning.waitFor('8-waiting', 'the bright map with the camera flown in', (s) =>
      (looks.brightSky(s.look('sky')) && looks.priceLabel(s.look('leftPriceLabel'))) ||
      { sky: s.look('sky'), label: s.look('leftPriceLabel') });
    assert.ok(looks.priceLabel(before.look('leftPriceLabel')), `the waiting tile shows its price: ${before.look('leftPriceLabel')}`);
    assert.ok(looks.closedTile(before.look('leftTile')), `the waiting tile is closed: ${before.look('leftTile')}`);
    await returning.tap('leftPriceLabel');
    await returning.waitForLook('9-bought', 'leftTile', 'openedTile');
    await eventually('the purchase in IndexedDB', async () => {
      const { prefs, save } = await storedGame(returning.page);
      const tile = (save.hexes ?? []).find((h) => near(h.Position, -2, 0));
      const grown = (save.flowers ?? []).some((f) => near(f.Position, -2, 0) && !f.IsHive);
      const ok = prefs.int?.PriceHexLvl === 2 && prefs.float?.TotalCoin === 0 && tile?.IsOpen === true && grown;
      return ok || { ok: false, seen: { prefs, tile, grown } };
    });
    await context.close();
  });

  await t.test('a broken save file in IndexedDB is kept aside and the game starts afresh', async () => {
    const context = await browser.createBrowserContext();
    const fresh = await context.newPage();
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

  await t.test('in a desktop browser the mouse and keys play, also after a lost WebGL context; Escape and Exit quit the game', async () => {
    const context = await browser.createBrowserContext();
    const desk = new Player(await context.newPage(), url, {});
    await desk.page.setViewport({ width: 600, height: 800 });
    await desk.load();
    await desk.waitFor('10-desktop', 'the PLAY button', (s) => looks.greenButton(s.look([200, 470])) || s.look([200, 470]));
    // The browser takes the GPU away and gives it back, as a phone does to a page in the background.
    await desk.page.evaluate(() => {
      window.loseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
      window.loseContext.loseContext();
    });
    await desk.waitFor('10-context-lost', 'an empty canvas', (s) => !looks.greenButton(s.look([200, 470])) || 'still drawn');
    await desk.page.evaluate(() => window.loseContext.restoreContext());
    await desk.waitFor('10-context-restored', 'the menu drawn again', (s) => looks.greenButton(s.look([200, 470])) || s.look([200, 470]));
    await desk.page.mouse.click(300, 478);
    await desk.waitFor('10-desktop', 'the game after the click',
        (s) => (looks.brightSky(s.look([20, 40])) && !looks.greenButton(s.look([200, 470]))) || s.look([20, 40]));
    await desk.page.keyboard.press('Escape');
    await desk.waitFor('11-exit-prompt', 'the exit prompt', (s) => looks.panel(s.look([150, 410])) || s.look([150, 410]));
    await desk.page.mouse.click(390, 475);
    const message = await eventually('the page after Exit', () => desk.page.evaluate(() => {
      const m = document.getElementById('message');
      return m.style.display === 'flex' ? m.textContent : { ok: false };
    }));
    assert.match(message, /stopped/);
    // Quitting wrote everything, and every write reached IndexedDB.
    await eventually('every write kept', () => desk.page.evaluate(() => {
      const s = Module.dataFolder;
      return s.writes > 0 && s.persisted === s.writes && !s.copying ? true : { ok: false, seen: [s.writes, s.persisted] };
    }));
    assert.ok(Array.isArray((await storedGame(desk.page)).save.hexes), 'the save file is in IndexedDB');
    await context.close();
  });

  assert.deepEqual(problems, [], 'the pages reported no errors');
});
