// The browser's own keys reach the browser: the page neither prevents them nor gives them to
// the program. The programs' keys, Ctrl and Alt ones too, still work and are the page's alone.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

// Reload, the address bar, find, print, save, bookmark, back, forward, the address bar again,
// the menu, developer tools, zoom (and its keypad forms), a tab by number, the next tab, the
// home page; Ctrl+N and Ctrl+O would move the menu's frame and Alt+D start a game, were they
// the program's.
const kBrowsers = ['Control+r', 'Control+l', 'Control+f', 'Control+p', 'Control+s', 'Control+d',
                   'Alt+ArrowLeft', 'Alt+ArrowRight', 'Alt+d', 'Alt+f', 'Control+Shift+I',
                   'Control+Minus', 'Control+Equal', 'Control+Shift+Equal', 'Control+0',
                   'Control+NumpadAdd', 'Control+NumpadSubtract',
                   'Control+2', 'Control+Tab', 'Control+PageDown', 'Alt+Home', 'Control+n',
                   'Control+o', 'F5', 'F12'];

// Each keydown as a listener after the page's sees it.
function watchKeys() {
  window.tolvoKeys = [];
  window.addEventListener('keydown', (e) => {
    window.tolvoKeys.push({ key: e.key, code: e.code, prevented: e.defaultPrevented });
  });
}

test('the browser\'s keys reach the browser and the programs\' keys the program',
     { skip: s.skip }, async () => {
       const run = t.runHeadless({
         dir: t.dataSetDir('browser-keys'), program: 'tolvo',
         keys: 'sync\nshot menu\nkey down\nsync\nshot down\nkey right\nsync\nshot right\n',
       });
       const { page, problems } = await t.openPage(await s.fresh(), `${s.url}index.html`);
       await t.waitForPicture(page, 'menu', run.shot('menu'));
       await page.evaluate(watchKeys);
       const pressed = async (key) => {
         const before = await page.evaluate(() => window.tolvoKeys.length);
         await page.keyboard.press(key);
         const seen = await page.evaluate((n) => window.tolvoKeys.slice(n), before);
         // The modifiers' own keydowns come first; the key's is the last.
         assert.ok(seen.length > 0, `no keydown for ${key}`);
         return seen.at(-1);
       };

       const prevented = [];
       for (const key of kBrowsers) {
         if ((await pressed(key)).prevented) {
           prevented.push(key);
         }
       }
       assert.deepEqual(prevented, [], 'browser\'s keys the page prevented');
       // The program had none of them: the menu stands as it was.
       await t.waitForPicture(page, 'menu', run.shot('menu'));

       // Down, then Alt+W (the code of Right, which no browser uses) on the start rows' line.
       assert.equal((await pressed('ArrowDown')).prevented, true);
       await t.waitForPicture(page, 'down', run.shot('down'));
       assert.equal((await pressed('Alt+w')).prevented, true);
       await t.waitForPicture(page, 'right', run.shot('right'));
       assert.deepEqual(problems, []);
     });
