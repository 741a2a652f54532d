// The page draws each frame only where the picture changed: what it shows is, pixel for pixel,
// what it shows once it has drawn the whole picture again at the same size, at sharp scales and
// at a whole multiple, through the menu, the start of a game and the pause screen's moving
// stars; and that is the picture drawn onto the canvas in one go.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

// The page's side: `keep` keeps the canvas's pixels and the picture's; `againstKept` answers
// whether the picture is still the same, and where the canvas differs from what was kept and
// from the picture drawn whole onto a canvas of its size in one go (at a whole multiple with
// nearest sampling; at a sharp scale enlarged by the whole multiple above it with nearest
// sampling, then filtered smoothly): how many pixels, the first, and the largest difference of
// a colour channel.
function drawingHelpers() {
  const read = (canvas) => new Uint32Array(
      canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data.buffer);
  const screen = () => document.getElementById('screen');
  let kept = null;
  const inOneGo = () => {
    const { width, height } = screen();
    const prescale = Math.ceil(width / 640);
    const whole = width === 640 * prescale;
    const redrawn = document.createElement('canvas');
    redrawn.width = width;
    redrawn.height = height;
    const context = redrawn.getContext('2d', { alpha: false });
    let from = window.tolvoTest.picture();
    if (!whole) {
      const enlarged = document.createElement('canvas');
      enlarged.width = 640 * prescale;
      enlarged.height = 480 * prescale;
      const e = enlarged.getContext('2d', { alpha: false });
      e.imageSmoothingEnabled = false;
      e.drawImage(from, 0, 0, enlarged.width, enlarged.height);
      from = enlarged;
    }
    context.imageSmoothingEnabled = !whole;
    context.imageSmoothingQuality = 'low';
    context.drawImage(from, 0, 0, width, height);
    return read(redrawn);
  };
  const compare = (a, b) => {
    const width = screen().width;
    let differ = 0;
    let first = null;
    let most = 0;
    for (let i = 0; i < a.length; ++i) {
      if (a[i] !== b[i]) {
        ++differ;
        first ??= [i % width, Math.floor(i / width)];
        for (let k = 0; k < 32; k += 8) {
          most = Math.max(most, Math.abs(((a[i] >>> k) & 0xFF) - ((b[i] >>> k) & 0xFF)));
        }
      }
    }
    return { differ, first, most };
  };
  window.drawing = {
    keep() {
      kept = { shown: read(screen()), picture: read(window.tolvoTest.picture()) };
    },
    againstKept() {
      const shown = read(screen());
      return {
        samePicture: compare(kept.picture, read(window.tolvoTest.picture())).differ === 0,
        size: shown.length,
        fromKept: compare(kept.shown, shown),
        fromOneGo: compare(shown, inOneGo()),
      };
    },
  };
}

// The page draws the whole picture when its canvas changes size: to another and back.
async function drawnWholeAgain(page, viewport) {
  const width = await page.evaluate(() => document.getElementById('screen').width);
  await page.setViewportSize({ width: viewport.width - 60, height: viewport.height - 60 });
  await page.waitForFunction((w) => document.getElementById('screen').width !== w, width);
  await page.setViewportSize(viewport);
  await page.waitForFunction((w) => document.getElementById('screen').width === w, width);
}

const kScreens = [
  ['1920 x 937, sharp from 2x', { viewport: { width: 1920, height: 937 } }],
  ['1300 x 1010, a whole 2x', { viewport: { width: 1300, height: 1010 } }],
  ['a phone on its side, sharp from 3x', t.phone(844, 390)],
  ['1000 x 800, sharp from 2x', { viewport: { width: 1000, height: 800 } }],
];

test('each frame draws what changed as the whole picture drawn again would',
     { skip: s.skip }, async (c) => {
       const menu = t.runHeadless({ dir: t.dataSetDir('drawing'), program: 'tolvo',
                                    keys: 'sync\nshot menu\n' }).shot('menu');
       for (const [name, options] of kScreens) {
         const { page, problems } = await t.openPage(await s.fresh(options), `${s.url}index.html`,
                                                     { init: [drawingHelpers] });
         const looks = [];
         // The program stands still while the page is frozen: its last frame drawn in parts,
         // then the whole picture drawn again.
         const look = async (moment) => {
           await page.evaluate(() => new Promise((resolve) => {
             document.dispatchEvent(new Event('freeze'));
             requestAnimationFrame(() => requestAnimationFrame(resolve));
           }));
           await page.evaluate(() => window.drawing.keep());
           await drawnWholeAgain(page, options.viewport);
           const r = await page.evaluate(() => window.drawing.againstKept());
           await page.evaluate(() => document.dispatchEvent(new Event('resume')));
           const what = `${name}, ${moment}`;
           assert.ok(r.samePicture, `${what}: the program drew meanwhile`);
           const d = r.fromKept;
           assert.equal(d.differ, 0, `${what}: ${d.differ} pixels differ from the whole ` +
                                     `picture drawn again, the first at ${d.first}`);
           // The filter's runs start at other columns than one draw's; a pixel whose sample
           // falls on the edge of two blend weights may take the other, a sixteenth of the
           // difference of the two colours it blends.
           const o = r.fromOneGo;
           assert.ok(o.differ <= r.size / 50 && o.most <= 0x11,
                     `${what}: ${o.differ} pixels differ from the picture drawn in one go, by ` +
                     `up to ${o.most}, the first at ${o.first}`);
           looks.push(o.differ);
         };
         await t.waitForPicture(page, 'menu', menu);
         await look('the menu');
         await page.keyboard.press('Space');
         await page.keyboard.press('p');
         await page.waitForTimeout(300);
         await look('the countdown');
         await page.waitForFunction((p) => {
           const counts = window.tolvoTest.census(p);
           const colours = Object.keys(counts).map(Number);
           return colours.length > 1 && colours.every((n) => n === 0 || (n >= 11 && n <= 14));
         }, menu.palette, { polling: 50, timeout: 30000 });
         // The stars move every frame: each look sees others.
         for (let i = 0; i < 6; ++i) {
           await look(`the pause, look ${i}`);
           await page.waitForTimeout(100);
         }
         c.diagnostic(`${name}: pixels unlike one draw's at each look: ${looks.join(', ')}`);
         assert.deepEqual(problems, [], name);
         await page.close();
       }
     });
