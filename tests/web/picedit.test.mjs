// A picture drawn in picedit in the browser, by keys and the mouse or by touch, is saved to
// IndexedDB as the very bytes the headless runner's picedit writes for the same steps.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

// Each step changes the screen: the colour in use, the cursor, or a pixel. The mouse's points
// are on a square's last row or column (squares are 8 pixels), where a pixel off is the next.
const kDrawing = ['+', '+', '+', 'space', 'right', 'space', '-', 'down', 'space', 'down',
                  'down', '+', '+', 'space', { click: [103, 95] }, { drag: [127, 95] },
                  { drag: [143, 119] }, { click: [47, 143] }, 'left', 'space'];

test('a picture drawn and saved is the runner\'s, byte for byte', { skip: s.skip }, async () => {
  const { theirs, ours, page, problems } = await t.drawnAndSaved(s, 'draw', kDrawing);
  assert.deepEqual(ours, theirs);

  // The saved file is offered as a download, with the same bytes.
  const link = page.locator('#download');
  assert.equal(await link.textContent(), 'download Mine.p1');
  const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
  assert.equal(download.suggestedFilename(), 'Mine.p1');
  assert.deepEqual(fs.readFileSync(await download.path()), theirs);
  assert.deepEqual(problems, []);
});

// Drags that leave the screen, down past its bottom and left past its side, paint every
// square on the way up to the grid's edge, as the runner's drags to the same points do.
const kOutward = ['+', { click: [103, 95] }, { drag: [103, 520] }, { click: [103, 63] },
                  { drag: [-30, 63] }];

test('a drag that leaves the screen paints up to the grid\'s edge', { skip: s.skip },
     async () => {
       const { theirs, ours, problems } = await t.drawnAndSaved(s, 'out', kOutward);
       assert.deepEqual(ours, theirs);
       assert.deepEqual(problems, []);
     });

// By touch on a phone held either way: the page's buttons for the keys, and a finger on the
// squares' middles, which a touch reaches however small a pixel is on the page. The drags go
// along a row and down a column.
const kTouched = ['+', '+', '+', 'space', 'right', 'space', '-', 'down', 'space',
                  { click: [44, 44] }, { drag: [76, 44] }, { drag: [76, 92] },
                  { click: [28, 124] }, 'left', 'space'];

for (const [name, options] of [['portrait', t.phone(390, 844)], ['landscape', t.phone(844, 390)]]) {
  test(`a picture painted by touch on a phone, ${name}, is saved as the runner's`,
       { skip: s.skip }, async () => {
         const { theirs, ours, problems } =
             await t.drawnAndSaved(s, `touch-${name}`, kTouched, { by: t.byTouch, options });
         assert.deepEqual(ours, theirs);
         assert.deepEqual(problems, []);
       });
}

// A direction held on the page's button moves the cursor on and on, as a held key does, and
// stops when it is let go.
test('a direction held on a touch button repeats until it is let go', { skip: s.skip },
     async () => {
       const run = t.runHeadless({ dir: t.dataSetDir('picedit-hold'), program: 'picedit',
                                   arg: 'Tolvo.p2', keys: 'sync\nshot start\n' });
       const { page, problems } = await t.openPage(await s.fresh(t.phone(390, 844)),
                                                   `${s.url}picedit.html?file=Tolvo.p2`);
       await t.waitForPicture(page, 'start', run.shot('start'));
       const grid = { x: 0, y: 0, width: 8 * 21, height: 8 * 21 };
       await page.evaluate((area) => window.tolvoTest.watch(area), grid);
       const box = await page.locator('.pad [data-key="right"]').boundingBox();
       const at = [box.x + box.width / 2, box.y + box.height / 2];
       const moves = () => page.evaluate(() => window.tolvoTest.watching.changes.length);
       await t.byTouch.press(page, at);
       // The first move, then the repeats from half a second on.
       await page.waitForFunction(() => window.tolvoTest.watching.changes.length >= 4, null,
                                  { polling: 50, timeout: 10000 });
       await t.byTouch.release(page);
       const held = await moves();
       await page.waitForTimeout(500);
       assert.equal(await moves(), held, 'the cursor moved on after the button was let go');
       assert.deepEqual(problems, []);
     });

// Whether closing the page has the browser ask first.
async function asksOnClose(page) {
  let asked = false;
  page.on('dialog', async (dialog) => {
    asked = dialog.type() === 'beforeunload';
    await dialog.accept();
  });
  const closed = new Promise((resolve) => page.once('close', resolve));
  await page.close({ runBeforeUnload: true });
  await closed;
  return asked;
}

test('a tab closed with changes not saved asks first; with none it does not',
     { skip: s.skip }, async () => {
       const dir = t.dataSetDir('picedit-close');
       const run = t.runHeadless({
         dir, program: 'picedit', arg: 'Tolvo.p2',
         keys: 'sync\nshot start\nkey space\nsync\nshot changed\nkey s\nsync\nshot saved\n',
       });
       const cases = [
         { name: 'untouched', keys: [], asks: false },
         { name: 'changed', keys: ['Space'], asks: true },
         { name: 'saved', keys: ['Space', 's'], asks: false },
       ];
       for (const { name, keys, asks } of cases) {
         const { page, problems } =
             await t.openPage(await s.fresh(), `${s.url}picedit.html?file=Tolvo.p2`);
         await t.waitForPicture(page, 'start', run.shot('start'));
         // A file there already can be downloaded from the start.
         assert.equal(await page.locator('#download').textContent(), 'download Tolvo.p2', name);
         // A click beside the screen: browsers ask only on a page the user has done something
         // on.
         await page.locator('#area').click({ position: { x: 2, y: 2 } });
         for (const key of keys) {
           await page.keyboard.press(key);
         }
         if (keys.length > 0) {
           await t.waitForPicture(page, name, run.shot(name));
         }
         assert.deepEqual(problems, [], name);
         assert.equal(await asksOnClose(page), asks, name);
       }
     });
