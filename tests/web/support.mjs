// What the browser tests share: headless Chromium on the build's pages, served from this
// machine only; the headless runner's screens and files for the same keys; and the canvas read
// back and compared with them.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

export const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const build = path.join(top, 'build');
// TOLVO_WEB_DIR serves another build of the pages, such as one with a fault put in.
export const webDir = path.resolve(process.env.TOLVO_WEB_DIR || path.join(build, 'web'));
const headlessProgram = path.join(build, 'bin', 'headless');
const dataDir = path.join(build, 'data');

export const kWidth = 640;
export const kHeight = 480;

// ---- Chromium ----

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir || '.', name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch {
      // not here
    }
  }
  return null;
}

// Chromium with what the tests need of it, or the reason it cannot be had: a machine without
// one skips the tests rather than fails them.
export async function startBrowser() {
  const executablePath = process.env.TOLVO_CHROMIUM || onPath('chromium') ||
                         onPath('chromium-browser');
  if (!executablePath) {
    return { skip: 'no chromium on PATH (tools/web-packages.txt installs it)' };
  }
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch (e) {
    return { skip: `playwright-core is not installed (npm ci): ${e.message}` };
  }
  try {
    const browser = await chromium.launch({
      executablePath,
      headless: true,
      args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync', '--disable-quic'],
    });
    return { browser };
  } catch (e) {
    return { skip: `chromium (${executablePath}) cannot start: ${e.message.split('\n')[0]}` };
  }
}

// ---- The pages, served on the loopback address ----

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

// `hold`: a file's name in the site, and a promise; that file's answer sends the first half of
// it, then the rest once the promise is settled.
// The answer's `requests`: the names asked for, in order.
export function serve(root = webDir, { hold = {} } = {}) {
  const requests = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    requests.push(name);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-store',
      });
      const held = hold[name.slice(1)];
      if (held === undefined) {
        response.end(body);
        return;
      }
      response.write(body.subarray(0, body.length >> 1));
      held.finally(() => response.end(body.subarray(body.length >> 1)));
    });
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        requests,
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(done);
        }),
      });
    });
  });
}

// ---- PNG files of 8-bit indexed pixels, as the headless runner writes them ----

const kSignature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

export function readPng(file) {
  const bytes = fs.readFileSync(file);
  if (!bytes.subarray(0, 8).equals(kSignature)) {
    throw new Error(`${file}: not a PNG file`);
  }
  let width = 0;
  let height = 0;
  let palette = null;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0) {
        throw new Error(`${file}: not 8-bit indexed and plain`);
      }
    } else if (type === 'PLTE') {
      palette = [];
      for (let i = 0; i + 2 < body.length; i += 3) {
        palette.push([body[i], body[i + 1], body[i + 2]]);
      }
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const pixels = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const row = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    const out = pixels.subarray(y * width, (y + 1) * width);
    const up = y > 0 ? pixels.subarray((y - 1) * width, y * width) : new Uint8Array(width);
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? out[x - 1] : 0;
      const b = up[x];
      const c = x > 0 ? up[x - 1] : 0;
      let p = 0;
      if (filter === 1) {
        p = a;
      } else if (filter === 2) {
        p = b;
      } else if (filter === 3) {
        p = (a + b) >> 1;
      } else if (filter === 4) {
        const e = a + b - c;
        const pa = Math.abs(e - a);
        const pb = Math.abs(e - b);
        const pc = Math.abs(e - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[x] = (row[x] + p) & 0xFF;
    }
  }
  return { width, height, palette, pixels };
}

function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, tail]);
}

function crc32(bytes) {
  let crc = 0xFFFFFFFF;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) {
      crc = crc & 1 ? (crc >>> 1) ^ 0xEDB88320 : crc >>> 1;
    }
  }
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

