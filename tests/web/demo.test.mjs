// The demo command serves the example site: started as a user starts it, it answers on its
// port with the pages and the programs, and Ctrl-C stops it and removes its runtime copy.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { request } from './lib/http.mjs';
import { binDir, findTool, freePort, isRoot, sleep, sourceDir } from './lib/site.mjs';

const skip = !findTool('lighttpd') && !isRoot && 'lighttpd not installed (apt-get install lighttpd)';

// Waits (at most `seconds`) until `done()` holds; false when the time is up.
async function waitFor(done, seconds) {
  for (let i = 0; i < seconds * 10; i++) {
    if (done()) return true;
    await sleep(100);
  }
  return done();
}

test('scripts/demo serves the site until Ctrl-C', { skip }, async () => {
  const port = await freePort();
  // The programs of this build; the command's own build step is what `--bin` leaves out.
  const demo = spawn('bash', [path.join(sourceDir, 'scripts/demo'), '--port', String(port), '--bin', binDir],
    { detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  demo.stdout.on('data', (chunk) => { output += chunk; });
  demo.stderr.on('data', (chunk) => { output += chunk; });
  let status;
  demo.on('exit', (code, signal) => { status = code ?? signal; });

  try {
    assert.ok(await waitFor(() => output.includes('Press Ctrl-C') || status !== undefined, 60), output);
    assert.equal(status, undefined, `the demo ended: ${output}`);
    assert.match(output, new RegExp(`served at http://127\\.0\\.0\\.1:${port}/demo/index\\.htm`));

    const index = await request(port, '/demo/index.htm');
    assert.equal(index.status, 200);
    assert.match(index.body.toString(), /<title>Demo model: order handling<\/title>/);
    const form = await request(port, '/cgi-bin/pageserve?base=demo&filename=request.htm');
    assert.equal(form.status, 200);
    assert.match(form.body.toString(), /<option id="BOB" value="BOB" >BOB/);
    const passwords = await request(port, '/cgi-bin/demo/Passwrd');
    assert.equal(passwords.status, 403);
  } finally {
    // Ctrl-C reaches the whole foreground process group.
    try { process.kill(-demo.pid, 'SIGINT'); } catch {}
    const stopped = await waitFor(() => status !== undefined, 15);
    if (!stopped) process.kill(-demo.pid, 'SIGKILL');
    assert.ok(stopped, `the demo did not stop on Ctrl-C: ${output}`);
  }

  assert.match(output, /scripts\/demo: stopped/);
  const runtime = output.match(/posted forms: +(\S+)\/site\/cgi-bin\/demo\/BN_HTML_UPDATE\//)?.[1];
  assert.ok(runtime, output);
  assert.equal(fs.existsSync(runtime), false, 'the runtime copy is removed');
  await assert.rejects(request(port, '/demo/index.htm'), 'nothing answers on the port any more');
});
