// IndexedDB answering only after the page has started on the data files alone, as it may in a
// headless browser: the programs go on with the data files whole, a save made since is kept
// from then on, and one saved on an earlier visit is not written over.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

// Holds back the answer to the page's first opening of IndexedDB until the test lets it come.
function holdSaves() {
  const open = IDBFactory.prototype.open;
  let first = true;
  IDBFactory.prototype.open = function (...args) {
    const request = open.apply(this, args);
    if (first) {
      first = false;
      let released = false;
      // Ahead of the page's own handler, which is set after open() returns.
      request.addEventListener('success', (e) => {
        if (!released) {
          e.stopImmediatePropagation();
          window.tolvoReleaseSaves = () => {
            released = true;
            request.dispatchEvent(new Event('success'));
          };
        }
      });
    }
    return request;
  };
}

const state = (page) => page.evaluate(() => Module.tolvoSaves.state);

// picedit on `file` from the data set: the first screen, then '+' and Space (a pixel in
// another colour), then the save.
function edit(file) {
  const dir = t.dataSetDir('late');
  const original = fs.readFileSync(path.join(dir, file));
  const run = t.runHeadless({
    dir, program: 'picedit', arg: file,
    keys: 'sync\nshot start\nkey +\nsync\nshot colour\nkey space\nsync\nshot drawn\nkey s\nsync\n',
  });
  return { run, original, saved: fs.readFileSync(path.join(dir, file)) };
}

test('a late answer from IndexedDB leaves the data files and keeps the saves it may',
     { skip: s.skip }, async () => {
       const context = await s.fresh();
       // An earlier visit saves Tolvo.p3, Space drawing in the colour in use.
       const dir = t.dataSetDir('late-first');
       const first = t.runHeadless({
         dir, program: 'picedit', arg: 'Tolvo.p3',
         keys: 'sync\nshot start\nkey space\nsync\nshot drawn\nkey s\nsync\n',
       });
       const firstSaved = fs.readFileSync(path.join(dir, 'Tolvo.p3'));
       {
         const { page, problems } =
             await t.openPage(context, `${s.url}picedit.html?file=Tolvo.p3`);
         await t.waitForPicture(page, 'start', first.shot('start'));
         await page.keyboard.press('Space');
         await t.waitForPicture(page, 'drawn', first.shot('drawn'));
         await page.keyboard.press('s');
         await t.waitForStoredFile(page, 'Tolvo.p3', (bytes) => bytes.equals(firstSaved));
         assert.deepEqual(problems, []);
         await page.close();
       }

       const cases = [
         { file: 'Tolvo.p3', storedBefore: firstSaved, keeps: false },
         { file: 'Tolvo.p4', storedBefore: null, keeps: true },
       ];
       for (const { file, storedBefore, keeps } of cases) {
         const { run, original, saved } = edit(file);
         const { page, problems } =
             await t.openPage(context, `${s.url}picedit.html?file=${file}`, { init: [holdSaves] });
         // It starts without IndexedDB, on the data set's file.
         await t.waitForPicture(page, 'start', run.shot('start'));
         assert.equal(await state(page), 'memory', file);
         await page.evaluate(() => window.tolvoReleaseSaves());
         await page.waitForFunction(() => Module.tolvoSaves.state === 'late');

         // Every data file is still there, as it was.
         const files = await page.evaluate(() => FS.readdir('/game'));
         assert.deepEqual(t.dataFiles().filter((name) => !files.includes(name)), [], file);
         const now = await page.evaluate((name) => Array.from(FS.readFile(`/game/${name}`)), file);
         assert.deepEqual(Buffer.from(now), original, file);
         assert.deepEqual(await t.storedFile(page, file), storedBefore, file);

         // The program goes on, and saves.
         await page.keyboard.press('+');
         await t.waitForPicture(page, 'colour', run.shot('colour'));
         await page.keyboard.press('Space');
         await t.waitForPicture(page, 'drawn', run.shot('drawn'));
         await page.keyboard.press('s');
         if (keeps) {
           await t.waitForStoredFile(page, file, (bytes) => bytes.equals(saved));
         } else {
           // The earlier visit's save stays, and the page says this one is not kept.
           await page.locator('#text').getByText(`${file} is not kept in this browser`).waitFor();
           assert.deepEqual(await t.storedFile(page, file), storedBefore, file);
         }
         // Either way the save can be downloaded.
         const [download] =
             await Promise.all([page.waitForEvent('download'), page.locator('#download').click()]);
         assert.deepEqual(fs.readFileSync(await download.path()), saved, file);
         assert.deepEqual(problems.filter((p) => !p.includes('is not kept')), [], file);
         await page.close();
       }
     });