// An indexed picture (values past the palette drawn as its last colour) for a look at a failure.
export function writePng(file, { width, height, palette, pixels }) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 3;
  const raw = Buffer.alloc(height * (width + 1));
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      raw[y * (width + 1) + 1 + x] = Math.min(pixels[y * width + x], palette.length - 1);
    }
  }
  fs.writeFileSync(file, Buffer.concat([
    kSignature, chunk('IHDR', header), chunk('PLTE', Buffer.from(palette.flat())),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0)),
  ]));
}

// ---- The headless runner ----

// Removed when the process ends, but for those that show a failure.
const madeDirs = [];
process.on('exit', () => {
  for (const dir of madeDirs) {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

export function temporaryDir(stem) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `tolvo-web-${stem}-`));
  if (stem !== 'failed') {
    madeDirs.push(dir);
  }
  return dir;
}

// The names of the build's data set, as the page packs it (no hiscore file).
export function dataFiles() {
  return fs.readdirSync(dataDir).filter((name) => /^Tolvo\.(p[1-7]|chr|ttl|T[1-9])$/.test(name));
}

// A directory with the build's data set.
export function dataSetDir(stem) {
  const dir = temporaryDir(stem);
  for (const name of dataFiles()) {
    fs.copyFileSync(path.join(dataDir, name), path.join(dir, name));
  }
  return dir;
}

// Runs PROGRAM [ARG] in `dir` on a key script; its shots go to dir/shots. The script ends while
// the program waits for a key (125), unless `status` says otherwise.
// `sound`: a file for the speaker's sound (a WAV file).
export function runHeadless({ dir, program, arg, clock, keys, sound, status = 125 }) {
  const script = path.join(dir, 'keys.txt');
  fs.writeFileSync(script, keys);
  const args = ['--keys', script, '--shots', path.join(dir, 'shots')];
  if (clock) {
    args.push('--clock', clock);
  }
  if (sound) {
    args.push('--sound', sound);
  }
  args.push(program);
  if (arg) {
    args.push(arg);
  }
  const run = spawnSync(headlessProgram, args, { cwd: dir, encoding: 'utf8' });
  if (run.error) {
    throw run.error;
  }
  if (run.status !== status) {
    throw new Error(`headless ${args.join(' ')}: status ${run.status}\n${run.stderr}`);
  }
  return {
    shot: (name) => readPng(path.join(dir, 'shots', `${name}.png`)),
  };
}

// HH:MM:SS.hh `hundredths` after `clock`.
export function clockPlus(clock, hundredths) {
  const [, h, m, s, c] = /^(\d\d):(\d\d):(\d\d)\.(\d\d)$/.exec(clock).map(Number);
  const t = (((h * 60 + m) * 60 + s) * 100 + c + hundredths) % 8640000;
  const two = (n) => String(n).padStart(2, '0');
  return `${two(Math.floor(t / 360000))}:${two(Math.floor(t / 6000) % 60)}:` +
         `${two(Math.floor(t / 100) % 60)}.${two(t % 100)}`;
}

// The clock HH:MM:SS.hh of a reading in hundredths of the day.
export function clockAt(hundredths) {
  const kDay = 8640000;
  return clockPlus('00:00:00.00', ((hundredths % kDay) + kDay) % kDay);
}

// ---- The page ----

