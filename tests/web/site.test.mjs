// The site's pages as a visit loads them: every request answered (the icons, the manifest and
// the worker's files too), the manifest and the worker as an installing browser reads them,
// and the loading line while the files come.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

// Every request the context makes that fails or is answered with an error.
function failures(context) {
  const failed = [];
  context.on('requestfailed', (r) => failed.push(`${r.url()}: ${r.failure().errorText}`));
  context.on('response', (r) => {
    if (r.status() >= 400) {
      failed.push(`${r.url()}: ${r.status()}`);
    }
  });
  return failed;
}

// Until the page's program has started and the site's worker has stored the build.
async function loadedAndStored(page) {
  await page.locator('#loading').waitFor({ state: 'hidden' });
  await page.evaluate(() => navigator.serviceWorker.ready);
}

test('each page loads with no failed request and no console error', { skip: s.skip }, async (c) => {
  for (const address of ['index.html', 'picedit.html?file=Tolvo.p1',
                         'tuneedit.html?file=Tolvo.T1']) {
    await c.test(address, async () => {
      const context = await s.fresh();
      const failed = failures(context);
      const server = await t.serve();
      try {
        const { page, problems } = await t.openPage(context, `${server.url}${address}`);
        await loadedAndStored(page);
        // The tab's icon is asked for once the page has loaded: one of ours.
        const icon = () => server.requests.some((r) => /^\/icon-\d+\.png$/.test(r));
        for (const deadline = Date.now() + 10000; !icon() && Date.now() < deadline;) {
          await page.waitForTimeout(50);
        }
        assert.ok(icon(), `no icon asked for: ${server.requests.join(' ')}`);
        assert.deepEqual(failed, []);
        assert.deepEqual(problems, []);
      } finally {
        await server.close();
      }
    });
  }
});

// What a browser reads to install the site: the manifest names files of the site, each icon as
// large as it says, and the worker keeps every file of the site.
test('the manifest\'s icons and the worker\'s files are the site\'s', () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(t.webDir, 'tolvo.webmanifest'), 'utf8'));
  for (const key of ['start_url', 'scope']) {
    assert.ok(!/^\/|:/.test(manifest[key]), `${key} ${manifest[key]} is not within the folder`);
  }
  assert.ok(fs.existsSync(path.join(t.webDir, manifest.start_url)));
  const sizes = new Set();
  for (const icon of manifest.icons) {
    const png = fs.readFileSync(path.join(t.webDir, icon.src));
    const [width, height] = [png.readUInt32BE(16), png.readUInt32BE(20)];
    assert.equal(icon.sizes, `${width}x${height}`, icon.src);
    sizes.add(`${width} ${icon.purpose}`);
  }
  for (const wanted of ['192 any', '512 any', '512 maskable']) {
    assert.ok(sizes.has(wanted), `no ${wanted} icon`);
  }
  const worker = fs.readFileSync(path.join(t.webDir, 'sw.js'), 'utf8');
  const kept = Object.keys(JSON.parse(/const kFiles = (\{[^}]*\});/.exec(worker)[1]));
  const site = fs.readdirSync(t.webDir).filter((name) => name !== 'sw.js');
  assert.deepEqual(kept.sort(), site.sort());
  // Each page's links are to files the worker keeps.
  const page = fs.readFileSync(path.join(t.webDir, 'index.html'), 'utf8');
  for (const [, link] of page.matchAll(/<link [^>]*href="([^"]+)"/g)) {
    assert.ok(kept.includes(link), `${link} is not kept`);
  }
});

const kClock = '12:00:00.00';

test('the loading line counts the files as they come and goes when the program starts',
     { skip: s.skip }, async () => {
       let release;
       const held = new Promise((resolve) => {
         release = resolve;
       });
       const server = await t.serve(t.webDir, { hold: { 'tolvo.data': held } });
       try {
         const { page, problems } = await t.openPage(await s.fresh(),
                                                     `${server.url}index.html?clock=${kClock}`);
         const line = page.locator('#loading');
         // The binary has come whole and the data file half: the line says so, in KB.
         const size = (name) => fs.statSync(path.join(t.webDir, name)).size;
         const kb = (bytes) => `${Math.round(bytes / 1024)} KB`;
         const wasm = size('tolvo.wasm');
         const data = size('tolvo.data');
         const expected = `loading ${kb(wasm + (data >> 1))} of ${kb(wasm + data)}`;
         await page.waitForFunction((text) => document.getElementById('loading').textContent === text,
                                    expected, { timeout: 30000 }).catch(async () => {
           assert.fail(`the line says "${await line.textContent()}", not "${expected}"`);
         });
         assert.ok(await line.isVisible());
         release();
         await t.waitForTitle(page, kClock);
         assert.ok(await line.isHidden());
         assert.deepEqual(problems, []);
       } finally {
         release();
         await server.close();
       }
     });
