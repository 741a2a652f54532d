// A page out of sight stands still: a game waits where it was, its clock with it, the sound is
// silent and the page takes no turns for the program; in sight again the game goes on from
// there.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

// Headless Chromium keeps every page in sight: a second tab brought to the front, a minimised
// window and Page.setWebLifecycleState all leave document.visibilityState 'visible' and fire
// nothing. So the test tells the page itself, as the browser would: visibilityState answers
// what the test says and visibilitychange is fired, or freeze and resume are. The page's
// JavaScript keeps running meanwhile (a frozen page's would not), so any turn the page takes
// for the program is seen.
function outOfSight() {
  let hidden = false;
  Object.defineProperty(Document.prototype, 'visibilityState', {
    configurable: true,
    get: () => (hidden ? 'hidden' : 'visible'),
  });
  Object.defineProperty(Document.prototype, 'hidden', { configurable: true, get: () => hidden });
  window.tolvoSight = {
    turns: 0,
    hide(how) {
      if (how === 'frozen') {
        document.dispatchEvent(new Event('freeze'));
      } else {
        hidden = true;
        document.dispatchEvent(new Event('visibilitychange'));
      }
    },
    show(how) {
      if (how === 'frozen') {
        document.dispatchEvent(new Event('resume'));
      } else {
        hidden = false;
        document.dispatchEvent(new Event('visibilitychange'));
      }
    },
  };
  // The page's turns: timers and posted messages.
  const timeout = window.setTimeout;
  window.setTimeout = function (...args) {
    ++window.tolvoSight.turns;
    return timeout.apply(this, args);
  };
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (...args) {
    ++window.tolvoSight.turns;
    return post.apply(this, args);
  };
}

// Normal mode's pit (see pace.test.mjs).
const kPit = { x: 60, y: 0, width: 7 * 20 + 1, height: 17 * 20 + 1 };
const kDay = 8640000;  // hundredths
const since = (from, to) => (((to - from) % kDay) + kDay) % kDay;
// A block falls a row every 51 hundredths: the first change after the page is in sight again
// comes within that of the last reading before, and a busy machine may hold it up a little.
const kNextChangeWithin = 100;

const framesDrawn = (page) => page.evaluate(() => new Promise((resolve) => {
  requestAnimationFrame(() => requestAnimationFrame(resolve));
}));

for (const { how, seconds } of [{ how: 'hidden', seconds: 10 }, { how: 'frozen', seconds: 3 }]) {
  test(`a game ${how} for ${seconds} s waits where it was and goes on after`, { skip: s.skip },
       async (c) => {
         const menu = t.runHeadless({ dir: t.dataSetDir('sight'), program: 'tolvo',
                                      keys: 'sync\nshot menu\n' }).shot('menu');
         const { palette } = menu;
         const { page, problems } = await t.openPage(await s.fresh(), `${s.url}index.html`,
                                                     { init: [outOfSight] });
         await t.waitForPicture(page, 'menu', menu);
         await page.evaluate((area) => window.tolvoTest.watch(area), kPit);
         await page.keyboard.press('Enter');
         // The game is under way, a block come and fallen, and the sound started by the key
         // is not yet resting.
         await page.waitForFunction(() => window.tolvoTest.watching.changes.length >= 2, null,
                                    { polling: 20, timeout: 30000 });
         const audioBefore = await page.evaluate(() => Module.tolvoAudio?.state);
         const turnsIn = async (ms) => {
           const before = await page.evaluate(() => window.tolvoSight.turns);
           await page.waitForTimeout(ms);
           return (await page.evaluate(() => window.tolvoSight.turns)) - before;
         };

         await page.evaluate((h) => window.tolvoSight.hide(h), how);
         await framesDrawn(page);  // what the program drew before it stood
         const standing = await t.canvasPixels(page, palette);
         const reading = await page.evaluate(() => Module._tolvo_last_reading());
         const changes = await page.evaluate(() => window.tolvoTest.watching.changes.length);
         const turnsAway = await turnsIn(seconds * 1000);
         const audioAway = await page.evaluate(() => Module.tolvoAudio?.state);
         const stood = await t.canvasPixels(page, palette);
         assert.equal(t.countDifferences(standing, stood), 0,
                      `the screen changed while the page was ${how}`);
         assert.equal(await page.evaluate(() => Module._tolvo_last_reading()), reading,
                      `the program read its clock on while the page was ${how}`);

         await page.evaluate((h) => window.tolvoSight.show(h), how);
         // The sound plays again as it did, unless it rested: its rest comes after two seconds
         // of silence on the program's clock, which stood meanwhile.
         if (audioBefore === 'running') {
           await page.waitForFunction(() => Module.tolvoAudio.state === 'running', null,
                                      { polling: 20, timeout: 5000 });
         }
         await page.waitForFunction((n) => window.tolvoTest.watching.changes.length > n, changes,
                                    { polling: 20, timeout: 10000 });
         const next = await page.evaluate((n) => window.tolvoTest.watching.changes[n].reading,
                                          changes);
         const turnsInSight = await turnsIn(1000);
         c.diagnostic(`turns: ${turnsAway} in ${seconds} s ${how}, ${turnsInSight} in the ` +
                      `second after; the pit's next change ${since(reading, next)} hundredths ` +
                      `after the last reading; audio ${audioBefore}, then ${audioAway} while ` +
                      `${how}`);
         assert.ok(since(reading, next) <= kNextChangeWithin,
                   `the pit changed ${since(reading, next)} hundredths after the last reading ` +
                   `before the page was ${how}`);
         assert.ok(turnsAway <= 5, `${turnsAway} turns while ${how}`);
         assert.ok(turnsInSight > 0, 'no turns counted in a second of the game');
         assert.equal(audioAway, 'suspended', `the sound played on while ${how}`);
         assert.deepEqual(problems, []);
       });
}
