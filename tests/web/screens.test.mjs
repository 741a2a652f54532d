// The page on screens of every shape: the picture whole on the screen, filling the room the
// link bar and the touch buttons leave it, drawn in device pixels with the framebuffer's colours
// at the middle of each of its pixels; every button on the screen, none without touch, and the
// page itself never wider or taller than the screen.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

const desktop = (width, height) => ({ viewport: { width, height } });
const kScreens = [
  { name: 'a phone upright', options: t.phone(390, 844) },
  { name: 'a phone on its side', options: t.phone(844, 390) },
  { name: 'a tablet', options: { ...t.phone(768, 1024), deviceScaleFactor: 2 } },
  { name: 'a narrow window', options: desktop(390, 844) },
  { name: '800 x 600', options: desktop(800, 600) },
  { name: '1280 x 720', options: desktop(1280, 720) },
  { name: '1366 x 768', options: desktop(1366, 768) },
  { name: '1366 x 768 with a touch screen', options: { ...desktop(1366, 768), hasTouch: true } },
  { name: '1536 x 864 at 125%', options: { ...desktop(1536, 864), deviceScaleFactor: 1.25 } },
  { name: '1920 x 937', options: desktop(1920, 937) },
  { name: '1300 x 1010, a whole 2x', options: desktop(1300, 1010) },
];

// The page's boxes, in CSS pixels, and the canvas's size in its own pixels.
function layout() {
  const box = (e) => {
    const b = e.getBoundingClientRect();
    return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, width: b.width,
             height: b.height };
  };
  const canvas = document.getElementById('screen');
  const bar = document.getElementById('bar');
  const one = (selector) => {
    const e = document.querySelector(selector);
    return e === null ? null : box(e);
  };
  return {
    viewport: { width: innerWidth, height: innerHeight },
    ratio: devicePixelRatio,
    page: { width: document.documentElement.scrollWidth,
            height: document.documentElement.scrollHeight },
    canvas: box(canvas),
    pixels: { width: canvas.width, height: canvas.height },
    bar: box(bar),
    barScrolls: getComputedStyle(bar).overflowX === 'auto',
    barItems: [...bar.children].filter((e) => !e.hidden).map(box),
    dirs: one('#dirs'),
    keys: one('#keys'),
    buttons: [...document.querySelectorAll('.pad button')].map(
        (b) => ({ key: b.dataset.key || b.id, ...box(b) })),
    field: document.getElementById('typing') !== null,
  };
}

// For each of the framebuffer's pixels, the canvas's pixel nearest its middle. A whole
// multiple has the pixel's colour there. At a sharp scale, where that canvas pixel's filter
// reaches only into the framebuffer pixel's own block of the picture enlarged by `prescale`,
// it must have the pixel's colour; elsewhere one within the colours of it and its neighbours.
// Answers the counts of each, and of those that are wrong.
function pixelsAtMiddles(prescale) {
  const canvas = document.getElementById('screen');
  const width = canvas.width;
  const height = canvas.height;
  const whole = width === 640 * prescale;
  const shown = canvas.getContext('2d').getImageData(0, 0, width, height).data;
  const picture = window.tolvoTest.picture().getContext('2d').getImageData(0, 0, 640, 480).data;
  // Where a canvas pixel's middle falls in the enlarged picture, and how far from the edges of
  // the enlarged pixel `n` it is, less the filter's half width.
  const room = (middle, n, scale) => {
    const at = middle * scale;
    return Math.min(at - prescale * n, prescale * (n + 1) - at) - 0.5;
  };
  const counts = { exact: 0, wrongExact: 0, blended: 0, wrongBlended: 0, example: null };
  for (let y = 0; y < 480; ++y) {
    const cy = Math.min(height - 1, Math.round((y + 0.5) * height / 480 - 0.5));
    const ry = room(cy + 0.5, y, 480 * prescale / height);
    for (let x = 0; x < 640; ++x) {
      const cx = Math.min(width - 1, Math.round((x + 0.5) * width / 640 - 0.5));
      const rx = room(cx + 0.5, x, 640 * prescale / width);
      const at = 4 * (cy * width + cx);
      const want = 4 * (y * 640 + x);
      let wrong = false;
      if (whole || (rx >= 0.02 && ry >= 0.02)) {
        ++counts.exact;
        for (let k = 0; k < 3; ++k) {
          wrong ||= Math.abs(shown[at + k] - picture[want + k]) > 2;
        }
        counts.wrongExact += wrong ? 1 : 0;
      } else {
        ++counts.blended;
        for (let k = 0; k < 3; ++k) {
          let low = 255;
          let high = 0;
          for (let dy = -1; dy <= 1; ++dy) {
            for (let dx = -1; dx <= 1; ++dx) {
              const nx = Math.min(639, Math.max(0, x + dx));
              const ny = Math.min(479, Math.max(0, y + dy));
              const v = picture[4 * (ny * 640 + nx) + k];
              low = Math.min(low, v);
              high = Math.max(high, v);
            }
          }
          wrong ||= shown[at + k] < low - 2 || shown[at + k] > high + 2;
        }
        counts.wrongBlended += wrong ? 1 : 0;
      }
      if (wrong && counts.example === null) {
        counts.example = { x, y, shown: [...shown.subarray(at, at + 3)],
                           picture: [...picture.subarray(want, want + 3)] };
      }
    }
  }
  return counts;
}

