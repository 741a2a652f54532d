// The title and the menu in the browser are the headless runner's screens, read back from the
// canvas pixel for pixel.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

const kClock = '12:00:00.00';

test('the title and then the menu are the runner\'s screens', { skip: s.skip }, async (c) => {
  // The game reads the clock once before the title and once for its stones. The runner's
  // virtual clock gives the same hundredth twice; the page's waits for the next one, so its
  // title is the runner's a hundredth later (or a few, should that wait end late).
  const titles = {};
  for (let late = 1; late <= 5; ++late) {
    const dir = t.dataSetDir('title');
    titles[`title+${late}`] = t.runHeadless({ dir, program: 'tolvo',
                                              clock: t.clockPlus(kClock, late),
                                              keys: 'wait 1000\nshot title\n' }).shot('title');
  }
  const menu = t.runHeadless({ dir: t.dataSetDir('menu'), program: 'tolvo', clock: kClock,
                               keys: 'sync\nshot menu\n' }).shot('menu');

  const { page, problems } = await t.openPage(await s.fresh(), `${s.url}index.html?clock=${kClock}`);
  const title = await t.waitForOneOf(page, titles);
  if (title !== 'title+1') {
    c.diagnostic(`the title's reading came late: ${title}`);
  }
  await t.waitForPicture(page, 'menu', menu);
  assert.deepEqual(problems, []);
});
