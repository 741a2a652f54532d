// The browser build's figures: the size of the site's files (as stored and gzipped), the time
// from opening the game's page in headless Chromium to its first title frame (the canvas
// showing the headless runner's title for the same clock reading) on a first visit and on a
// second one that the site's worker answers from its cache, and how busy the page's thread,
// the program's, is at the moments where the window's processor use is measured, and on the
// pause screen, whose picture changes every frame, at screens of several sizes.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import * as t from '../tests/web/support.mjs';

const kRuns = Number(process.env.TOLVO_BENCH_RUNS || 5);
const kClock = '12:00:00.00';

function kb(bytes) {
  return `${(bytes / 1024).toFixed(1)} KB`;
}

// Each file once (the three pages are one page), the icons together.
const kIcons = /\.(png|ico)$/;
const sizes = new Map();
for (const name of fs.readdirSync(t.webDir).sort()) {
  if (name === 'picedit.html' || name === 'tuneedit.html') {
    continue;
  }
  const bytes = fs.readFileSync(path.join(t.webDir, name));
  const key = kIcons.test(name) ? 'icons' : name;
  const [stored, gz, files] = sizes.get(key) || [0, 0, 0];
  sizes.set(key, [stored + bytes.length, gz + zlib.gzipSync(bytes, { level: 9 }).length,
                  files + 1]);
}
console.log('web build sizes (stored / gzipped):');
let total = 0;
let totalGz = 0;
const order = ['tolvo.wasm', 'tolvo.js', 'tolvo.data', 'index.html', 'sw.js', 'tolvo.webmanifest',
               'icons'];
for (const key of [...order, ...[...sizes.keys()].filter((k) => !order.includes(k))]) {
  if (!sizes.has(key)) {
    continue;
  }
  const [stored, gz, files] = sizes.get(key);
  total += stored;
  totalGz += gz;
  const label = key === 'icons' ? `icons (${files})` : key;
  console.log(`  ${label.padEnd(18)} ${kb(stored).padStart(10)} / ${kb(gz).padStart(10)}`);
}
console.log(`  ${'all'.padEnd(18)} ${kb(total).padStart(10)} / ${kb(totalGz).padStart(10)}`);

const s = await t.session();
if (s.skip) {
  console.log(`time to the first title frame: skipped (${s.skip})`);
  process.exit(0);
}
// The title's stones come from a reading in the runner's hundredth or a few after it (as long
// as the page takes to load the pictures and make the first frame).
const titles = {};
for (let late = 0; late <= 20; ++late) {
  titles[`title+${late}`] = t.runHeadless({ dir: t.dataSetDir('bench-title'), program: 'tolvo',
                                            clock: t.clockPlus(kClock, late),
                                            keys: 'wait 1000\nshot title\n' }).shot('title');
}
// The time of the first title frame on a page of `context` opened now, by the page's clock
// (from its navigation's start). Each picture put on the canvas is noted; the title stands
// still once drawn, so the last put before it is seen is its first frame.
async function titleTime(context) {
  const { page } = await t.openPage(context, `${s.url}index.html?clock=${kClock}`);
  await t.waitForOneOf(page, titles);
  const time = await page.evaluate(() => window.canvasPuts[window.canvasPuts.length - 1]);
  return { page, time };
}

function summary(times) {
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  return `${median.toFixed(1)} ms (${times[0].toFixed(1)}-${times[times.length - 1].toFixed(1)})`;
}

