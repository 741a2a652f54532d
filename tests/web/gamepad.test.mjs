// A game controller in the browser gives the game the keys the window's controllers give: the
// D-pad and the left stick the cursor keys (a held direction repeating), A the Space bar.
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

// A controller in the standard layout that the test works, in place of the browser's.
function fakePad() {
  const pad = {
    id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    axes: [0, 0, 0, 0],
  };
  navigator.getGamepads = () => [pad, null, null, null];
  window.tolvoPad = {
    connect: () => window.dispatchEvent(new Event('gamepadconnected')),
    button(i, down) {
      pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp += 1;
    },
    axis(i, position) {
      pad.axes[i] = position;
      pad.timestamp += 1;
    },
  };
}

const kA = 0;
const kDown = 13;
const kStickY = 1;

test('the D-pad, the stick and A work the menu as the keys do', { skip: s.skip }, async () => {
  // The menu has seven entries and stops at the last.
  const dir = t.dataSetDir('gamepad');
  const run = t.runHeadless({
    dir, program: 'tolvo',
    keys: 'sync\nshot menu\nkey down\nsync\nshot second\nkey down\nsync\nshot third\n' +
          'key down\nsync\nkey down\nsync\nkey down\nsync\nkey down\nsync\nshot last\n' +
          'key up\nsync\nshot sixth\n' +
          'key space\nsync\nshot instructions\n',
  });
  const { page, problems } = await t.openPage(await s.fresh(), `${s.url}index.html`,
                                              { init: [fakePad] });
  await t.waitForPicture(page, 'menu', run.shot('menu'));
  await page.evaluate(() => window.tolvoPad.connect());
  const pad = (f, ...args) => page.evaluate(([name, a]) => window.tolvoPad[name](...a),
                                            [f, args]);

  // A press and a let-go: one step.
  await pad('button', kDown, true);
  await t.waitForPicture(page, 'second', run.shot('second'));
  await pad('button', kDown, false);
  // The stick past half its travel, and back.
  await pad('axis', kStickY, 0.8);
  await t.waitForPicture(page, 'third', run.shot('third'));
  await pad('axis', kStickY, 0);
  // Held, the D-pad repeats after half a second, to the last entry.
  await pad('button', kDown, true);
  await t.waitForPicture(page, 'last', run.shot('last'), { timeout: 5000 });
  await pad('button', kDown, false);
  // The stick up, then A on "Game Instructions".
  await pad('axis', kStickY, -1);
  await t.waitForPicture(page, 'sixth', run.shot('sixth'));
  await pad('axis', kStickY, 0);
  await pad('button', kA, true);
  await t.waitForPicture(page, 'instructions', run.shot('instructions'));
  await pad('button', kA, false);
  if (problems.length > 0) {
    throw new Error(problems.join('\n'));
  }
});
