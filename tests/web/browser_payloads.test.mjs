// Script carried by a request must never run in the pages the programs answer with. A headless
// Chromium loads formpost's answers with hostile message fields and pageserve's trace (the site's
// debug marker on) with a hostile file name, through lighttpd. A payload that runs shows as a
// dialog, a console message or a changed title; each one must instead be shown as text.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { browserTestMissing as missing, launchBrowser } from './lib/browser.mjs';
import { servers } from './lib/servers.mjs';
import { isRoot, layOutSite, makeRunFolder, removeFolder } from './lib/site.mjs';

const lighttpd = servers.find((server) => server.name === 'lighttpd');
const skip = missing.length > 0 && !isRoot && `${missing.join(', ')} not installed`;

const payloads = [
  `<img src=x onerror=alert('ran-img')>`,
  `<svg onload=console.log('ran-svg')>`,
  `<img src=x onerror="document.title='ran-title'">`,
  `<a href="javascript:alert('ran-link')">click me</a>`,
  `<a href="jav&#x61;script:alert('ran-entity')">click me</a>`,
  `<a href=" javascript:alert('ran-blank')">click me</a>`,
];

// How the browser shows a payload whose markup was escaped: character references read as their
// characters, and a lone "</a>" may stay markup (it opens nothing).
const asText = (payload) => payload.replace(/<\/a>$/, '')
  .replace(/&#x([0-9a-f]+);/gi, (_, hex) => String.fromCharCode(parseInt(hex, 16)));

describe('hostile request text in the browser', { skip }, () => {
  let folder;
  let running;
  let context;
  let page;
  const ran = [];

  before(async () => {
    if (missing.length > 0) throw new Error(`${missing.join(', ')} missing (apt-get install chromium lighttpd)`);
    folder = makeRunFolder('payloads');
    const site = layOutSite(folder);
    fs.writeFileSync(path.join(site.siteFolder, 'debug'), '');
    running = await lighttpd.start(site, path.join(folder, 'run'));
    context = await launchBrowser(folder);
    page = context.pages()[0] ?? await context.newPage();
    page.on('dialog', (dialog) => { ran.push(`dialog: ${dialog.message()}`); dialog.dismiss().catch(() => {}); });
    page.on('console', (message) => { if (message.text().includes('ran-')) ran.push(`console: ${message.text()}`); });
  });
  after(async () => {
    await context?.close();
    await running?.stop();
    if (folder) removeFolder(folder);
  });

  // Opens the address, clicks whatever reads "click me", and checks that nothing ran and that
  // `shown` is on the page as text.
  async function expectInert(target, shown) {
    ran.length = 0;
    await page.goto(`http://127.0.0.1:${running.port}${target}`);
    await page.waitForLoadState('networkidle');
    const clickable = page.getByText('click me');
    if (await clickable.count() > 0) {
      await clickable.first().click();
      await page.waitForLoadState('networkidle');
    }
    assert.deepEqual(ran, [], `${target} ran script`);
    assert.doesNotMatch(await page.title(), /ran-/);
    const text = await page.locator('body').textContent();
    assert.ok(text.includes(shown), `${JSON.stringify(shown)} is not shown as text in ${JSON.stringify(text)}`);
  }

  test('formpost: a hostile message is shown as text, on the refusal and on the posted page', async () => {
    for (const payload of payloads) {
      const message = encodeURIComponent(payload);
      await expectInert('/cgi-bin/formpost?base=demo&BNUSERID=ALICE&BNPASSWORD=wrong' +
        `&invaliduserstr=${message}`, `1 - ${asText(payload)}`);
    }
    await expectInert('/cgi-bin/formpost?base=demo&BNUSERID=ALICE&BNPASSWORD=wonderland' +
      `&formpostedstr=${encodeURIComponent(payloads[0])}`, payloads[0]);
  });

  test('pageserve with the trace on: a hostile file name is shown as text', async () => {
    for (const payload of payloads.slice(0, 3)) {
      await expectInert(`/cgi-bin/pageserve?base=demo&filename=${encodeURIComponent(`${payload}.htm`)}`,
        `${payload}.htm`);
    }
  });
});
