// An admin tool that landed in a CGI folder: Apache with Debian's stock CGI alias
// (ScriptAlias /cgi-bin/ to a folder, every file in it a CGI program) beside the shipped
// configuration, and a copy of bnpasswd in that folder with a site folder beside it. Apache hands
// a query without '=' to the program as its command line, so without the tool's refusal any
// visitor could add or delete users.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { request } from './lib/http.mjs';
import { servers } from './lib/servers.mjs';
import { binDir, findTool, isRoot, layOutSite, makeRunFolder, removeFolder, runIds } from './lib/site.mjs';

const apache = servers.find((server) => server.name === 'apache');
const skip = !findTool('apache2') && !isRoot && 'apache2 not installed (apt-get install apache2)';

// Every file below the folder with its bytes.
function snapshot(folder) {
  const files = {};
  for (const name of fs.readdirSync(folder, { recursive: true }).sort()) {
    const file = path.join(folder, name);
    files[name] = fs.statSync(file).isFile() ? fs.readFileSync(file).toString('hex') : '<folder>';
  }
  return files;
}

describe('admin tool in a CGI folder, behind Apache', { skip }, () => {
  let folder;
  let stock;
  let running;

  before(async () => {
    if (!findTool('apache2')) throw new Error('apache2 missing; install with: apt-get install -y apache2');
    folder = makeRunFolder('admin-tools');
    const site = layOutSite(folder);
    // The stock CGI folder: a copy of bnpasswd that notes how Apache started it, and a copy of
    // the site folder, writable by the server's user as a site folder is.
    stock = path.join(folder, 'stock-cgi');
    fs.mkdirSync(stock, { mode: 0o755 });
    execFileSync('cp', ['-R', site.siteFolder, path.join(stock, 'demo')]);
    fs.copyFileSync(path.join(binDir, 'bnpasswd'), path.join(stock, 'bnpasswd.real'));
    fs.chmodSync(path.join(stock, 'bnpasswd.real'), 0o755);
    fs.writeFileSync(path.join(stock, 'bnpasswd'),
      '#!/bin/sh\n' +
      `printf '%s\\n' "GATEWAY_INTERFACE=$GATEWAY_INTERFACE" "$@" > '${folder}/records/bnpasswd.start'\n` +
      `exec '${stock}/bnpasswd.real' "$@"\n`, { mode: 0o755 });
    fs.mkdirSync(path.join(folder, 'records'), { mode: 0o777 });
    fs.chmodSync(path.join(folder, 'records'), 0o777);
    if (isRoot) execFileSync('chown', ['-R', `${runIds.uid}:${runIds.gid}`, path.join(stock, 'demo')]);
    running = await apache.start(site, path.join(folder, 'run'), {
      extraConfig: `
ScriptAlias /cgi-bin/ "${stock}/"
<Directory "${stock}">
  AllowOverride None
  Options +ExecCGI -MultiViews +SymLinksIfOwnerMatch
  Require all granted
</Directory>
`,
    });
  });
  after(async () => {
    await running?.stop();
    if (folder) removeFolder(folder);
  });

  test('bnpasswd started with a query as its command line changes no user', async () => {
    const before = snapshot(path.join(stock, 'demo'));
    assert.ok(Object.keys(before).includes('Passwrd'));
    for (const [query, words] of [['-b+demo+EVE+evil', ['-b', 'demo', 'EVE', 'evil']],
      ['-D+demo+ALICE', ['-D', 'demo', 'ALICE']]]) {
      const response = await request(running.port, `/cgi-bin/bnpasswd?${query}`);
      // The server did start the tool with the query's words: the refusal is the tool's own.
      const started = fs.readFileSync(path.join(folder, 'records', 'bnpasswd.start'), 'utf8');
      assert.equal(started, ['GATEWAY_INTERFACE=CGI/1.1', ...words, ''].join('\n'));
      assert.equal(response.status, 500, 'the tool writes no answer');
      assert.deepEqual(snapshot(path.join(stock, 'demo')), before, `${query} changed the site folder`);
    }
  });
});
