// The site kept by its service worker: after one visit the programs start with no network, a
// new build replaces the old one by the next visit, never mixed with it, and a worker that
// cannot be had leaves the page as it was.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

const kClock = '12:00:00.00';
// The game's first screen: the empty pit and "Get ready;", with the line under it that says
// "GAME ON!" a moment later.
const kGameOnRows = [364, 384];

// A copy of the site, to change or to serve from a server of its own.
function siteCopy(stem) {
  const dir = t.temporaryDir(stem);
  for (const name of fs.readdirSync(t.webDir)) {
    fs.copyFileSync(path.join(t.webDir, name), path.join(dir, name));
  }
  return dir;
}

// The worker of the site in `dir` made again from its files, as the build makes it.
function remakeWorker(dir) {
  const worker = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const files = Object.keys(JSON.parse(/const kFiles = (\{[^}]*\});/.exec(worker)[1]));
  const run = spawnSync('cmake', [
    `-DSITE=${dir}`, `-DTEMPLATE=${path.join(t.top, 'src/platform/web/page/sw.js.in')}`,
    `-DFILES=${files.join(';')}`, '-P', path.join(t.top, 'src/platform/web/site_worker.cmake'),
  ], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
}

const cacheOf = (dir) => `tolvo-${/const kCache = kPrefix \+ '([0-9a-f]+)'/.exec(
    fs.readFileSync(path.join(dir, 'sw.js'), 'utf8'))[1]}`;

// Until the page's program has started and the site's worker is active, its build stored.
async function stored(page) {
  await page.locator('#loading').waitFor({ state: 'hidden', timeout: 30000 });
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    const worker = registration.active;
    if (worker.state !== 'activated') {
      await new Promise((resolve) => worker.addEventListener('statechange', () => {
        if (worker.state === 'activated') {
          resolve();
        }
      }));
    }
  });
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

async function waitForCaches(page, names) {
  const deadline = Date.now() + 10000;
  let now = await cacheNames(page);
  while (JSON.stringify(now) !== JSON.stringify(names) && Date.now() < deadline) {
    await page.waitForTimeout(50);
    now = await cacheNames(page);
  }
  assert.deepEqual(now, names);
}

test('after one visit the game and picedit start with no network', { skip: s.skip }, async () => {
  const menu = t.runHeadless({ dir: t.dataSetDir('offline-menu'), program: 'tolvo',
                               keys: 'sync\nshot menu\n' }).shot('menu');
  const game = t.runHeadless({ dir: t.dataSetDir('offline-game'), program: 'tolvo',
                               keys: 'sync\nkey enter\nwait 50\nshot game\n' }).shot('game');
  const editor = t.runHeadless({ dir: t.dataSetDir('offline-picedit'), program: 'picedit',
                                 arg: 'Tolvo.p1', keys: 'sync\nshot start\n' }).shot('start');
  const server = await t.serve();
  const context = await s.fresh();
  const { page, problems } = await t.openPage(context, `${server.url}index.html`);
  await stored(page);

  await server.close();
  await context.setOffline(true);
  // The pages' addresses with a query are their cached pages.
  await page.goto(`${server.url}index.html?clock=${kClock}`);
  await t.waitForTitle(page, kClock);
  await t.waitForPicture(page, 'menu', menu);
  await page.keyboard.press('Enter');
  await t.waitForPicture(page, 'game', { ...game, skip: [kGameOnRows] });

  await page.goto(`${server.url}picedit.html?file=Tolvo.p1`);
  await t.waitForPicture(page, 'start', editor);
  assert.equal(await page.locator('#text .error').count(), 0);
  assert.deepEqual(problems, []);
});

// The page's side of the test of a new build: the program's binary is held back until
// window.letWasmGo(), window.builds() says which build the page, its script and that binary
// are of (each carries a mark in the new build), and window.takenOver whether another worker
// has taken the page over.
function holdWasm() {
  window.takenOver = false;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    window.takenOver = true;
  });
  const plain = window.fetch;
  let go;
  const gate = new Promise((resolve) => {
    go = resolve;
  });
  window.letWasmGo = go;
  let wasm = 'not yet';
  window.fetch = async function (resource) {
    if (!/tolvo\.wasm$/.test(String(resource))) {
      return plain.apply(this, arguments);
    }
    await gate;
    const response = await plain.apply(this, arguments);
    const bytes = new Uint8Array(await response.clone().arrayBuffer());
    wasm = new TextDecoder().decode(bytes.subarray(bytes.length - 3)) === 'new' ? 'new' : 'old';
    return response;
  };
  window.builds = () => ({
    page: document.querySelector('meta[name="test-build"]') ? 'new' : 'old',
    script: window.testBuild || 'old',
    wasm,
  });
}

