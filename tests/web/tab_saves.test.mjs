// Tabs on one address that save different files: a tab opened before another one saved keeps
// that tab's saves in IndexedDB when it saves its own, and a fresh tab has them all.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

// The runner's picedit on `file` in `dir`: the screen NAME-start, then each key's screen
// NAME-i (each key changes it), then the save; answers the screens and the saved bytes.
function edit(dir, name, file, keys) {
  const run = t.runHeadless({
    dir, program: 'picedit', arg: file,
    keys: `sync\nshot ${name}-start\n` + t.stepScript(name, keys) + 'key s\nsync\n',
  });
  return { run, saved: fs.readFileSync(path.join(dir, file)) };
}

// The page's picedit on `file`, at its first screen.
async function openEditor(context, file, run, name) {
  const tab = await t.openPage(context, `${s.url}picedit.html?file=${file}`);
  await t.waitForPicture(tab.page, `${name}-start`, run.shot(`${name}-start`));
  return tab;
}

// The same keys and the save on the page, until IndexedDB holds the saved bytes.
async function saveEdit(page, name, file, keys, { run, saved }) {
  await page.bringToFront();
  await t.stepKeys(page, name, keys, run);
  await page.keyboard.press('s');
  await t.waitForStoredFile(page, file, (bytes) => bytes.equals(saved));
}

test('a tab\'s save keeps the files other tabs saved since it opened', { skip: s.skip },
     async () => {
       const dir = t.dataSetDir('tabs');
       // An earlier visit saved Tolvo.p3; then tab B saves it again, tab C makes Mine.p1, and
       // tab A, opened before either, saves Tolvo.p5.
       const first = edit(dir, 'first', 'Tolvo.p3', ['space']);
       const b = edit(dir, 'b', 'Tolvo.p3', ['+', 'space']);
       const a = edit(dir, 'a', 'Tolvo.p5', ['down', 'space']);
       const made = t.runHeadless({ dir, program: 'picedit', arg: 'Mine.p1',
                                    keys: 'key y\nsync\nshot made\n' });
       const mine = fs.readFileSync(path.join(dir, 'Mine.p1'));

       const context = await s.fresh();
       const tabs = [];
       {
         const tab = await openEditor(context, 'Tolvo.p3', first.run, 'first');
         await saveEdit(tab.page, 'first', 'Tolvo.p3', ['space'], first);
         tabs.push(tab);
         await tab.page.close();
       }
       const tabA = await openEditor(context, 'Tolvo.p5', a.run, 'a');
       tabs.push(tabA);
       assert.equal(await tabA.page.evaluate(() => Module.tolvoSaves.state), 'loaded');

       const tabB = await openEditor(context, 'Tolvo.p3', b.run, 'b');
       tabs.push(tabB);
       await saveEdit(tabB.page, 'b', 'Tolvo.p3', ['+', 'space'], b);
       const tabC = await t.openPage(context, `${s.url}picedit.html?file=Mine.p1`);
       tabs.push(tabC);
       await tabC.page.locator('#text').getByText('Make this file? (Y/N)').waitFor();
       await tabC.page.keyboard.press('y');
       await t.waitForPicture(tabC.page, 'made', made.shot('made'));
       await t.waitForStoredFile(tabC.page, 'Mine.p1', (bytes) => bytes.equals(mine));

       await saveEdit(tabA.page, 'a', 'Tolvo.p5', ['down', 'space'], a);
       await tabA.page.waitForFunction(() => !Module.tolvoSaves.syncing);
       // Whose save each file is.
       const saves = { first: first.saved, a: a.saved, b: b.saved, c: mine };
       const whose = (bytes) => bytes === null
           ? 'none'
           : Object.keys(saves).find((k) => saves[k].equals(bytes)) || 'another';
       const expected = { 'Tolvo.p3': 'b', 'Tolvo.p5': 'a', 'Mine.p1': 'c' };
       const stored = {};
       for (const file of Object.keys(expected)) {
         stored[file] = whose(await t.storedFile(tabA.page, file));
       }
       assert.deepEqual(stored, expected, 'in IndexedDB');

       // A tab opened now has the three as saved: Mine.p1 is there to download, not offered to
       // be made.
       const fresh = await t.openPage(context, `${s.url}picedit.html?file=Mine.p1`);
       tabs.push(fresh);
       await fresh.page.waitForFunction(
           () => !document.getElementById('download').hidden ||
                 document.getElementById('text').textContent.includes('Make this file?'));
       assert.equal(await fresh.page.locator('#download').textContent(), 'download Mine.p1');
       const seen = {};
       for (const file of Object.keys(expected)) {
         seen[file] = whose(Buffer.from(
             await fresh.page.evaluate((f) => Array.from(FS.readFile(`/game/${f}`)), file)));
       }
       assert.deepEqual(seen, expected, 'in a fresh tab');
       for (const { problems } of tabs) {
         assert.deepEqual(problems, []);
       }
     });

