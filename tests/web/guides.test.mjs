// The deployment guides run as written. For each server, the `sh` blocks of docs/deployment.md
// (the new site folder) and then of the server's guide run one after the other, as root runs
// them, with the machine's folders and the port moved into a scratch prefix: the installed
// package is `cmake --install` into <scratch>/usr, /srv, /etc and /run become <scratch>/srv,
// <scratch>/etc and <scratch>/run, and package installs are checked instead of repeated. A form
// post and a search then go through the server the guide started, and the guide's own stop
// commands (its "Stopping" section) must end it. The IIS guide's web.config files are checked
// as XML with their handler entries.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { request, waitUntilServing } from './lib/http.mjs';
import {
  binDir, findTool, freePort, isRoot, makeRunFolder, postedEntries, removeFolder, runGroup, runUser,
  sleep, sourceDir,
} from './lib/site.mjs';

const buildDir = path.dirname(binDir);
const docs = path.join(sourceDir, 'docs');
// What the guides type, fed to every block: bnpasswd asks for the new password twice.
const password = 'guide-pass-1';

// The `sh` blocks of a Markdown text, in order, each with the `## ` heading it stands under.
export function commandBlocks(markdown) {
  const blocks = [];
  let heading = '';
  let block = null;
  for (const line of markdown.split('\n')) {
    if (block) {
      if (/^```\s*$/.test(line)) {
        blocks.push({ heading, text: block.join('\n') });
        block = null;
      } else {
        block.push(line);
      }
    } else if (/^```sh\s*$/.test(line)) {
      block = [];
    } else if (line.startsWith('## ')) {
      heading = line.slice(3).trim();
    }
  }
  assert.equal(block, null, 'a command block is not closed');
  return blocks;
}

// A guide's command as it runs in the scratch prefix.
function rewrite(text, scratch, port) {
  const moves = {
    '/usr/lib/cgi-bin/site-cgi': `${scratch}/usr/lib/cgi-bin/site-cgi`,
    '/usr/share/doc/site-cgi': `${scratch}/usr/share/doc/site-cgi`,
    // The installed settings folder: the programs read the files beside them first, so files
    // there stand in for /etc/site-cgi/ (which the programs name themselves).
    '/etc/site-cgi': `${scratch}/usr/lib/cgi-bin/site-cgi`,
    '/etc/': `${scratch}/etc/`,
    '/srv/': `${scratch}/srv/`,
    '/run/': `${scratch}/run/`,
  };
  const place = new RegExp(`(?<![\\w./-])(${Object.keys(moves).map((k) => k.replaceAll('/', '\\/')).join('|')})`, 'g');
  return text
    .replace(/^(\s*)(?:sudo\s+)?apt-get install\s+(.*)$/gm, '$1check_packages $2')
    .replace(place, (found) => moves[found])
    .replace(/\b8080\b/g, String(port))
    .replace(/(-g |RUN_GROUP@\|)www-data\b/g, `$1${runGroup}`)
    .replace(/\bwww-data\b/g, runUser);
}

// Package installs are checked: every package the line names must be installed.
const prelude = `check_packages() {
  local package
  for package in "$@"; do
    case $package in -*) continue ;; esac
    dpkg-query -W -f='\${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
      { echo "package $package is not installed" >&2; return 1; }
  done
}
`;

function runBlock(block, scratch, port) {
  const script = rewrite(block.text, scratch, port);
  const result = spawnSync('bash', ['-e', '-o', 'pipefail', '-c', prelude + script], {
    cwd: scratch,
    input: `${password}\n${password}\n`,
    encoding: 'utf8',
    env: { PATH: `${scratch}/usr/bin:/usr/sbin:/usr/bin:/sbin:/bin`, HOME: scratch, LANG: 'C' },
    timeout: 60000,
  });
  assert.equal(result.status, 0,
    `the block under "${block.heading}" failed:\n${script}\n${result.stdout}${result.stderr}${result.error ?? ''}`);
}

// What the package and the distribution would have put in place.
function prepareScratch(scratch) {
  const install = spawnSync('cmake', ['--install', buildDir, '--prefix', `${scratch}/usr`], { encoding: 'utf8' });
  assert.equal(install.status, 0, install.stderr);
  const programs = `${scratch}/usr/lib/cgi-bin/site-cgi`;
  for (const name of ['formpost.ini', 'sitefind.ini']) {
    fs.copyFileSync(`${scratch}/usr/etc/site-cgi/${name}`, path.join(programs, name));
  }
  for (const folder of ['etc/lighttpd', 'etc/apache2', 'etc/nginx', 'srv', 'run']) {
    fs.mkdirSync(path.join(scratch, folder), { recursive: true, mode: 0o755 });
  }
}

// Ends what a failed guide left running: every process named by a pid file of the run folder.
function killLeftovers(scratch) {
  const run = path.join(scratch, 'run/site-cgi');
  if (!fs.existsSync(run)) return;
  for (const file of fs.readdirSync(run).filter((f) => f.endsWith('.pid'))) {
    const pid = Number(fs.readFileSync(path.join(run, file), 'utf8').trim());
    if (pid > 0) try { process.kill(pid, 'SIGKILL'); } catch {}
  }
}

async function untilClosed(port) {
  for (let i = 0; i < 150; i++) {
    try {
      await request(port, '/');
    } catch {
      return true;
    }
    await sleep(100);
  }
  return false;
}

const servers = [
  { name: 'lighttpd', guide: 'deploy-lighttpd.md', tools: ['lighttpd'] },
  { name: 'apache', guide: 'deploy-apache.md', tools: ['apache2'] },
  { name: 'nginx', guide: 'deploy-nginx.md', tools: ['nginx', 'fcgiwrap'] },
];
const siteBlocks = commandBlocks(fs.readFileSync(path.join(docs, 'deployment.md'), 'utf8'));
const noBnsite = !fs.existsSync(path.join(binDir, 'bnsite')) &&
  `${path.join(binDir, 'bnsite')} is not built: the guides make the site folder with bnsite init`;

for (const server of servers) {
  const missing = server.tools.filter((tool) => !findTool(tool));
  const skip = noBnsite || (missing.length > 0 && !isRoot && `${missing.join(', ')} not installed`);

  describe(`${server.guide}`, { skip }, () => {
    let scratch;
    let port;
    let started;
    const blocks = commandBlocks(fs.readFileSync(path.join(docs, server.guide), 'utf8'));
    const stopping = blocks.filter((block) => block.heading === 'Stopping');

    before(async () => {
      assert.ok(stopping.length > 0, `${server.guide} has no "Stopping" section with commands`);
      scratch = makeRunFolder(`guide-${server.name}`);
      port = await freePort();
      prepareScratch(scratch);
      started = process.hrtime.bigint();
      for (const block of siteBlocks) runBlock(block, scratch, port);
      for (const block of blocks.filter((b) => !stopping.includes(b))) runBlock(block, scratch, port);
      await waitUntilServing(port);
    });
    after(() => {
      if (!scratch) return;
      killLeftovers(scratch);
      removeFolder(scratch);
    });

    test('the site is served: the form page, a post and a search', async (t) => {
      // The guide has started the server; the form page may wait a moment for a helper (fcgiwrap).
      let form;
      for (let i = 0; i < 50; i++) {
        form = await request(port, '/cgi-bin/pageserve?base=demo&filename=request.htm');
        if (form.status !== 502) break;
        await sleep(100);
      }
      assert.equal(form.status, 200, form.body.toString());
      assert.match(form.body.toString(), /<option id="CAROL" value="CAROL" >CAROL/);
      const seconds = Number(process.hrtime.bigint() - started) / 1e9;
      t.diagnostic(`${server.name}: the site answered ${seconds.toFixed(1)} s after the guides' first command`);

      const updates = path.join(scratch, 'srv/site-cgi/cgi-bin/demo/BN_HTML_UPDATE');
      const post = `base=demo&BNUSERID=ann&BNPASSWORD=${password}&Subject=Through+the+guide`;
      const posted = await request(port, '/cgi-bin/formpost', { method: 'POST', body: post });
      assert.equal(posted.status, 200);
      const files = fs.readdirSync(updates);
      assert.equal(files.length, 1, `the post left ${files.length} files: ${posted.body}`);
      assert.ok(postedEntries(path.join(updates, files[0])).includes('Subject="Through the guide"'));

      const search = await request(port, '/cgi-bin/sitefind?base=demo&DOCUMENT_ROOT=..%2Fhtdocs%2Fdemo' +
        '&SEARCH_ROOT_URL=%2Fdemo&DIAGRAM_TARGET=_top&NONDIAGRAM_TARGET=_self&searchstring=invoice&search=or');
      assert.equal(search.status, 200);
      assert.match(search.body.toString(), /Found <B>\d+<\/B> hits for <B>INVOICE<\/B>/);
      assert.match(search.body.toString(), /<A HREF="\/demo\/diagrams\/billing\.htm" TARGET="_top">/);

      const secret = await request(port, '/cgi-bin/demo/Passwrd');
      assert.ok([403, 404].includes(secret.status), `the password file gave ${secret.status}`);
    });

    test('the guide\'s stop commands end the server', async () => {
      for (const block of stopping) runBlock(block, scratch, port);
      assert.ok(await untilClosed(port), 'the server still answers');
    });
  });
}

// IIS is not run here: its web.config files must be well-formed XML whose handlers run
// only the programs and whose filters hide the site folder and the option lists.
describe('deploy-iis.md', () => {
  const xmllint = findTool('xmllint');
  const skip = !xmllint && !isRoot && 'xmllint not installed (apt-get install libxml2-utils)';
  const value = (file, xpath) => {
    const result = spawnSync('xmllint', ['--xpath', xpath, path.join(docs, 'config', file)], { encoding: 'utf8' });
    assert.equal(result.status, 0, `${file}: ${xpath}: ${result.stderr}`);
    return result.stdout.trim();
  };
  const web = '/configuration/system.webServer';

  test('the web.config files are well formed, with the handler and filter entries', { skip }, () => {
    assert.ok(xmllint, 'xmllint missing; install with: apt-get install -y libxml2-utils');
    for (const file of ['iis-cgi-bin.web.config', 'iis-htdocs.web.config', 'iis-fastcgi.web.config']) {
      const lint = spawnSync('xmllint', ['--noout', path.join(docs, 'config', file)], { encoding: 'utf8' });
      assert.equal(lint.status, 0, `${file}: ${lint.stderr}`);
    }
    assert.equal(value('iis-cgi-bin.web.config', `count(${web}/handlers/*[1][self::clear])`), '1');
    assert.equal(value('iis-cgi-bin.web.config', `count(${web}/handlers/add)`), '1');
    assert.equal(value('iis-cgi-bin.web.config',
      `string(${web}/handlers/add[@modules="CgiModule" and @path="*.exe" and @requireAccess="Execute"]/@verb)`),
    'GET,POST');
    assert.equal(value('iis-cgi-bin.web.config',
      `count(${web}/security/requestFiltering/hiddenSegments/add[@segment="demo"])`), '1');
    assert.equal(value('iis-htdocs.web.config',
      `string(${web}/security/requestFiltering/fileExtensions/add[@fileExtension=".opt"]/@allowed)`), 'false');
  });

  // IIS matches a handler's scriptProcessor with an application's fullPath|arguments as text:
  // one character apart and the program does not run.
  test('the FastCGI web.config sends each program, and nothing else, to an application the guide registers',
    { skip }, () => {
      assert.ok(xmllint, 'xmllint missing; install with: apt-get install -y libxml2-utils');
      const file = 'iis-fastcgi.web.config';
      const guide = fs.readFileSync(path.join(docs, 'deploy-iis.md'), 'utf8');
      assert.equal(value(file, `count(${web}/handlers/*[1][self::clear])`), '1');
      assert.equal(value(file, `count(${web}/handlers/add)`), '3');
      for (const program of ['formpost', 'pageserve', 'sitefind']) {
        const handler = `${web}/handlers/add[@path="${program}.exe" and @modules="FastCgiModule"]`;
        const [fullPath, args] = value(file, `string(${handler}/@scriptProcessor)`).split('|');
        assert.equal(args, `/d /c cd /d C:\\site-cgi\\cgi-bin && ${program}.exe`, `${program} starts in the programs' folder`);
        assert.ok(guide.includes(`fullPath='${fullPath}',arguments='${args}'`), `the guide registers ${program}'s application`);
      }
      assert.ok(Number(value(file, `string(${web}/security/requestFiltering/requestLimits/@maxAllowedContentLength)`)) >=
        8 * 1024 * 1024);
      assert.equal(value(file, `count(${web}/security/requestFiltering/hiddenSegments/add[@segment="demo"])`), '1');
    });
});
