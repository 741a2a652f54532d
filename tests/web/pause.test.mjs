// The pause screen in the browser: stars that move 60 steps a second, as in the window.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

const kWatchMs = 3000;

test('the pause screen moves 60 steps a second', { skip: s.skip }, async (c) => {
  const run = t.runHeadless({ dir: t.dataSetDir('pause'), program: 'tolvo',
                              keys: 'sync\nshot menu\n' });
  const palette = run.shot('menu').palette;
  const { page, problems } = await t.openPage(await s.fresh(), `${s.url}index.html`);
  await t.waitForPicture(page, 'menu', run.shot('menu'));
  // P waits in the key buffer through the countdown and pauses the game at its first look.
  await page.keyboard.press('Space');
  await page.keyboard.press('p');
  // Stars only: black with colours 11 to 14, and some of them.
  await page.waitForFunction((p) => {
    const counts = window.tolvoTest.census(p);
    const colours = Object.keys(counts).map(Number);
    return colours.length > 1 && colours.every((n) => n === 0 || (n >= 11 && n <= 14));
  }, palette, { polling: 50, timeout: 30000 });

  // The times of the picture's changes, looked at every animation frame of the page.
  const times = await page.evaluate((watch) => new Promise((resolve) => {
    const canvas = window.tolvoTest.picture();
    const context = canvas.getContext('2d');
    const changes = [];
    let before = null;
    let start = null;
    const look = (now) => {
      const pixels = new Uint32Array(
          context.getImageData(0, 0, canvas.width, canvas.height).data.buffer);
      if (before !== null && pixels.some((v, i) => v !== before[i])) {
        changes.push(now);
      }
      before = pixels;
      start = start === null ? now : start;
      if (now - start < watch) {
        requestAnimationFrame(look);
      } else {
        resolve(changes);
      }
    };
    requestAnimationFrame(look);
  }), kWatchMs);

  const gaps = times.slice(1).map((time, i) => time - times[i]).sort((a, b) => a - b);
  const median = gaps[Math.floor(gaps.length / 2)];
  const perSecond = (times.length - 1) / ((times.at(-1) - times[0]) / 1000);
  c.diagnostic(`${times.length} changes, ${perSecond.toFixed(1)} a second, ` +
               `median gap ${median.toFixed(2)} ms, gaps ${gaps[0].toFixed(1)} to ` +
               `${gaps.at(-1).toFixed(1)} ms`);
  // A step each animation frame, though a busy machine may let one go now and then.
  assert.ok(median > 15 && median < 18.5, `median gap ${median} ms`);
  assert.ok(perSecond > 45 && perSecond < 62, `${perSecond} changes a second`);
  assert.deepEqual(problems, []);
});
