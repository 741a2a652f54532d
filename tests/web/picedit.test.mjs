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

test('a picture drawn and saved is the runner\'s, byte for byte', { skip: s.skip }, async () => {
  const dir = t.temporaryDir('picedit');
  const run = t.runHeadless({
    dir, program: 'picedit', arg: 'Mine.p1',
    keys: 'key y\nsync\nshot start\n' + t.stepScript('draw', kDrawing) + 'key s\nsync\n',
  });
  const theirs = fs.readFileSync(path.join(dir, 'Mine.p1'));

  const { page, problems } = await t.openPage(await s.fresh(), `${s.url}picedit.html?file=Mine.p1`);
  // A new file is offered first, in the pane below the screen.
  await page.locator('#text').getByText('Make this file? (Y/N)').waitFor();
  await page.keyboard.press('y');
  await t.waitForPicture(page, 'start', run.shot('start'));
  await t.stepKeys(page, 'draw', kDrawing, run);
  // The new file is made, black, when it is offered; IndexedDB holds that one until the save
  // reaches it.
  await page.keyboard.press('s');
  let ours = null;
  await t.waitForStoredFile(page, 'Mine.p1', (bytes) => {
    ours = bytes;
    return bytes.equals(theirs);
  }).catch(() => {});
  assert.deepEqual(ours, theirs);
  assert.deepEqual(problems, []);
});
