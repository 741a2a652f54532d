// A whole game in the browser, played by keys, or by taps on a phone, into the hall of fame;
// the name typed there is kept in IndexedDB and is in the list after the page is loaded again.
// Two tabs that play at once keep both their names.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

const kName = 'Tester';
// Small mode (3 columns) with 14 full rows: the game ends after a few blocks.
// Each key changes the screen, so that the page knows it was taken before the next comes.
const kShortGame = ['down', ...Array(14).fill('right'), 'down', 'down', 'left', 'up', 'up',
                    'up'];
// From a fresh start to the Small mode's hall of fame.
const kToSmallList = ['down', 'down', 'down', 'left', 'down'];
// The hall of fame file: three modes (Small first) of 16 entries, each a name's length, 15
// bytes of name and the score (4 bytes, low first).
const kEntry = 20;
const kFileSize = 3 * 16 * kEntry;
// The line "Your final score is N." of the name's screen, which the stones decide.
const kFinalScoreRows = [286, 300];

// From the menu, the short game's keys, then drops until the name is asked for, each once the
// screen has moved on from the last; answers the number of drops. The keys come from the
// keyboard, or `by` the page's touch buttons.
async function dropToTheName(page, game, by = t.byKeys) {
  await t.stepKeys(page, 'menu', kShortGame, game, by);
  const nameScreen = { ...game.shot('name'), skip: [kFinalScoreRows] };
  await t.expectPictures(page, { name: nameScreen });
  await page.evaluate(() => window.tolvoTest.changed());
  await by.key(page, 'space');
  let drops = 1;
  for (;; ++drops) {
    const asked = await page.waitForFunction(
        () => window.tolvoTest.differences('name') === 0 ? 'name' : window.tolvoTest.changed(),
        null, { polling: 50, timeout: 60000 });
    if ((await asked.jsonValue()) === 'name') {
      return drops;
    }
    assert.ok(drops < 200, 'the game never ended');
    await by.key(page, 'space');
  }
}

// A drop may have come just after the game emptied its key buffer: it is a blank of the name,
// taken away here as in the runner. Blanks leave the cursor at the end, where End takes it in
// the runner.
async function typeTheName(page, name, by = t.byKeys) {
  for (let i = 0; i < 2; ++i) {
    await by.backspace(page);
  }
  await by.type(page, name);
  await by.key(page, 'enter');
}

// The runner's game of the page's keys in `dir`: the menu, its steps and the name's screen.
function runnersGame(dir) {
  return t.runHeadless({
    dir, program: 'tolvo',
    keys: 'sync\nshot menu\n' + t.stepScript('menu', kShortGame) +
          'key space\nsync\nshot name\n' +
          `key end\nkey backspace\nkey backspace\ntype ${kName}\nkey enter\nsync\n`,
  });
}

// With the keyboard on a desktop, and by taps alone on a phone held either way, the name typed
// as a phone's keyboard types it into the page's text field.
const kPlayers = [
  { name: 'by keys', by: t.byKeys },
  { name: 'by touch, portrait', by: t.byTouch, options: t.phone(390, 844) },
  { name: 'by touch, landscape', by: t.byTouch, options: t.phone(844, 390) },
];

