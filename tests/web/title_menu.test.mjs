// The title and the menu in the browser are the headless runner's screens, read back from the
// canvas pixel for pixel.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

const kClock = '12:00:00.00';
// How late the title's reading may come, in hundredths.
const kLatest = 300;

function runnerTitle(late) {
  return t.runHeadless({ dir: t.dataSetDir('title'), program: 'tolvo',
                         clock: t.clockPlus(kClock, late),
                         keys: 'wait 1000\nshot title\n' }).shot('title');
}

test('the title and then the menu are the runner\'s screens', { skip: s.skip }, async (c) => {
  // The game reads the clock once before the title and once for its stones. The runner's
  // virtual clock gives the same hundredth twice, and so does the page when it has loaded the
  // pictures within the hundredth; when the loading takes longer (a busy machine), its title
  // is the runner's a hundredth or more later.
  const titles = [0, 1, 2].map(runnerTitle);
  // The title's own picture: what every one of them shows alike. Its stones are drawn all at
  // once, after it, so a canvas with a pixel outside it shows the whole title.
  const bare = titles[0].pixels.map((v, i) => titles.every((p) => p.pixels[i] === v) ? v : 0);
  const menu = t.runHeadless({ dir: t.dataSetDir('menu'), program: 'tolvo', clock: kClock,
                               keys: 'sync\nshot menu\n' }).shot('menu');

  const { page, problems } = await t.openPage(await s.fresh(), `${s.url}index.html?clock=${kClock}`);
  await t.expectPictures(page, { bare: { ...titles[0], pixels: bare } });
  await page.waitForFunction((p) => {
    const now = window.tolvoTest.indexed(p);
    const { pixels } = window.tolvoTest.expected.get('bare');
    return now.some((v, i) => v !== 0 && pixels[i] === 0);
  }, titles[0].palette, { polling: 50, timeout: 30000 });
  const shown = await t.canvasPixels(page, titles[0].palette);
  let late = 0;
  for (; late <= kLatest; ++late) {
    const title = late < titles.length ? titles[late] : runnerTitle(late);
    if (t.countDifferences(shown, title.pixels) === 0) {
      break;
    }
  }
  if (late > kLatest) {
    const dir = t.temporaryDir('failed');
    await t.saveCanvas(page, `${dir}/title-page.png`, titles[0].palette);
    t.writePng(`${dir}/title-expected.png`, titles[0]);
    assert.fail(`the title is none of the runner's from ${kClock} on; see ${dir}`);
  }
  if (late !== 0) {
    c.diagnostic(`the title's reading came ${late} hundredths after the first`);
  }
  await t.waitForPicture(page, 'menu', menu);
  assert.deepEqual(problems, []);
});