// The page's side of the tests: the picture the page shows (the framebuffer's 640 x 480
// pixels, before they are scaled onto the page's canvas) as colour numbers of a palette, and
// the waits on it.
function pageHelpers() {
  const canvasOf = () => window.Module.tolvoPicture;
  window.tolvoTest = {
    picture: canvasOf,
    expected: new Map(),
    // The canvas's pixels as numbers into `palette` ([r, g, b] each), 255 for another colour.
    indexed(palette) {
      const canvas = canvasOf();
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const key = (r, g, b) => (r << 16) | (g << 8) | b;
      const colours = new Map(palette.map((c, i) => [key(c[0], c[1], c[2]), i]));
      const out = new Uint8Array(data.length / 4);
      for (let i = 0; i < out.length; ++i) {
        const n = colours.get(key(data[4 * i], data[4 * i + 1], data[4 * i + 2]));
        out[i] = n === undefined || data[4 * i + 3] !== 255 ? 255 : n;
      }
      return out;
    },
    // `skip`: bands of rows [from, to) left out of the comparison.
    expect(name, pixels, palette, skip) {
      const bytes = Uint8Array.from(atob(pixels), (c) => c.charCodeAt(0));
      this.expected.set(name, { pixels: bytes, palette, skip });
    },
    // How many pixels differ from the picture `name`.
    differences(name) {
      const { pixels, palette, skip } = this.expected.get(name);
      const now = this.indexed(palette);
      const width = canvasOf().width;
      let n = 0;
      for (let i = 0; i < now.length; ++i) {
        const y = Math.floor(i / width);
        if (now[i] !== pixels[i] && !skip.some(([from, to]) => y >= from && y < to)) {
          ++n;
        }
      }
      return n;
    },
    // Whether the canvas has changed since the last call.
    changed() {
      const canvas = canvasOf();
      const now = new Uint32Array(
          canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data.buffer);
      const before = this.last;
      this.last = now;
      return before !== undefined && now.some((v, i) => v !== before[i]);
    },
    // Counts of the canvas's colours, by palette number (255: another colour).
    census(palette) {
      const counts = {};
      for (const n of this.indexed(palette)) {
        counts[n] = (counts[n] || 0) + 1;
      }
      return counts;
    },
    // From now on each frame the page takes from the program that changes the rectangle
    // `area` ({ x, y, width, height }) is kept, with the hundredth of the clock reading the
    // page gives with it (machine.js): `watching.changes`, the first frame's too.
    watch(area) {
      this.watching = { area, last: null, changes: [] };
    },
    // The page's call with each frame it has drawn.
    frameTaken(reading) {
      const w = this.watching;
      if (w === undefined) {
        return;
      }
      const { x, y, width, height } = w.area;
      const now = canvasOf().getContext('2d').getImageData(x, y, width, height).data;
      if (w.last === null || now.some((v, i) => v !== w.last[i])) {
        w.changes.push({ reading, pixels: now });
      }
      w.last = now;
    },
    // The changes kept from `from` on, each { reading, pixels } with the pixels as numbers
    // into `palette` (255 for another colour), in base64.
    watched(palette, from = 0) {
      const key = (r, g, b) => (r << 16) | (g << 8) | b;
      const colours = new Map(palette.map((c, i) => [key(c[0], c[1], c[2]), i]));
      return this.watching.changes.slice(from).map(({ reading, pixels }) => {
        let text = '';
        for (let i = 0; i < pixels.length; i += 4) {
          const n = colours.get(key(pixels[i], pixels[i + 1], pixels[i + 2]));
          text += String.fromCharCode(n === undefined ? 255 : n);
        }
        return { reading, pixels: btoa(text) };
      });
    },
  };
}

// `init`: more scripts to run in the page before its own.
export async function openPage(context, url, { init = [] } = {}) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') {
      problems.push(`console error: ${m.text()}`);
    }
  });
  await page.addInitScript(pageHelpers);
  for (const script of init) {
    await page.addInitScript(script);
  }
  await page.goto(url);
  return { page, problems };
}

const kPoll = 50;  // ms between looks at the page in a wait

// Waits until the canvas shows one of `pictures` (name: a readPng result) pixel for pixel, and
// gives its name. On a time-out it writes what the canvas showed beside the expected pictures
// and says how many pixels differ from each.
// A picture's `skip` gives bands of rows [from, to) that may differ.
export async function expectPictures(page, pictures) {
  for (const [name, picture] of Object.entries(pictures)) {
    await page.evaluate(([n, pixels, palette, skip]) => window.tolvoTest.expect(n, pixels, palette, skip),
                        [name, Buffer.from(picture.pixels).toString('base64'), picture.palette,
                         picture.skip || []]);
  }
}