// The page's marks once its program has started.
async function started(page) {
  await page.evaluate(() => window.letWasmGo());
  await page.locator('#loading').waitFor({ state: 'hidden', timeout: 30000 });
  return page.evaluate(() => window.builds());
}

test('a new build replaces the old by the next visit, and no visit mixes the two',
     { skip: s.skip }, async () => {
       const dir = siteCopy('new-build');
       const oldCache = cacheOf(dir);
       const server = await t.serve(dir);
       try {
         const context = await s.fresh();
         const { page, problems } = await t.openPage(
             context, `${server.url}index.html?clock=${kClock}`, { init: [holdWasm] });
         await started(page);
         await stored(page);
         assert.deepEqual(await cacheNames(page), [oldCache]);

         // The new build: a page, a script and a binary (with a custom section at its end) that
         // say so, and the worker made for them.
         const index = path.join(dir, 'index.html');
         fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace(
             '<head>', '<head>\n<meta name="test-build" content="new">'));
         fs.appendFileSync(path.join(dir, 'tolvo.js'), '\nwindow.testBuild = "new";\n');
         fs.appendFileSync(path.join(dir, 'tolvo.wasm'), Buffer.from([0, 4, 3, ...Buffer.from('new')]));
         remakeWorker(dir);
         const newCache = cacheOf(dir);
         assert.notEqual(newCache, oldCache);

         // The next visit began on the old build. The new one's worker takes over while the
         // page still waits for its binary, which comes from the old build's cache, kept until
         // the page has all its files.
         await page.reload();
         await page.waitForFunction(() => window.takenOver, null, { polling: 50, timeout: 30000 });
         assert.deepEqual(await cacheNames(page), [oldCache, newCache]);
         assert.deepEqual(await started(page), { page: 'old', script: 'old', wasm: 'old' });
         await t.waitForTitle(page, kClock);
         await waitForCaches(page, [newCache]);

         await page.reload();
         assert.deepEqual(await started(page), { page: 'new', script: 'new', wasm: 'new' });
         await t.waitForTitle(page, kClock);
         assert.deepEqual(await cacheNames(page), [newCache]);
         assert.equal(await page.locator('#text .error').count(), 0);
         assert.deepEqual(problems, []);
       } finally {
         await server.close();
       }
     });

test('a worker that cannot be had leaves the page playing and keeps nothing', { skip: s.skip },
     async (c) => {
       const cases = [
         ['no worker on the server', (dir) => fs.rmSync(path.join(dir, 'sw.js'))],
         ['a worker that does not run', (dir) => fs.writeFileSync(path.join(dir, 'sw.js'), '}')],
         // The worker's file is not the one it was made for: the site changed under it.
         ['a file that is not the build\'s', (dir) => fs.appendFileSync(
              path.join(dir, 'tolvo.data'), Buffer.from([0]))],
       ];
       for (const [name, spoil] of cases) {
         await c.test(name, async () => {
           const dir = siteCopy('spoilt');
           spoil(dir);
           const server = await t.serve(dir);
           try {
             const { page } = await t.openPage(await s.fresh(),
                                               `${server.url}index.html?clock=${kClock}`);
             await t.waitForTitle(page, kClock);
             // The registration was tried and has come to nothing.
             for (const deadline = Date.now() + 10000;
                  !server.requests.includes('/sw.js') && Date.now() < deadline;) {
               await page.waitForTimeout(50);
             }
             assert.ok(server.requests.includes('/sw.js'));
             await page.waitForFunction(
                 async () => (await navigator.serviceWorker.getRegistration()) === undefined,
                 null, { polling: 50, timeout: 10000 });
             assert.deepEqual(await cacheNames(page), []);
             assert.equal(await page.locator('#text .error').count(), 0);
             assert.ok(await page.locator('#loading').isHidden());
           } finally {
             await server.close();
           }
         });
       }
     });
