// A picture drawn in picedit in the browser, by keys and the mouse, is saved to IndexedDB as
// the very bytes the headless runner's picedit writes for the same steps.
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

// The steps taken in a new picture Mine.p1 on the runner and on a fresh page, each seen to
// give the runner's screen, then saved: the runner's file, and the page with what IndexedDB
// came to hold of it.
async function drawnAndSaved(name, steps) {
  const dir = t.temporaryDir(`picedit-${name}`);
  const run = t.runHeadless({
    dir, program: 'picedit', arg: 'Mine.p1',
    keys: 'key y\nsync\nshot start\n' + t.stepScript(name, steps) + 'key s\nsync\n',
  });
  const theirs = fs.readFileSync(path.join(dir, 'Mine.p1'));

  const { page, problems } = await t.openPage(await s.fresh(), `${s.url}picedit.html?file=Mine.p1`);
  // A new file is offered first, in the pane below the screen.
  await page.locator('#text').getByText('Make this file? (Y/N)').waitFor();
  await page.keyboard.press('y');
  await t.waitForPicture(page, 'start', run.shot('start'));
  await t.stepKeys(page, name, steps, run);
  // The new file is made, black, when it is offered; IndexedDB holds that one until the save
  // reaches it.
  await page.keyboard.press('s');
  let ours = null;
  await t.waitForStoredFile(page, 'Mine.p1', (bytes) => {
    ours = bytes;
    return bytes.equals(theirs);
  }).catch(() => {});
  return { theirs, ours, page, problems };
}

test('a picture drawn and saved is the runner\'s, byte for byte', { skip: s.skip }, async () => {
  const { theirs, ours, page, problems } = await drawnAndSaved('draw', kDrawing);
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
       const { theirs, ours, problems } = await drawnAndSaved('out', kOutward);
       assert.deepEqual(ours, theirs);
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
