// A headless Chromium goes through the example site behind lighttpd as a user would: opens the
// form page through pageserve from a prefilling link, fills in and submits the form to formpost,
// finds the posted form in the update folder, then searches with sitefind and follows a hit.
// A screenshot of each page is kept under the build folder (tests/web/artifacts/browser/).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { browserTestMissing as missing, launchBrowser } from './lib/browser.mjs';
import { servers } from './lib/servers.mjs';
import {
  artifactDir, isRoot, layOutSite, makeRunFolder, postedEntries, postedFiles, removeFolder,
  storedPassword,
} from './lib/site.mjs';

const lighttpd = servers.find((server) => server.name === 'lighttpd');
const skip = missing.length > 0 && !isRoot && `${missing.join(', ')} not installed`;
const shots = path.join(artifactDir, 'browser');

describe('browser', { skip }, () => {
  let folder;
  let site;
  let running;
  let context;
  let page;
  let base;

  before(async () => {
    if (missing.length > 0) throw new Error(`${missing.join(', ')} missing (apt-get install chromium lighttpd)`);
    folder = makeRunFolder('browser');
    site = layOutSite(folder);
    running = await lighttpd.start(site, path.join(folder, 'run'));
    base = `http://127.0.0.1:${running.port}`;
    fs.mkdirSync(shots, { recursive: true });
    context = await launchBrowser(folder, { httpCredentials: { username: 'alice', password: 'alice-web' } });
    page = context.pages()[0] ?? await context.newPage();
  });
  after(async () => {
    await context?.close();
    await running?.stop();
    if (folder) removeFolder(folder);
  });

  async function shot(name) {
    await page.screenshot({ path: path.join(shots, `${name}.png`), fullPage: true });
  }

  const value = (name) => page.locator(`[name="${name}"]`).inputValue();
  const optionTexts = async (name) => (await page.locator(`select[name="${name}"] option`).allTextContents())
    .map((text) => text.replace(/\u00a0/g, ' ').trim());

  test('the form page: echo variables, prefilled fields and option lists', async () => {
    await page.goto(`${base}/demo/index.htm`);
    await shot('index');
    await page.click('#form-prefilled');
    await page.waitForURL(/cgi-bin\/pageserve/);
    await shot('form');

    const echoed = await page.evaluate(() => [window.base, window.filename, window.$$INPUTFIELDVALUE1]);
    assert.deepEqual(echoed, ['demo', 'request.htm', 'Ann Lee']);
    assert.equal(await page.locator('#signed-in').textContent(), '', 'no login, no line');

    assert.equal(await value('OwnerName'), 'Ann Lee');
    assert.equal(await value('Process'), 'Invoicing[Billing process-ID:P2]');
    assert.equal(await value('Subject'), 'Invoices go out twice');

    assert.deepEqual(await optionTexts('BNUSERID'), ['ALICE', 'BOB', 'CAROL', 'DAVE']);
    assert.deepEqual(await optionTexts('Resource'),
      ['None in particular', 'Roles', 'Clerk', 'Accountant', 'Systems', 'Order system', 'Ledger', 'Locations', 'Head office', 'Warehouse']);
    await page.selectOption('select[name="Resource"]', 'Ledger[Application-ID:S2]');
    assert.equal(await value('Resource'), 'Ledger[Application-ID:S2]');
  });

  test('submitting the form posts it to formpost and stores it for import', async () => {
    const before = postedFiles(site);
    await page.selectOption('select[name="BNUSERID"]', 'BOB');
    await page.selectOption('select[name="Resource"]', 'Ledger[Application-ID:S2]');
    await page.fill('input[name="BNPASSWORD"]', 'builder');
    await page.fill('textarea[name="Description"]', 'Send one invoice per order.');
    await Promise.all([page.waitForURL(/cgi-bin\/formpost/), page.click('input[name="send"]')]);
    await shot('posted');
    assert.equal(await page.locator('.posted').textContent(), 'Your change request was posted.');
    assert.deepEqual(await page.locator('a').allTextContents(), ['Back to the model', 'Back to Ann Lee']);

    const added = postedFiles(site).filter((name) => !before.includes(name));
    assert.equal(added.length, 1);
    assert.match(added[0], /^BNC[0-9A-F]+\.tmp$/);
    const entries = postedEntries(path.join(site.updateFolder, added[0]));
    for (const expected of ['base="demo"', 'BNUSERID="BOB"', `BNPASSWORD="${storedPassword(site, 'BOB')}"`,
      'OwnerName="Ann Lee"', 'Process="Invoicing[Billing process-ID:P2]"',
      'Resource="Ledger[Application-ID:S2]"', 'Subject="Invoices go out twice"',
      'Description="Send one invoice per order."', 'send="Send"']) {
      assert.ok(entries.includes(expected), `${expected} missing from\n${entries.join('\n')}`);
    }
    assert.equal(entries.at(-1), 'REMOTE_HOST=');
    assert.ok(!entries.some((entry) => entry.includes('builder')), 'the typed password is never written');
  });

  test('signed in: the echo names the web user and the post needs no password', async () => {
    const before = postedFiles(site);
    await page.goto(`${base}/cgi-auth/pageserve?base=demo&filename=request.htm`);
    await shot('form-signed-in');
    assert.equal(await page.evaluate(() => window.REMOTE_USER), 'ALICE');
    assert.equal(await page.locator('#signed-in').textContent(), 'Signed in as ALICE.');
    await page.selectOption('select[name="BNUSERID"]', 'ALICE');
    await Promise.all([page.waitForURL(/cgi-auth\/formpost/), page.click('input[name="send"]')]);
    assert.equal(await page.locator('.posted').textContent(), 'Your change request was posted.');
    assert.equal(postedFiles(site).length, before.length + 1);
  });

  test('a search lists the pages and a hit opens its page', async () => {
    await page.goto(`${base}/demo/search.htm`);
    await page.fill('input[name="searchstring"]', 'invoice');
    await Promise.all([page.waitForURL(/cgi-bin\/sitefind/), page.click('input[name="go"]')]);
    await shot('search');
    assert.match(await page.locator('body').textContent(), /Found \d+ hits for INVOICE/);
    const hit = page.locator('li a', { hasText: 'Billing' });
    assert.equal(await hit.count(), 1);
    assert.match(await page.locator('li', { hasText: 'Billing' }).textContent(), /INVOICING AND PAYMENT OF DISPATCHED ORDERS/);
    await Promise.all([page.waitForURL(/diagrams\/billing\.htm$/), hit.click()]);
    await shot('hit');
    assert.equal(await page.title(), 'Billing');
  });
});