for (const { name, by, options } of kPlayers) {
  test(`a game played to the hall of fame keeps its name over a reload, ${name}`,
       { skip: s.skip }, async (c) => {
         // The runner plays the same menu keys; its game ends on its own.
         const dir = t.dataSetDir('hiscore');
         const game = runnersGame(dir);
         const theirs = fs.readFileSync(path.join(dir, 'Tolvo.Scr'));
         assert.equal(theirs.length, kFileSize);

         const { page, problems } = await t.openPage(await s.fresh(options),
                                                     `${s.url}index.html`);
         await t.waitForPicture(page, 'menu', game.shot('menu'));

         const drops = await dropToTheName(page, game, by);
         const typing = () => page.evaluate(() => document.activeElement?.id === 'typing');
         if (by === t.byTouch) {
           // The page brings the keyboard up for the name, and down once it is in.
           await page.waitForFunction(() => document.activeElement?.id === 'typing');
         }
         await typeTheName(page, kName, by);

         // The file as the runner wrote it, but for the score of the stones the page had.
         const ours = await t.waitForStoredFile(page, 'Tolvo.Scr',
                                                (bytes) => bytes.length === kFileSize &&
                                                           bytes[0] === kName.length);
         const score = ours.readInt32LE(1 + 15);
         assert.ok(score >= 0, `score ${score}`);
         c.diagnostic(`${drops} drops, score ${score}`);
         const scoreless = Buffer.from(ours);
         theirs.copy(scoreless, 16, 16, 20);
         assert.deepEqual(scoreless, theirs);
         assert.equal(await typing(), false);

         // Loaded again, the page shows the list the runner shows from that file.
         const list = t.dataSetDir('list');
         fs.writeFileSync(path.join(list, 'Tolvo.Scr'), ours);
         const shown = t.runHeadless({
           dir: list, program: 'tolvo',
           keys: 'sync\nshot menu\n' + t.stepScript('back', kToSmallList) +
                 'key space\nsync\nshot list\n',
         });
         await page.reload();
         await t.waitForPicture(page, 'menu', shown.shot('menu'));
         await t.stepKeys(page, 'back', kToSmallList, shown, by);
         await by.key(page, 'space');
         await t.waitForPicture(page, 'list', shown.shot('list'));
         if (process.env.TOLVO_SHOTS) {
           const file = `web-list-${name.replace(/[^a-z]+/g, '-')}.png`;
           await t.saveCanvas(page, path.join(process.env.TOLVO_SHOTS, file),
                              shown.shot('list').palette);
           await page.screenshot({ path: path.join(process.env.TOLVO_SHOTS, `page-${file}`) });
         }
         assert.deepEqual(problems, []);
       });
}

// The Small table's names and scores in the bytes of a hall of fame file, the empty ones left
// out.
function smallTable(bytes) {
  const rows = [];
  for (let i = 0; i < 16; ++i) {
    const at = i * kEntry;
    const score = bytes.readInt32LE(at + 16);
    if (score !== -1) {
      rows.push([bytes.toString('latin1', at + 1, at + 1 + bytes[at]), score]);
    }
  }
  return rows;
}

test('two tabs that play at once keep both their names', { skip: s.skip }, async () => {
  const game = runnersGame(t.dataSetDir('two-tabs'));
  // Both tabs are at the menu, their files loaded, before either game ends.
  const context = await s.fresh();
  const tabs = [];
  for (const name of ['Ann', 'Bob']) {
    const { page, problems } = await t.openPage(context, `${s.url}index.html`);
    await t.waitForPicture(page, 'menu', game.shot('menu'));
    tabs.push({ name, page, problems });
  }
  const saved = [];
  for (const { name, page } of tabs) {
    await page.bringToFront();
    await dropToTheName(page, game);
    await typeTheName(page, name);
    saved.push(name);
    const holdsAll = (b) => b.length === kFileSize &&
                            saved.every((n) => smallTable(b).some(([m]) => m === n));
    const bytes = await t.waitForStoredFile(page, 'Tolvo.Scr', holdsAll).catch(async (e) => {
      const held = await t.storedFile(page, 'Tolvo.Scr');
      throw new Error(`after ${name}'s save: ${e.message}: ` +
                      JSON.stringify(held === null ? null : smallTable(held)));
    });
    const rows = smallTable(bytes);
    assert.deepEqual(rows.map(([n]) => n).sort(), [...saved].sort());
    assert.deepEqual(rows.map(([, score]) => score),
                     rows.map(([, score]) => score).sort((a, b) => b - a));
  }
  for (const { problems } of tabs) {
    assert.deepEqual(problems, []);
  }
});
