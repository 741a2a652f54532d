// The game's pace in the browser, read from the program's own clock readings: in Normal mode a
// block falls a row every 51 hundredths, and a dropped block's successor falls first 51
// hundredths after it appears.
import assert from 'node:assert/strict';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

// Normal mode's pit: 7 columns of 17 rows of 20-pixel cells (neighbours share their border),
// the first cell's corner at (60, 0); a block is 3 stones and enters at the top of column 4.
const kColumns = 7;
const kRows = 17;
const kCell = 20;
const kPit = { x: 60, y: 0, width: kColumns * kCell + 1, height: kRows * kCell + 1 };
const kEntryColumn = 4;
const kBlockLength = 3;
// Hundredths from a block's fall, or from its appearance, to its next fall: more than its
// interval (50 at the start) since its timer's start.
const kPace = 51;
// Falls of each block on its own before it is dropped, and drops with a successor at once. The
// blocks pile up in the entry column, the last one falling clear of the pile.
const kFallsEach = 4;
const kDrops = 3;

// Which cells hold a stone: the inside of a cell, within its border, is black when it is empty.
function stones(pixels) {
  const full = [];
  for (let column = 1; column <= kColumns; ++column) {
    for (let row = 1; row <= kRows; ++row) {
      const left = (column - 1) * kCell;
      const top = (row - 1) * kCell;
      let stone = false;
      for (let y = top + 2; y <= top + kCell - 2 && !stone; ++y) {
        for (let x = left + 2; x <= left + kCell - 2 && !stone; ++x) {
          stone = pixels[y * kPit.width + x] !== 0;
        }
      }
      if (stone) {
        full.push(`${column},${row}`);
      }
    }
  }
  return new Set(full);
}

// What a change of the pit shows: a block appearing at the top, a block falling one row (its
// top stone's cell emptied, the cell under its bottom one filled) or something else.
function kindOf(before, now) {
  const entry = `${kEntryColumn},1`;
  if (!before.has(entry) && now.has(entry)) {
    return 'appears';
  }
  const emptied = [...before].filter((cell) => !now.has(cell));
  const filled = [...now].filter((cell) => !before.has(cell));
  if (emptied.length === 1 && filled.length === 1) {
    const [column, row] = emptied[0].split(',').map(Number);
    if (filled[0] === `${column},${row + kBlockLength}`) {
      return 'falls';
    }
  }
  return 'other';
}

// The page's clock starts here, far from the top of an hour, where the timer's sum jumps and a
// block falls early, as it always has.
const kClock = '12:10:00.00';
const kDay = 8640000;  // hundredths
const since = (from, to) => (((to - from) % kDay) + kDay) % kDay;

// A busy browser may now and then wake the program late and put a fall off, never early: the
// share of the gaps, and of the first falls, that may be late.
const kLateShare = 1 / 4;

test('blocks fall every 51 hundredths, and a dropped block\'s successor 51 after it appears',
     { skip: s.skip }, async (c) => {
       const run = t.runHeadless({ dir: t.dataSetDir('pace'), program: 'tolvo',
                                   keys: 'sync\nshot menu\n' });
       const menu = run.shot('menu');
       const { palette } = menu;
       const { page, problems } = await t.openPage(await s.fresh(),
                                                   `${s.url}index.html?clock=${kClock}`);
       await t.waitForPicture(page, 'menu', menu);
       await page.evaluate((area) => window.tolvoTest.watch(area), kPit);
       await page.keyboard.press('Enter');

       // The pit's changes as they come, each with the reading it was drawn after; and the
       // drops, between them.
       const events = [];
       let pit = null;
       let seen = 0;
       const next = async () => {
         await page.waitForFunction((n) => window.tolvoTest.watching.changes.length > n, seen,
                                    { polling: 10, timeout: 30000 });
         const changes = await page.evaluate(([p, from]) => window.tolvoTest.watched(p, from),
                                             [palette, seen]);
         seen += changes.length;
         for (const { reading, pixels } of changes) {
           const now = stones(Buffer.from(pixels, 'base64'));
           events.push({ reading, kind: pit === null ? 'first' : kindOf(pit, now) });
           pit = now;
         }
       };
       const appearances = () => events.filter((e) => e.kind === 'appears').length;
       const fallsSince = (e) => events.slice(events.indexOf(e)).filter((f) => f.kind === 'falls');
       // A drop whose successor is in the drop's own frame: no run was removed between them,
       // so the successor comes at once, while the dropped block's next fall is still far off.
       const cleanDrops = () => events.filter((e, i) => e.kind === 'space' &&
                                                        events[i + 1]?.kind === 'appears').length;
       for (let drops = 0; ; ++drops) {
         while (appearances() === 0 ||
                fallsSince(events.findLast((e) => e.kind === 'appears')).length < kFallsEach) {
           await next();
         }
         if (cleanDrops() >= kDrops) {
           break;
         }
         assert.ok(drops < kDrops + 3, 'the drops kept making runs');
         // Just after a fall, so that the block would fall again only long after the drop.
         await page.keyboard.press('Space');
         events.push({ kind: 'space' });
         const before = appearances();
         while (appearances() === before) {
           await next();
         }
       }
       c.diagnostic(events.map((e) => e.kind + (e.reading === undefined ? '' : ` ${e.reading}`))
                        .join(', '));

       // Hundredths between the falls of a block on its own, and from a block's appearance to
       // its first fall: the reading the fall or the block was drawn after is the timer's start
       // (a block appears just before its timer starts, so that may be a hundredth later).
       const gaps = [];
       const firsts = [];
       const others = [];
       for (let i = 1; i < events.length; ++i) {
         const { kind, reading } = events[i];
         const before = events[i - 1];
         if (kind === 'falls' && before.kind === 'falls') {
           gaps.push({ hundredths: since(before.reading, reading) });
         } else if (kind === 'falls' && before.kind === 'appears') {
           firsts.push({ hundredths: since(before.reading, reading),
                         dropped: events[i - 2].kind === 'space' });
         } else if (kind === 'other' && before.kind !== 'space') {
           others.push(reading);
         }
       }
       assert.deepEqual(others, [], 'the pit changed but for a fall, a drop or a new block');
       assert.ok(gaps.length >= (kDrops + 1) * (kFallsEach - 1) && firsts.length >= kDrops + 1,
                 `too few falls: ${gaps.length} gaps, ${firsts.length} first falls`);
       const show = (list) => list.map((g) => g.hundredths + (g.dropped ? ' (dropped)' : ''))
                                  .join(', ');
       const found = `falls on their own came ${show(gaps)} hundredths apart; first falls ` +
                     `${show(firsts)} after the block appeared (dropped: a drop's successor)`;
       c.diagnostic(found);
       const faults = [];
       const early = [...gaps, ...firsts].filter((g) => g.hundredths < kPace);
       if (early.length > 0) {
         faults.push(`falls came early: ${show(early)}`);
       }
       const lateGaps = gaps.filter((g) => g.hundredths > kPace);
       if (lateGaps.length > kLateShare * gaps.length) {
         faults.push(`${lateGaps.length} of ${gaps.length} falls on their own came more than ` +
                     `${kPace} hundredths after the one before`);
       }
       const lateFirsts = firsts.filter((g) => g.hundredths > kPace + 1);
       if (lateFirsts.length > kLateShare * firsts.length) {
         faults.push(`${lateFirsts.length} of ${firsts.length} first falls came more than ` +
                     `${kPace + 1} hundredths after the block appeared: ${show(lateFirsts)}`);
       }
       assert.ok(faults.length === 0, `${faults.join('; ')}. ${found}`);
       assert.deepEqual(problems, []);
     });