const inside = (box, { width, height }) =>
  box.left >= -0.5 && box.top >= -0.5 && box.right <= width + 0.5 && box.bottom <= height + 0.5;

test('the picture fills the room it has on every screen, and every button is on it',
     { skip: s.skip }, async (c) => {
       const menu = t.runHeadless({ dir: t.dataSetDir('screens'), program: 'tolvo',
                                    keys: 'sync\nshot menu\n' }).shot('menu');
       // All at once: the title takes a while before the menu comes.
       const opened = await Promise.all(kScreens.map(async ({ options }) => {
         const tab = await t.openPage(await s.fresh(options), `${s.url}index.html`);
         await t.waitForPicture(tab.page, 'menu', menu, { timeout: 60000 });
         return tab;
       }));
       for (const [i, { name, options }] of kScreens.entries()) {
         const { page, problems } = opened[i];
         const l = await page.evaluate(layout);
         const touch = options.isMobile === true || options.hasTouch === true;

         // The page does not scroll; the link bar is one row on the screen, which scrolls
         // sideways when its links are wider.
         assert.ok(l.page.width <= l.viewport.width && l.page.height <= l.viewport.height,
                   `${name}: the page is ${l.page.width} x ${l.page.height}`);
         assert.ok(inside(l.bar, l.viewport), name);
         assert.ok(l.barItems.every((b) => b.top >= l.bar.top && b.bottom <= l.bar.bottom &&
                                           b.top < l.barItems[0].bottom),
                   `${name}: the bar has more than one row`);
         assert.ok(l.barScrolls, name);

         // The buttons, on a touch screen only: all on the screen, none over the picture or
         // another, each big enough for a thumb.
         assert.equal(l.buttons.length > 0, touch, name);
         assert.equal(l.field, touch, name);
         const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 &&
                                   a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
         for (const [i, b] of l.buttons.entries()) {
           assert.ok(inside(b, l.viewport), `${name}: ${b.key} is off the screen`);
           assert.ok(b.width >= 40 && b.height >= 40, `${name}: ${b.key} is ${b.width}`);
           assert.ok(!overlap(b, l.canvas), `${name}: ${b.key} is over the picture`);
           assert.ok(l.buttons.slice(i + 1).every((o) => !overlap(b, o)), `${name}: ${b.key}`);
         }

         // The room: the screen under the bar, less the buttons' rows under the picture or
         // their columns beside it.
         const room = { width: l.viewport.width, height: l.viewport.height - l.bar.bottom };
         if (l.dirs !== null) {
           if (l.dirs.top >= l.canvas.bottom - 0.5) {
             room.height = Math.min(l.dirs.top, l.keys.top) - l.bar.bottom;
           } else {
             room.width = l.keys.left - l.dirs.right;
           }
         }
         assert.ok(inside(l.canvas, l.viewport), `${name}: the picture is cut`);
         assert.ok(Math.abs(l.canvas.width * 3 - l.canvas.height * 4) <= 4,
                   `${name}: the picture is ${l.canvas.width} x ${l.canvas.height}`);
         const widthBinds = room.width * 3 <= room.height * 4;
         const fill = widthBinds ? l.canvas.width / room.width : l.canvas.height / room.height;
         assert.ok(fill >= 0.9, `${name}: the picture fills ${fill} of the room's ` +
                                `${widthBinds ? 'width' : 'height'}`);
         // Drawn in the device's pixels.
         assert.ok(Math.abs(l.pixels.width - l.canvas.width * l.ratio) <= 1 &&
                   Math.abs(l.pixels.height - l.canvas.height * l.ratio) <= 1,
                   `${name}: ${l.pixels.width} x ${l.pixels.height} pixels on ` +
                   `${l.canvas.width} x ${l.canvas.height} at ${l.ratio}`);

         // The pixels' middles, where they are a device pixel or more.
         const prescale = Math.ceil(l.pixels.width / 640);
         let middles = 'pixels smaller than the device\'s';
         if (l.pixels.width >= 640) {
           const counts = await page.evaluate(pixelsAtMiddles, prescale);
           middles = `${counts.exact} middles exact, ${counts.blended} blended`;
           assert.ok(counts.exact > 100000, `${name}: only ${counts.exact} middles`);
           assert.equal(counts.wrongExact + counts.wrongBlended, 0,
                        `${name}: ${JSON.stringify(counts)}`);
         }
         c.diagnostic(`${name}: ${l.pixels.width} x ${l.pixels.height} from ${prescale}x, ` +
                      `fills ${fill.toFixed(3)} of the room; ${middles}`);
         if (process.env.TOLVO_SHOTS) {
           await page.screenshot({ path: path.join(process.env.TOLVO_SHOTS,
                                                   `page-${name.replace(/\W+/g, '-')}.png`) });
         }
         assert.deepEqual(problems, [], name);
       }
     });