const firstVisits = [];
const cachedVisits = [];
try {
  for (let run = 0; run < kRuns; ++run) {
    const context = await s.fresh();
    await context.addInitScript(() => {
      window.canvasPuts = [];
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        window.canvasPuts.push(performance.now());
        return put.apply(this, args);
      };
    });
    const first = await titleTime(context);
    firstVisits.push(first.time);
    // Once the site's worker has stored the build, a visit in a new tab comes from its cache.
    await first.page.evaluate(() => navigator.serviceWorker.ready);
    await first.page.close();
    const second = await titleTime(context);
    if (!(await second.page.evaluate(() => navigator.serviceWorker.controller !== null))) {
      throw new Error('the second visit was not answered by the site\'s worker');
    }
    cachedVisits.push(second.time);
    await second.page.close();
  }
  console.log(`time to the first title frame in headless Chromium, median of ${kRuns}:`);
  console.log(`  a first visit                 ${summary(firstVisits)}`);
  console.log(`  a second one, from the cache  ${summary(cachedVisits)}`);
  await busyFigures();
} finally {
  await s.close();
}

// The share of time the page's main thread spends in tasks (Chromium's own count), over
// kSeconds at each moment; the sound runs from the first key on.
async function busyFigures() {
  const kSeconds = Number(process.env.TOLVO_BENCH_SECONDS || 5);
  const menu = t.runHeadless({ dir: t.dataSetDir('bench-menu'), program: 'tolvo',
                               keys: 'sync\nshot menu\n' }).shot('menu');
  const editor = t.runHeadless({ dir: t.dataSetDir('bench-editor'), program: 'picedit',
                                 arg: 'Tolvo.p1', keys: 'sync\nshot start\n' }).shot('start');
  const figures = [];
  const measure = async (page, moment, label = 28) => {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const read = async () => Object.fromEntries(
        (await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const before = await read();
    await page.waitForTimeout(kSeconds * 1000);
    const after = await read();
    await cdp.detach();
    const share = (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp);
    figures.push(`  ${moment.padEnd(label)} ${(100 * share).toFixed(2).padStart(6)} %`);
  };
  {
    const { page } = await t.openPage(await s.fresh(), `${s.url}index.html`);
    await t.waitForPicture(page, 'menu', menu);
    await measure(page, 'menu, before any key');
    await page.keyboard.press('Space');  // Play New Game
    await page.waitForTimeout(3000);
    await measure(page, 'a game, with sound');
    await page.keyboard.press('p');
    await page.waitForTimeout(500);
    await measure(page, 'the pause screen');
    await page.close();
  }
  {
    const { page } = await t.openPage(await s.fresh(), `${s.url}picedit.html?file=Tolvo.p1`);
    await t.waitForPicture(page, 'start', editor);
    await page.keyboard.press('Shift');  // the sound's start, as a first key would
    await measure(page, 'picedit, just after a key');
    await page.waitForTimeout(1000);  // the sound rests after two seconds of silence
    await measure(page, 'picedit waiting for a key');
    await page.close();
  }
  // The pause screen changes every frame: the cost of scaling the picture onto the page, at
  // a whole multiple and at sharp scales in device pixels.
  const screens = [
    ['1280 x 960, a whole 2x', { viewport: { width: 1280, height: 990 } }],
    ['1920 x 937 (sharp, from 2x)', { viewport: { width: 1920, height: 937 } }],
    ['phone 844 x 390 at 3 (from 3x)', t.phone(844, 390)],
  ];
  for (const [name, options] of screens) {
    const { page } = await t.openPage(await s.fresh(options), `${s.url}index.html`);
    await t.waitForPicture(page, 'menu', menu);
    await page.keyboard.press('Space');
    await page.keyboard.press('p');
    // P waits through the countdown; the measure starts once the stars are there.
    await page.waitForFunction((p) => {
      const counts = window.tolvoTest.census(p);
      const colours = Object.keys(counts).map(Number);
      return colours.length > 1 && colours.every((n) => n === 0 || (n >= 11 && n <= 14));
    }, menu.palette, { polling: 50, timeout: 30000 });
    await page.waitForTimeout(500);
    await measure(page, `the pause screen, ${name}`, 46);
    await page.close();
  }
  console.log(`the page's main thread busy in headless Chromium, over ${kSeconds} s each:`);
  for (const line of figures) {
    console.log(line);
  }
}
