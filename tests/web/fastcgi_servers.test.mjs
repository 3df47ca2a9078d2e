// The programs as FastCGI responders behind lighttpd (mod_fastcgi), nginx (responders started
// with spawn-fcgi) and Apache httpd (mod_fcgid), each with its FastCGI file of docs/config. Every
// request goes through the same server once with its FastCGI configuration and once with its
// CGI one, each on a site of its own: the two answers are the same bytes.
import assert from 'node:assert/strict';
import path from 'node:path';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { fastcgiServers } from './lib/fastcgi_servers.mjs';
import { request } from './lib/http.mjs';
import { alice, forged, formPage, post, search } from './lib/requests.mjs';
import { servers } from './lib/servers.mjs';
import {
  findTool, isRoot, lastStart, layOutSite, makeRunFolder, postedEntries, postedFiles, removeFolder,
} from './lib/site.mjs';

function missingFor(server) {
  const missing = server.tools.filter((tool) => !findTool(tool));
  for (const module of server.modules ?? []) {
    if (!fs.existsSync(path.join('/usr/lib/apache2/modules', module))) missing.push(module);
  }
  return missing;
}

for (const server of fastcgiServers) {
  const cgiServer = servers.find((s) => s.name === server.name);
  const missing = [...new Set([...missingFor(server), ...missingFor(cgiServer)])];
  const skip = missing.length > 0 && !isRoot &&
    `${missing.join(', ')} not installed (apt-get install ${server.packages} ${cgiServer.packages})`;

  describe(`${server.name} with FastCGI`, { skip }, () => {
    const folders = [];
    let fastSite;
    let cgiSite;
    let fast;
    let cgi;

    before(async () => {
      if (missing.length > 0) {
        throw new Error(`${missing.join(', ')} missing; install with: apt-get install -y ${server.packages}`);
      }
      const fastFolder = makeRunFolder(`${server.name}-fastcgi`);
      const cgiFolder = makeRunFolder(`${server.name}-cgi`);
      folders.push(fastFolder, cgiFolder);
      fastSite = layOutSite(fastFolder, { recording: true });
      cgiSite = layOutSite(cgiFolder);
      // The FastCGI configurations name formpost.ini for the process, so it must be there; an
      // empty one holds the defaults, which the CGI runs read from beside the program.
      for (const laidOut of [fastSite, cgiSite]) fs.writeFileSync(path.join(laidOut.cgiBin, 'formpost.ini'), '');
      fast = await server.start(fastSite, path.join(fastFolder, 'run'));
      cgi = await cgiServer.start(cgiSite, path.join(cgiFolder, 'run'));
    });
    after(async () => {
      await fast?.stop();
      await cgi?.stop();
      for (const folder of folders) removeFolder(folder);
    });

    // The request through both configurations: the same status, type and body bytes.
    async function sameAsCgi(target, options = {}) {
      const answer = await request(fast.port, target, options);
      const reference = await request(cgi.port, target, options);
      assert.equal(answer.status, reference.status, answer.body.toString());
      assert.equal(answer.headers['content-type'], reference.headers['content-type']);
      assert.equal(answer.body.toString('latin1'), reference.body.toString('latin1'));
      return answer;
    }

    test('pageserve and sitefind answer as their CGI runs, the responders started in cgi-bin', async () => {
      const page = await sameAsCgi(formPage);
      assert.equal(page.status, 200);
      assert.match(page.body.toString(), /setvalue\("OwnerName","Ann\\x20Lee"\);/);
      const hits = await sameAsCgi(search);
      assert.match(hits.body.toString(), /Found <B>4<\/B> hits for <B>INVOICE<\/B> or <B>CLERK<\/B>/);
      // Again, on responders that have answered before.
      await sameAsCgi(search.replace('invoice+clerk', 'order'));
      await sameAsCgi(formPage.replace('Ann%20Lee', 'Bo'));
      for (const program of ['pageserve', 'sitefind']) {
        const start = lastStart(fastSite, program);
        assert.equal(start.cwd, fs.realpathSync(fastSite.cgiBin), `${program} runs where CGI runs it`);
        assert.ok(!('REQUEST_METHOD' in start.env), `${program} was started as a CGI program`);
      }
      if (server.name !== 'nginx') {
        assert.equal(lastStart(fastSite, 'sitefind').env.SITEFIND_SETTINGS, `${fastSite.cgiBin}/sitefind.ini`);
      }
    });

    test('Basic login: REMOTE_USER reaches the responder only behind the login', async () => {
      const target = '/cgi-auth/pageserve?base=demo&filename=request.htm';
      assert.equal((await sameAsCgi(target)).status, 401);
      const signedIn = await sameAsCgi(target, { login: alice });
      assert.match(signedIn.body.toString(), /\r\nREMOTE_USER="ALICE";\r\n<\/script>/);
      const outside = await sameAsCgi('/cgi-bin/pageserve?base=demo&filename=request.htm', forged);
      assert.equal(outside.status, 200);
      assert.doesNotMatch(outside.body.toString(), /REMOTE_USER=/);
    });

    test('formpost: a post is stored as the CGI run stores it; a forged header still needs the password',
      async () => {
        await sameAsCgi('/cgi-bin/formpost', { method: 'POST', body: post });
        const [fastFile] = postedFiles(fastSite);
        const [cgiFile] = postedFiles(cgiSite);
        const fastEntries = postedEntries(path.join(fastSite.updateFolder, fastFile));
        assert.deepEqual(fastEntries, postedEntries(path.join(cgiSite.updateFolder, cgiFile)));
        assert.ok(fastEntries.includes('BNUSERID="ALICE"'), fastEntries.join('\n'));
        for (const userId of ['ALICE', 'REMOTE_USER']) {
          const body = `base=demo&BNUSERID=${userId}&BNPASSWORD=wrong&Subject=Forged`;
          const answer = await sameAsCgi('/cgi-bin/formpost', { method: 'POST', body, ...forged });
          assert.match(answer.body.toString(), /<body>\r\n1 - /, `${userId} was accepted`);
        }
        assert.equal(postedFiles(fastSite).length, 1);
      });

    test('the server passes a request body as large as the programs accept', async () => {
      const prefix = 'base=demo&filename=request.htm&pad=';
      const body = prefix + 'x'.repeat(8 * 1024 * 1024 - prefix.length);
      const answer = await sameAsCgi('/cgi-bin/pageserve', { method: 'POST', body });
      assert.equal(answer.status, 200);
      assert.match(answer.body.toString(), /^<script language=JavaScript>\r\nbase="demo"\r\n/);
    });

    test('the site folders and option lists are never served as files', async () => {
      const urls = [
        '/cgi-bin/demo/Passwrd', '/cgi-bin/demo/BRENNICOR.SEC', '/cgi-bin/demo/validusers.txt',
        '/cgi-bin/demo/htmlpath', '/cgi-bin/demo/BN_HTML_UPDATE/', '/cgi-bin/%64emo/Passwrd',
        '/cgi-bin//demo/Passwrd', '/cgi-bin/pageserve.real', '/cgi-bin/pageservex', '/cgi-auth/demo/Passwrd',
        '/demo/BNUSERID.OPT', '/cgi-bin/',
      ];
      for (const url of urls) {
        const answer = await request(fast.port, url, { login: alice });
        assert.ok([403, 404].includes(answer.status), `${url} gave ${answer.status}`);
        assert.ok(!answer.body.includes('ALICE'), `${url} showed a site file`);
      }
    });
  });
}