export async function waitForOneOf(page, pictures, { timeout = 30000 } = {}) {
  const names = Object.keys(pictures);
  await expectPictures(page, pictures);
  try {
    const found = await page.waitForFunction(
        (list) => list.find((n) => window.tolvoTest.differences(n) === 0), names,
        { polling: kPoll, timeout });
    return await found.jsonValue();
  } catch (e) {
    const dir = temporaryDir('failed');
    const differ = [];
    for (const name of names) {
      differ.push(`${name} by ${await page.evaluate((n) => window.tolvoTest.differences(n), name)}`);
      writePng(path.join(dir, `${name}-expected.png`), pictures[name]);
    }
    await saveCanvas(page, path.join(dir, 'page.png'), pictures[names[0]].palette);
    throw new Error(`the canvas never showed ${names.join(' or ')}: its pixels differ from ` +
                    `${differ.join(', ')}; see ${dir}\n${e.message.split('\n')[0]}`);
  }
}

export async function waitForPicture(page, name, picture, options) {
  await waitForOneOf(page, { [name]: picture }, options);
}

export async function canvasPixels(page, palette) {
  const pixels = await page.evaluate((p) => {
    const bytes = window.tolvoTest.indexed(p);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }, palette);
  return new Uint8Array(Buffer.from(pixels, 'base64'));
}

export async function saveCanvas(page, file, palette) {
  const pixels = await canvasPixels(page, palette);
  writePng(file, { width: kWidth, height: kHeight, palette: [...palette, [255, 0, 255]], pixels });
}

export function countDifferences(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; ++i) {
    n += a[i] !== b[i] ? 1 : 0;
  }
  return n;
}

// ---- The game's title ----

// The runner's title of the game whose clock starts `late` hundredths after `clock`.
function runnerTitle(clock, late) {
  return runHeadless({ dir: dataSetDir('title'), program: 'tolvo', clock: clockPlus(clock, late),
                       keys: 'wait 1000\nshot title\n' }).shot('title');
}

// Waits until the canvas shows the game's whole title, and answers how many hundredths after
// `clock` (the page's ?clock=) the runner's clock starts to show the same: at most `latest`.
// The game reads the clock once before the title and once for its stones. The runner's virtual
// clock gives the same hundredth twice, and so does the page when it has loaded the pictures
// within the hundredth; when the loading takes longer (a busy machine), its title is the
// runner's a hundredth or more later.
export async function waitForTitle(page, clock, { latest = 300, timeout = 30000 } = {}) {
  const titles = [0, 1, 2].map((late) => runnerTitle(clock, late));
  // The title's own picture: what every one of them shows alike. Its stones are drawn all at
  // once, after it, so a canvas with a pixel outside it shows the whole title.
  const bare = titles[0].pixels.map((v, i) => titles.every((p) => p.pixels[i] === v) ? v : 0);
  await expectPictures(page, { bare: { ...titles[0], pixels: bare } });
  await page.waitForFunction((p) => {
    const now = window.tolvoTest.indexed(p);
    const { pixels } = window.tolvoTest.expected.get('bare');
    return now.some((v, i) => v !== 0 && pixels[i] === 0);
  }, titles[0].palette, { polling: kPoll, timeout });
  const shown = await canvasPixels(page, titles[0].palette);
  for (let late = 0; late <= latest; ++late) {
    const title = late < titles.length ? titles[late] : runnerTitle(clock, late);
    if (countDifferences(shown, title.pixels) === 0) {
      return late;
    }
  }
  const dir = temporaryDir('failed');
  await saveCanvas(page, `${dir}/title-page.png`, titles[0].palette);
  writePng(`${dir}/title-expected.png`, titles[0]);
  throw new Error(`the title is none of the runner's from ${clock} on; see ${dir}`);
}

// ---- A file's tests ----

