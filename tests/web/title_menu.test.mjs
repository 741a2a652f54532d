// The title and the menu in the browser are the headless runner's screens, read back from the
// canvas pixel for pixel.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

const kClock = '12:00:00.00';

test('the title and then the menu are the runner\'s screens', { skip: s.skip }, async (c) => {
  const menu = t.runHeadless({ dir: t.dataSetDir('menu'), program: 'tolvo', clock: kClock,
                               keys: 'sync\nshot menu\n' }).shot('menu');
  const { page, problems } = await t.openPage(await s.fresh(),
                                              `${s.url}index.html?clock=${kClock}`);
  const late = await t.waitForTitle(page, kClock);
  if (late !== 0) {
    c.diagnostic(`the title's reading came ${late} hundredths after the first`);
  }
  await t.waitForPicture(page, 'menu', menu);
  assert.deepEqual(problems, []);
});
