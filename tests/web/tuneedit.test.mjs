// tuneedit in the browser on a phone: a tap on a note's stroke picks that note, as the runner's
// click at the same pixel does.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

// The middle of the highest stroke on the screen: the tune's highest note, which the cursor is
// not on at the start.
function highestStroke({ pixels, width }) {
  for (let y = 0; y < 400; ++y) {
    let run = 0;
    for (let x = 1; x < width; ++x) {
      const v = pixels[y * width + x];
      run = v !== 0 && v === pixels[y * width + x - 1] ? run + 1 : 0;
      if (run === 40) {
        return [x - 20, y];
      }
    }
  }
  throw new Error('no stroke on the screen');
}

test('a tap on a note picks it, as a click does', { skip: s.skip }, async () => {
  const dir = t.dataSetDir('tuneedit-tap');
  const start = t.runHeadless({ dir, program: 'tuneedit', arg: 'Tolvo.T1',
                                keys: 'sync\nshot start\n' }).shot('start');
  const at = highestStroke(start);
  const run = t.runHeadless({ dir, program: 'tuneedit', arg: 'Tolvo.T1',
                              keys: `sync\nclick ${at.join(' ')}\nsync\nshot tapped\n` });
  const tapped = run.shot('tapped');
  assert.ok(t.countDifferences(start.pixels, tapped.pixels) > 0, 'the click picked no note');

  const { page, problems } = await t.openPage(await s.fresh(t.phone(390, 844)),
                                              `${s.url}tuneedit.html?file=Tolvo.T1`);
  await t.waitForPicture(page, 'start', start);
  await page.touchscreen.tap(...await t.byTouch.point(page, at));
  await t.waitForPicture(page, 'tapped', tapped);
  assert.deepEqual(problems, []);
});
