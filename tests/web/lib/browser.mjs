// The headless Chromium of the browser tests, driven through playwright-core (installed from
// the lockfile into the build folder), and what the browser tests need beside it.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { findTool, isRoot } from './site.mjs';

const chromiumPath = findTool('chromium');
const modules = process.env.WEB_NODE_MODULES;
const driverInstalled = modules && fs.existsSync(path.join(modules, 'playwright-core'));

// What a browser test lacks (Chromium, lighttpd, the driver), as the names to install.
export const browserTestMissing = [!chromiumPath && 'chromium', !findTool('lighttpd') && 'lighttpd',
  !driverInstalled && 'playwright-core (npm ci)'].filter(Boolean);

// Starts Chromium with a fresh profile in `folder`/profile; resolves to its browser context.
// `options` go to the context (for example httpCredentials).
export async function launchBrowser(folder, options = {}) {
  const { chromium } = createRequire(path.join(modules, '..', 'package.json'))('playwright-core');
  const profile = path.join(folder, 'profile');
  fs.mkdirSync(profile);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    chromiumSandbox: !isRoot,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    timeout: 60000,
    ...options,
  });
  context.setDefaultTimeout(20000);
  return context;
}