// The browser and the server for a file's tests, or the reason they are skipped. Each test
// takes a context of its own (its own IndexedDB) from `fresh`.
export async function session() {
  for (const need of [path.join(webDir, 'index.html'), headlessProgram]) {
    if (!fs.existsSync(need)) {
      throw new Error(`${need} is missing: make test-web builds it`);
    }
  }
  const { browser, skip } = await startBrowser();
  if (skip) {
    console.log(`skipped: ${skip}`);
    return { skip, close: async () => {} };
  }
  const server = await serve();
  const contexts = [];
  return {
    skip: false,
    url: server.url,
    // `options`: the context's, such as a phone's (phone()).
    async fresh(options = {}) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 },
                                                 ...options });
      contexts.push(context);
      return context;
    },
    async close() {
      for (const context of contexts) {
        await context.close();
      }
      await browser.close();
      await server.close();
    },
  };
}

// ---- Keys, for the runner and the page alike ----

const kDomKeys = {
  up: 'ArrowUp', down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight', space: 'Space',
  enter: 'Enter', esc: 'Escape', backspace: 'Backspace', home: 'Home', end: 'End',
  del: 'Delete', ins: 'Insert', pgup: 'PageUp', pgdn: 'PageDown',
};

export function domKey(name) {
  return kDomKeys[name] || name;
}

// A step is a key (the runner's name for it) or, for the editors, the mouse's left button
// going down at a screen pixel, { click: [x, y] }, or moving there held, { drag: [x, y] }.
function stepLine(step) {
  if (typeof step === 'string') {
    return `key ${step}`;
  }
  return step.click ? `click ${step.click.join(' ')}` : `drag ${step.drag.join(' ')}`;
}

// The runner's script for `steps`, each taken before the next comes, with a shot NAME-i of the
// screen after the i-th.
export function stepScript(name, steps) {
  return steps.map((step, i) => `${stepLine(step)}\nsync\nshot ${name}-${i}\n`).join('');
}

