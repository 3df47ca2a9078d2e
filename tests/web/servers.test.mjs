// The three programs behind lighttpd, nginx with fcgiwrap, and Apache httpd, each configured
// with its file of docs/config: real HTTP requests go through each server, and every answer
// equals what the program writes when run directly with the environment the server gave it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { request } from './lib/http.mjs';
import { alice, forged, formPage, mallory, post, search } from './lib/requests.mjs';
import { servers } from './lib/servers.mjs';
import {
  cgiBody, findTool, isRoot, lastStart, layOutSite, makeRunFolder, postedEntries, postedFiles,
  removeFolder, runDirectly, storedPassword,
} from './lib/site.mjs';

// What each server hands the programs as REMOTE_HOST: lighttpd gives only REMOTE_ADDR; the
// nginx and Apache configurations pass the client's address.
const remoteHost = { lighttpd: '', nginx: '127.0.0.1', apache: '127.0.0.1' };

for (const server of servers) {
  const missing = server.tools.filter((tool) => !findTool(tool));
  const skip = missing.length > 0 && !isRoot &&
    `${missing.join(', ')} not installed (apt-get install ${server.packages})`;

  describe(server.name, { skip }, () => {
    let folder;
    let site;
    let running;

    before(async () => {
      if (missing.length > 0) {
        throw new Error(`${missing.join(', ')} missing; install with: apt-get install -y ${server.packages}`);
      }
      folder = makeRunFolder(server.name);
      site = layOutSite(folder, { recording: true });
      running = await server.start(site, path.join(folder, 'run'));
    });
    after(async () => {
      await running?.stop();
      if (folder) removeFolder(folder);
    });

    // Sends the request through the server, then runs the program directly with the
    // environment, working directory and body the server gave it.
    async function throughServerAndDirectly(program, target, options = {}) {
      const response = await request(running.port, target, options);
      assert.equal(response.status, 200, response.body.toString());
      const start = lastStart(site, program);
      const direct = await runDirectly(path.join(site.cgiBin, `${program}.real`),
        { env: start.env, cwd: start.cwd, input: options.body ?? '' });
      assert.equal(direct.status, 0);
      assert.equal(response.body.toString('latin1'), cgiBody(direct.output).toString('latin1'));
      assert.match(response.headers['content-type'], /^text\/html/);
      return { response, start };
    }

    test('pageserve: the form page with its lists and prefill, as the program writes it', async () => {
      const { response, start } = await throughServerAndDirectly('pageserve', formPage);
      const body = response.body.toString();
      assert.equal(start.cwd, fs.realpathSync(site.cgiBin), 'programs start in their own folder');
      assert.ok(body.startsWith('<script language=JavaScript>\r\nbase="demo"\r\n'), body.slice(0, 80));
      assert.match(body, /<option id="Invoicing" value="Invoicing\[Billing process-ID:P2\]" >Invoicing/);
      assert.match(body, /setvalue\("OwnerName","Ann\\x20Lee"\);/);
    });

    test('sitefind: a search lists the hits as the program writes them', async () => {
      const { response, start } = await throughServerAndDirectly('sitefind', search);
      const body = response.body.toString();
      assert.equal(start.env.SCRIPT_NAME, '/cgi-bin/sitefind');
      assert.match(body, /<LI><A HREF="\/demo\/diagrams\/billing\.htm" TARGET="_top">Billing<\/A><BR>INVOICING AND/);
      assert.match(body, /<LI><A HREF="\/demo\/objects\/clerk\.htm" TARGET="_self">Clerk<\/A><BR>ROLE THAT TAKES/);
      assert.match(body, /Found <B>4<\/B> hits for <B>INVOICE<\/B> or <B>CLERK<\/B>/);
    });

    test('formpost: a POST with a password is accepted and stored as the program stores it', async () => {
      const before = postedFiles(site);
      await throughServerAndDirectly('formpost', '/cgi-bin/formpost', { method: 'POST', body: post });
      const added = postedFiles(site).filter((name) => !before.includes(name));
      assert.equal(added.length, 2, 'one file from the server, one from the direct run');
      const [first, second] = added.map((name) => fs.readFileSync(path.join(site.updateFolder, name)));
      assert.deepEqual(first, second);
      const entries = postedEntries(path.join(site.updateFolder, added[0]));
      assert.ok(entries.includes('BNUSERID="ALICE"'));
      assert.ok(entries.includes('Description="Line one\r\nLine \\"two\\""'), entries.join('\n'));
      assert.ok(!entries.some((entry) => entry.includes('wonderland')), 'the typed password is never written');
      assert.equal(entries.at(-1), `REMOTE_HOST=${remoteHost[server.name]}`);
    });

    test('Basic login: the login reaches the programs as REMOTE_USER', async () => {
      const refused = await request(running.port, '/cgi-auth/pageserve?base=demo&filename=request.htm');
      assert.equal(refused.status, 401);

      const { response, start } = await throughServerAndDirectly('pageserve',
        '/cgi-auth/pageserve?base=demo&filename=request.htm', { login: alice });
      assert.equal(start.env.REMOTE_USER, 'alice');
      assert.equal(start.env.AUTH_TYPE, 'Basic');
      if (server.name === 'lighttpd') assert.ok(start.env.HTTP_AUTHORIZATION, 'lighttpd hands the header on');
      assert.match(response.body.toString(), /\r\nREMOTE_USER="ALICE";\r\n<\/script>/);
    });

    test('Basic login: formpost accepts the web user without a password and checks the name list', async () => {
      const before = postedFiles(site);
      const asWebUser = 'base=demo&BNUSERID=REMOTE_USER&BNPASSWORD=&Subject=Signed+in' +
        '&BXRCHECKNAME=ALICE%3Cbr%2F%3EBOB%3Cbr%2F%3E';
      await throughServerAndDirectly('formpost', '/cgi-auth/formpost',
        { method: 'POST', body: asWebUser, login: alice });
      const added = postedFiles(site).filter((name) => !before.includes(name));
      assert.equal(added.length, 2);
      const entries = postedEntries(path.join(site.updateFolder, added[0]));
      assert.ok(entries.includes('BNUSERID="ALICE"'), entries.join('\n'));
      assert.ok(entries.includes('BNPASSWORD=""'), entries.join('\n'));

      const notListed = await request(running.port, '/cgi-auth/formpost',
        { method: 'POST', body: asWebUser.replace('REMOTE_USER', 'ALICE'), login: mallory });
      assert.match(notListed.body.toString(), /<title>UNKNOWN REQUEST<\/title>/);
      assert.equal(postedFiles(site).length, before.length + 2, 'no file for a web user off the list');
    });

    test('forged Basic header outside the login: no REMOTE_USER in the echo', async () => {
      const { response, start } = await throughServerAndDirectly('pageserve',
        '/cgi-bin/pageserve?base=demo&filename=request.htm', forged);
      assert.ok(!('REMOTE_USER' in start.env), `REMOTE_USER=${start.env.REMOTE_USER}`);
      assert.ok(!('AUTH_TYPE' in start.env), `AUTH_TYPE=${start.env.AUTH_TYPE}`);
      assert.doesNotMatch(response.body.toString(), /REMOTE_USER=/);
    });

    test('forged Basic header outside the login: formpost still wants the password', async () => {
      const before = postedFiles(site);
      for (const userId of ['ALICE', 'REMOTE_USER']) {
        const body = `base=demo&BNUSERID=${userId}&BNPASSWORD=wrong&Subject=Forged`;
        const { response, start } = await throughServerAndDirectly('formpost', '/cgi-bin/formpost',
          { method: 'POST', body, ...forged });
        assert.ok(!('REMOTE_USER' in start.env), `REMOTE_USER=${start.env.REMOTE_USER}`);
        assert.match(response.body.toString(), /<body>\r\n1 - /, `${userId} was accepted`);
      }
      assert.deepEqual(postedFiles(site), before);
    });

    test('the server passes a request body as large as the programs accept', async () => {
      // pageserve reads up to 8 MiB (formpost up to 1 MiB); a server limit below that would
      // answer 413 before the program saw the request.
      const prefix = 'base=demo&filename=request.htm&pad=';
      const body = prefix + 'x'.repeat(8 * 1024 * 1024 - prefix.length);
      const response = await request(running.port, '/cgi-bin/pageserve', { method: 'POST', body });
      assert.equal(response.status, 200);
      assert.equal(lastStart(site, 'pageserve').env.CONTENT_LENGTH, String(body.length));
    });

    // Apache turns a query without '=' into command-line arguments; formpost's password
    // question for scripts must not answer a web request.
    if (server.name === 'apache') {
      test('formpost: a query that looks like a command line gets the page, never OK or NOT OK', async () => {
        const stored = encodeURIComponent(storedPassword(site, 'ALICE'));
        for (const query of ['ASPREQUEST+ALICE+wonderland+demo', 'ASPREQUEST+ALICE+wrong+demo',
          `ASPREQUESTVALIDATE+ALICE+wonderland+${stored}`]) {
          const response = await request(running.port, `/cgi-bin/formpost?${query}`);
          const body = response.body.toString();
          assert.equal(response.status, 200, body);
          assert.match(body, /^<html>/, `${query} gave ${JSON.stringify(body)}`);
          assert.doesNotMatch(body, /OK$/, query);
        }
      });
    }

    test('the site folders and option lists are never served as files', async () => {
      const posted = postedFiles(site)[0] ?? 'BNC1.tmp';
      const urls = [
        '/cgi-bin/demo/Passwrd', '/cgi-bin/demo/BRENNICOR.SEC', '/cgi-bin/demo/validusers.txt',
        '/cgi-bin/demo/htmlpath', '/cgi-bin/demo/BN_HTML_UPDATE/', `/cgi-bin/demo/BN_HTML_UPDATE/${posted}`,
        '/cgi-bin/%64emo/Passwrd', '/cgi-bin//demo/Passwrd', '/cgi-bin/pageserve.real', '/cgi-auth/demo/Passwrd',
        '/demo/BNUSERID.OPT', '/demo/Processes.opt', '/cgi-bin/',
      ];
      for (const url of urls) {
        const response = await request(running.port, url, { login: alice });
        assert.ok([403, 404].includes(response.status), `${url} gave ${response.status}`);
        assert.ok(!response.body.includes('ALICE'), `${url} showed a site file`);
      }
      const page = await request(running.port, '/demo/diagrams/order.htm');
      assert.equal(page.status, 200);
      assert.deepEqual(page.body, fs.readFileSync(path.join(site.htdocs, 'demo/diagrams/order.htm')));
    });
  });
}
