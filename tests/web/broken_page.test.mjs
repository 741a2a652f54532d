// A page whose files do not come says so in its pane, rather than stay black or loading.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

test('a page missing one of its files says which did not load', { skip: s.skip }, async (c) => {
  // Each message names what failed: the data file, the program's binary (the wasm) or its
  // script.
  for (const [missing, named] of [['tolvo.data', /tolvo\.data/], ['tolvo.wasm', /wasm/],
                                  ['tolvo.js', /tolvo\.js/]]) {
    await c.test(missing, async () => {
      const dir = t.temporaryDir('broken');
      for (const name of fs.readdirSync(t.webDir)) {
        if (name !== missing) {
          fs.copyFileSync(path.join(t.webDir, name), path.join(dir, name));
        }
      }
      const server = await t.serve(dir);
      try {
        const { page } = await t.openPage(await s.fresh(), `${server.url}index.html`);
        const line = page.locator('#text .error');
        await line.first().waitFor();
        const text = await line.allTextContents();
        assert.equal(text.length, 1, text.join('|'));
        assert.match(text[0], /^tolvo: the page's files did not load: /);
        assert.match(text[0], named);
        assert.match(text[0], /reload the page to start again\n$/);
        assert.ok(await page.locator('#loading').isHidden());
      } finally {
        await server.close();
      }
    });
  }
});