// The editors' buttons are more: on a phone they still fit beside or under the picture. A
// screen too small for them (a phone's window beside another) scrolls to them.
test('the editors\' buttons are all on a phone\'s screen', { skip: s.skip }, async () => {
  const pages = [['picedit', 'Tolvo.p2', 'space,-,+,s,esc'],
                 ['tuneedit', 'Tolvo.T1', 'pgup,pgdn,ins,del,p,s,esc']];
  for (const [program, file, keys] of pages) {
    const start = t.runHeadless({ dir: t.dataSetDir(program), program, arg: file,
                                  keys: 'sync\nshot start\n' }).shot('start');
    const screens = [t.phone(390, 844), t.phone(844, 390), t.phone(320, 568),
                     t.phone(300, 200), t.phone(200, 300)];
    for (const options of screens) {
      const what = `${program} at ${options.viewport.width} x ${options.viewport.height}`;
      const small = options.viewport.width < 320 || options.viewport.height < 320;
      const { page, problems } = await t.openPage(await s.fresh(options),
                                                  `${s.url}${program}.html?file=${file}`);
      await t.waitForPicture(page, 'start', start);
      const l = await page.evaluate(layout);
      assert.deepEqual(l.buttons.map((b) => b.key).join(','),
                       `up,left,right,down,${keys},keyboard`, what);
      // On the screen, or where the page scrolls or zooms out to.
      for (const b of [...l.buttons, l.canvas]) {
        assert.ok(inside(b, small ? l.page : l.viewport),
                  `${what}: ${b.key || 'the picture'} is out of reach`);
      }
      if (!small) {
        assert.ok(l.page.width <= l.viewport.width && l.page.height <= l.viewport.height, what);
      }
      assert.deepEqual(problems, [], what);
    }
  }
});