// Holds the page's next write to IndexedDB (after it has read what IndexedDB holds) until
// window.tolvoRelease() lets it go.
function holdNextWrite() {
  const syncfs = FS.syncfs;
  FS.syncfs = (populate, callback) => {
    if (populate) {
      syncfs(populate, callback);
      return;
    }
    FS.syncfs = syncfs;
    window.tolvoRelease = () => syncfs(false, callback);
  };
}

test('a save that comes while another tab is writing waits for it', { skip: s.skip },
     async () => {
       const dir = t.dataSetDir('tabs-at-once');
       const a = edit(dir, 'a', 'Tolvo.p5', ['down', 'space']);
       const made = t.runHeadless({ dir, program: 'picedit', arg: 'Mine.p1',
                                    keys: 'key y\nsync\nshot made\n' });
       const mine = fs.readFileSync(path.join(dir, 'Mine.p1'));

       const context = await s.fresh();
       const tabA = await openEditor(context, 'Tolvo.p5', a.run, 'a');
       const tabB = await t.openPage(context, `${s.url}picedit.html?file=Mine.p1`);
       await tabB.page.locator('#text').getByText('Make this file? (Y/N)').waitFor();

       // A's write is under way, and held, when B makes its file.
       await tabA.page.evaluate(holdNextWrite);
       await tabA.page.bringToFront();
       await t.stepKeys(tabA.page, 'a', ['down', 'space'], a.run);
       await tabA.page.keyboard.press('s');
       await tabA.page.waitForFunction(() => window.tolvoRelease !== undefined);
       await tabB.page.bringToFront();
       await tabB.page.keyboard.press('y');
       await t.waitForPicture(tabB.page, 'made', made.shot('made'));
       // B's file reaches IndexedDB, or B waits for A.
       const waiting = () => navigator.locks !== undefined &&
                             navigator.locks.query().then((locks) => locks.pending.length > 0);
       while ((await t.storedFile(tabB.page, 'Mine.p1')) === null &&
              !(await tabB.page.evaluate(waiting))) {
         await tabB.page.waitForTimeout(50);
       }

       await tabA.page.evaluate(() => window.tolvoRelease());
       for (const { page } of [tabA, tabB]) {
         await page.waitForFunction(() => !Module.tolvoSaves.syncing);
       }
       const stored = {
         'Tolvo.p5': await t.storedFile(tabA.page, 'Tolvo.p5'),
         'Mine.p1': await t.storedFile(tabA.page, 'Mine.p1'),
       };
       const whose = (bytes, saved) => bytes === null ? 'none' : bytes.equals(saved) ? 'saved'
                                                                                    : 'another';
       assert.deepEqual({ 'Tolvo.p5': whose(stored['Tolvo.p5'], a.saved),
                          'Mine.p1': whose(stored['Mine.p1'], mine) },
                        { 'Tolvo.p5': 'saved', 'Mine.p1': 'saved' });
       assert.deepEqual([...tabA.problems, ...tabB.problems], []);
     });