// A phone's context: a touch screen, three device pixels to a CSS pixel.
export function phone(width, height) {
  return { viewport: { width, height }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
}

// How the steps are taken on the page: by the keyboard and the mouse, or by the touch screen,
// tapping the page's buttons and touching the canvas. `type` types text: on a touch screen
// through the page's text field, as a phone's keyboard does.
export const byKeys = {
  key: (page, name) => page.keyboard.press(domKey(name)),
  type: (page, text) => page.keyboard.type(text),
  backspace: (page) => page.keyboard.press('Backspace'),
  // A mouse event's place is whole CSS pixels, so it is the first whole one in the pixel.
  async point(page, [x, y]) {
    const box = await page.locator('#screen').boundingBox();
    return [Math.ceil(box.x + x * box.width / kWidth),
            Math.ceil(box.y + y * box.height / kHeight)];
  },
  async press(page, at) {
    await page.mouse.move(...at);
    await page.mouse.down();
  },
  move: (page, at) => page.mouse.move(...at),
  release: (page) => page.mouse.up(),
};

// The page's text field, focused by a tap on the keyboard's button if it is not.
async function typingField(page) {
  if (!await page.evaluate(() => document.activeElement?.id === 'typing')) {
    await page.tap('#keyboard');
  }
}

// Touches go in by the browser's protocol: Playwright taps, but does not drag.
const touchSessions = new WeakMap();
async function touch(page, type, at) {
  if (!touchSessions.has(page)) {
    touchSessions.set(page, await page.context().newCDPSession(page));
  }
  await touchSessions.get(page).send('Input.dispatchTouchEvent',
                                     { type, touchPoints: at ? [{ x: at[0], y: at[1] }] : [] });
}

export const byTouch = {
  key: (page, name) => page.tap(`.pad [data-key="${name}"]`),
  // What a phone's keyboard gives the field it is up for: text it inserts, and its Backspace.
  async type(page, text) {
    await typingField(page);
    await page.keyboard.insertText(text);
  },
  async backspace(page) {
    await typingField(page);
    await page.evaluate(() => document.execCommand('delete'));
  },
  // A touch's place keeps its fraction: the pixel's middle, however small it is on the page.
  async point(page, [x, y]) {
    const box = await page.locator('#screen').boundingBox();
    return [box.x + (x + 0.5) * box.width / kWidth, box.y + (y + 0.5) * box.height / kHeight];
  },
  press: (page, at) => touch(page, 'touchStart', at),
  move: (page, at) => touch(page, 'touchMove', at),
  release: (page) => touch(page, 'touchEnd'),
};

// The same steps on the page, each taken once the canvas shows the runner's screen after the
// one before: programs that empty their key buffer before they read a key lose none. Every
// step must change the screen. A key is pressed with no button or finger held (a tap on a
// button would be a second finger), so a drag goes on only up to the next key.
export async function stepKeys(page, name, steps, run, by = byKeys) {
  let held = false;
  for (let i = 0; i < steps.length; ++i) {
    const step = steps[i];
    if (typeof step === 'string') {
      if (held) {
        await by.release(page);
        held = false;
      }
      await by.key(page, step);
    } else if (step.click) {
      if (held) {
        await by.release(page);
      }
      await by.press(page, await by.point(page, step.click));
      held = true;
    } else {
      await by.move(page, await by.point(page, step.drag));
    }
    await waitForPicture(page, `${name}-${i}`, run.shot(`${name}-${i}`));
  }
  if (held) {
    await by.release(page);
  }
}

// ---- picedit ----

// The steps taken in a new picture Mine.p1 on the runner and on a fresh page of `session`'s
// (with the context's `options`), each seen to give the runner's screen, then saved: the
// runner's file, and the page with what IndexedDB came to hold of it.
export async function drawnAndSaved(session, name, steps, { by = byKeys, options = {} } = {}) {
  const dir = temporaryDir(`picedit-${name}`);
  const run = runHeadless({
    dir, program: 'picedit', arg: 'Mine.p1',
    keys: 'key y\nsync\nshot start\n' + stepScript(name, steps) + 'key s\nsync\n',
  });
  const theirs = fs.readFileSync(path.join(dir, 'Mine.p1'));

  const { page, problems } = await openPage(await session.fresh(options),
                                            `${session.url}picedit.html?file=Mine.p1`);
  // A new file is offered first, in the pane below the screen.
  await page.locator('#text').getByText('Make this file? (Y/N)').waitFor();
  await by.type(page, 'y');
  await waitForPicture(page, 'start', run.shot('start'));
  await stepKeys(page, name, steps, run, by);
  // The new file is made, black, when it is offered; IndexedDB holds that one until the save
  // reaches it.
  await by.key(page, 's');
  let ours = null;
  await waitForStoredFile(page, 'Mine.p1', (bytes) => {
    ours = bytes;
    return bytes.equals(theirs);
  }).catch(() => {});
  return { theirs, ours, page, problems };
}

// ---- Files the page keeps in IndexedDB ----

// The bytes of `name` as the page's file system stored them in IndexedDB, or null.
export async function storedFile(page, name) {
  const text = await page.evaluate(readStored, name);
  return text === null ? null : Buffer.from(text, 'base64');
}

// Waits until IndexedDB holds `name` and `ready(bytes)` says it is the file looked for.
export async function waitForStoredFile(page, name, ready = () => true, { timeout = 30000 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const bytes = await storedFile(page, name);
    if (bytes !== null && ready(bytes)) {
      return bytes;
    }
    if (Date.now() > deadline) {
      throw new Error(`IndexedDB never held the ${name} looked for` +
                      (bytes === null ? '' : ` (it holds ${bytes.length} bytes)`));
    }
    await page.waitForTimeout(kPoll);  // a look at a time, not a guess at how long it takes
  }
}

function readStored(name) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('/persist');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        resolve(null);
        return;
      }
      const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA')
                      .get(`/persist/${name}`);
      get.onerror = () => {
        db.close();
        reject(get.error);
      };
      get.onsuccess = () => {
        db.close();
        const entry = get.result;
        if (!entry || !entry.contents) {
          resolve(null);
          return;
        }
        let text = '';
        for (const byte of entry.contents) {
          text += String.fromCharCode(byte);
        }
        resolve(btoa(text));
      };
    };
  });
}
