// A program that has ended says how in the pane and starts again, from its start, at a key, a
// click or a tap, in the same page; an editor's tab loses its "*" when it ends.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

const kScreen = { x: 0, y: 0, width: t.kWidth, height: t.kHeight };
// The pane's lines, as they show.
const paneText = (page) => page.locator('#text').textContent();

test('Exit Game, then a key: the title again, with no reload', { skip: s.skip }, async (c) => {
  const run = t.runHeadless({ dir: t.dataSetDir('again'), program: 'tolvo',
                              keys: 'sync\nshot menu\n' });
  const { page, problems } = await t.openPage(await s.fresh(), `${s.url}index.html`);
  await t.waitForPicture(page, 'menu', run.shot('menu'));
  await page.evaluate(() => {
    window.tolvoLoads = (window.tolvoLoads || 0) + 1;
  });
  await page.keyboard.press('Escape');
  await page.locator('#text').getByText('tolvo has ended.').waitFor();
  assert.equal(await paneText(page),
               'tolvo has ended.\nPress a key, click or tap to start it again.\n');
  assert.equal(await page.locator('#text .error').count(), 0);

  // The new run's first frame comes with a reading a little after the one the title's stones
  // go by (the game reads the clock again before it lets the page draw).
  await page.evaluate((area) => window.tolvoTest.watch(area), kScreen);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.tolvoTest.watching.changes.length > 0, null,
                             { polling: 20, timeout: 30000 });
  const reading = await page.evaluate(() => window.tolvoTest.watching.changes[0].reading);
  assert.ok(reading >= 0, 'the new run read no clock before it drew');
  const kBefore = 100;
  const late = await t.waitForTitle(page, t.clockAt(reading - kBefore), { latest: kBefore });
  c.diagnostic(`the title's stones came from a reading ${kBefore - late} hundredths before ` +
               'the one its first frame came with');
  assert.equal(await page.locator('#text').isHidden(), true, 'the pane still shows the end');
  // The same page, not loaded again, and the game goes on to its menu.
  assert.equal(await page.evaluate(() => window.tolvoLoads), 1);
  await t.waitForPicture(page, 'menu', run.shot('menu'));
  assert.deepEqual(problems, []);
});

for (const how of ['click', 'tap']) {
  test(`an editor ended without saving: no "*" in the tab's title, and a ${how} starts it again`,
       { skip: s.skip }, async () => {
         const run = t.runHeadless({ dir: t.dataSetDir('again-editor'), program: 'picedit',
                                     arg: 'Tolvo.p2', keys: 'sync\nshot start\n' });
         const { page, problems } = await t.openPage(await s.fresh({ hasTouch: how === 'tap' }),
                                                     `${s.url}picedit.html?file=Tolvo.p2`);
         await t.waitForPicture(page, 'start', run.shot('start'));
         await page.keyboard.press('Space');
         await page.waitForFunction(() => document.title.startsWith('*'), null,
                                    { polling: 20, timeout: 10000 });
         await page.keyboard.press('Escape');
         await page.keyboard.press('n');  // not saved
         await page.locator('#text').getByText('picedit has ended.').waitFor();
         assert.equal(await page.title(), 'Tolvo.p2 - picedit');

         const screen = page.locator('#screen');
         if (how === 'tap') {
           await screen.tap({ position: { x: 300, y: 200 } });
         } else {
           await screen.click({ position: { x: 300, y: 200 } });
         }
         await t.waitForPicture(page, 'start', run.shot('start'));
         assert.equal(await page.title(), 'Tolvo.p2 - picedit');
         assert.deepEqual(problems, []);
       });
}

// Keeps the peak of each block of samples the page gives Web Audio, once the page's handler
// has made them.
function listen() {
  window.tolvoPeaks = [];
  const create = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = create.apply(this, args);
    let handler = null;
    Object.defineProperty(node, 'onaudioprocess', {
      get: () => handler,
      set: (f) => {
        handler = f;
        node.addEventListener('audioprocess', (event) => {
          handler(event);
          window.tolvoPeaks.push(Math.max(...event.outputBuffer.getChannelData(0).map(Math.abs)));
        });
      },
    });
    return node;
  };
}

test('the sound plays in the run after the one it started in', { skip: s.skip }, async () => {
  const run = t.runHeadless({ dir: t.dataSetDir('again-sound'), program: 'tuneedit',
                              arg: 'Tolvo.T9', keys: 'sync\nshot start\n' });
  const { page, problems } = await t.openPage(await s.fresh(),
                                              `${s.url}tuneedit.html?file=Tolvo.T9`,
                                              { init: [listen] });
  await t.waitForPicture(page, 'start', run.shot('start'));
  const sounds = (since) => page.waitForFunction(
      (n) => window.tolvoPeaks.slice(n).some((peak) => peak > 0.01), since,
      { polling: 50, timeout: 10000 });
  await page.keyboard.press('p');  // starts the sound, and the tune
  await sounds(0);
  // Once the tune is over (the editor takes keys again): the end, and a new start.
  await page.keyboard.press('Escape');
  await page.locator('#text').getByText('tuneedit has ended.').waitFor();
  await page.keyboard.press('Enter');
  await t.waitForPicture(page, 'start', run.shot('start'));
  const since = await page.evaluate(() => window.tolvoPeaks.length);
  await page.keyboard.press('p');
  await sounds(since);
  assert.deepEqual(problems, []);
});

test('an editor that ends with an error says so, and starts again at a key', { skip: s.skip },
     async () => {
       const { page, problems } = await t.openPage(await s.fresh(),
                                                   `${s.url}tuneedit.html?file=None.T1`);
       const question = page.locator('#text').getByText('Make this file? (Y/N)');
       await question.waitFor();
       await page.keyboard.press('n');  // status 2
       const error = page.locator('#text .error');
       await error.waitFor();
       assert.equal(await error.textContent(), 'tuneedit has ended with status 2, an error.\n');
       await page.keyboard.press('Space');
       // The pane starts afresh, with the new run's question.
       await page.waitForFunction(() => !/ended/.test(document.getElementById('text').textContent),
                                  null, { polling: 20, timeout: 10000 });
       await question.waitFor();
       assert.deepEqual(problems, []);
     });

test('an editor\'s page without a file opens the first of its data set', { skip: s.skip },
     async () => {
       for (const [program, file] of [['picedit', 'Tolvo.p1'], ['tuneedit', 'Tolvo.T1']]) {
         const run = t.runHeadless({ dir: t.dataSetDir(`first-${program}`), program, arg: file,
                                     keys: 'sync\nshot start\n' });
         const { page, problems } = await t.openPage(await s.fresh(), `${s.url}${program}.html`);
         await t.waitForPicture(page, `${program} start`, run.shot('start'));
         assert.equal(await page.title(), `${file} - ${program}`);
         assert.deepEqual(problems, [], program);
       }
     });
