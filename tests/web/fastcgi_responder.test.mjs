// One long-lived responder per program answers interleaved requests for different sites, web
// users and a traced site (the debug marker, whose block shows the request's environment):
// each answer, sent with cgi-fcgi, equals the program's own CGI output for the same
// environment and body, so nothing of one request shows in another.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startGroup, stopGroup, waitForFiles } from './lib/servers.mjs';
import { findTool, programs, isRoot, layOutSite, makeRunFolder, removeFolder, runDirectly } from './lib/site.mjs';

const client = findTool('cgi-fcgi');
const spawnFcgi = findTool('spawn-fcgi');
const skip = !(client && spawnFcgi) && !isRoot &&
  'cgi-fcgi or spawn-fcgi not installed (apt-get install libfcgi-bin spawn-fcgi)';

// Sends one request to the responder's socket; resolves to the answer's bytes.
function throughResponder(socket, { env, input = '' }) {
  return new Promise((resolve, reject) => {
    const child = spawn(client, ['-bind', '-connect', socket], { env, stdio: ['pipe', 'pipe', 'inherit'] });
    const chunks = [];
    child.stdout.on('data', (chunk) => chunks.push(chunk));
    child.on('error', reject);
    child.on('close', () => resolve(Buffer.concat(chunks)));
    child.stdin.on('error', () => {});
    child.stdin.end(input);
  });
}

function cgiEnvironment(program, query, extra = {}) {
  return {
    GATEWAY_INTERFACE: 'CGI/1.1', REQUEST_METHOD: 'GET', QUERY_STRING: query, SERVER_NAME: 'localhost',
    SERVER_PORT: '80', SCRIPT_NAME: `/cgi-bin/${program}`, REMOTE_ADDR: '127.0.0.1', ...extra,
  };
}

function postEnvironment(program, body, extra = {}) {
  return cgiEnvironment(program, '', {
    REQUEST_METHOD: 'POST', CONTENT_TYPE: 'application/x-www-form-urlencoded',
    CONTENT_LENGTH: String(Buffer.byteLength(body)), ...extra,
  });
}

describe('one responder, interleaved requests', { skip }, () => {
  let folder;
  let site;
  const responders = {};

  before(async () => {
    if (!client || !spawnFcgi) throw new Error('cgi-fcgi or spawn-fcgi missing; install with: apt-get install -y libfcgi-bin spawn-fcgi');
    folder = makeRunFolder('fastcgi-responder');
    site = layOutSite(folder);
    // A second site, and a third with the debug marker.
    fs.cpSync(site.siteFolder, path.join(site.cgiBin, 'other'), { recursive: true });
    fs.writeFileSync(path.join(site.cgiBin, 'other', 'BNUSERID.OPT'), 'ZOE\r\n');
    fs.cpSync(site.siteFolder, path.join(site.cgiBin, 'traced'), { recursive: true });
    fs.writeFileSync(path.join(site.cgiBin, 'traced', 'debug'), '');
    // Each started as lighttpd, mod_fcgid and spawn-fcgi start it: its listening socket as
    // standard input, nothing on its command line (which formpost's trace shows).
    for (const name of programs) {
      const socket = path.join(folder, `${name}.sock`);
      const child = startGroup(spawnFcgi, ['-n', '-s', socket, '-d', site.cgiBin, '--', path.join(site.cgiBin, name)],
        { env: {}, log: path.join(folder, `${name}.log`) });
      responders[name] = { child, socket };
    }
    await waitForFiles(Object.values(responders).map(({ socket }) => socket));
  });
  after(async () => {
    for (const { child } of Object.values(responders)) await stopGroup(child);
    if (folder) removeFolder(folder);
  });

  test('each answer is the CGI answer to the same request', async () => {
    const page = 'filename=request.htm&%24%24INPUTFIELDNAME1=OwnerName&%24%24INPUTFIELDVALUE1=';
    const accepted = 'base=demo&BNUSERID=ALICE&BNPASSWORD=wonderland&Subject=One';
    const refused = 'base=traced&BNUSERID=ALICE&BNPASSWORD=wrong&Subject=Two';
    const asWebUser = 'base=demo&BNUSERID=REMOTE_USER&BNPASSWORD=&Subject=Three';
    const requests = [
      ['pageserve', cgiEnvironment('pageserve', `base=demo&${page}Ann`, { HTTP_X_MARK: 'first' })],
      ['pageserve', cgiEnvironment('pageserve', `base=traced&${page}Bo`, { REMOTE_USER: 'alice', AUTH_TYPE: 'Basic' })],
      ['pageserve', cgiEnvironment('pageserve', `base=other&${page}Cy`)],
      ['pageserve', cgiEnvironment('pageserve', `base=traced&${page}Di`, { HTTP_X_MARK: 'fourth' })],
      ['pageserve', postEnvironment('pageserve', `base=demo&${page}Ed&extra=1`, { REMOTE_USER: 'bob' }),
        `base=demo&${page}Ed&extra=1`],
      ['pageserve', cgiEnvironment('pageserve', 'base=nowhere&filename=request.htm')],
      ['pageserve', cgiEnvironment('pageserve', `base=traced&${page}Fay`, { SERVER_NAME: 'elsewhere' })],
      ['pageserve', cgiEnvironment('pageserve', `base=demo&${page}Gus`)],
      ['sitefind', cgiEnvironment('sitefind', 'base=demo&DOCUMENT_ROOT=..%2Fhtdocs%2Fdemo&searchstring=invoice&search=or')],
      ['sitefind', cgiEnvironment('sitefind', 'base=other&DOCUMENT_ROOT=..%2Fhtdocs%2Fdemo&searchstring=clerk+order&search=and',
        { REMOTE_USER: 'alice' })],
      ['sitefind', cgiEnvironment('sitefind', 'base=demo&searchstring=%3Cb%3E&search=or')],
      ['sitefind', cgiEnvironment('sitefind', 'base=demo&DOCUMENT_ROOT=%2Fetc&searchstring=root&search=or&debug=1')],
      ['formpost', postEnvironment('formpost', refused), refused],
      ['formpost', postEnvironment('formpost', refused, { HTTP_X_MARK: 'traced' }), refused],
      ['formpost', postEnvironment('formpost', accepted), accepted],
      // The web user's post needs no password; the same post without a login is refused.
      ['formpost', postEnvironment('formpost', asWebUser, { REMOTE_USER: 'alice', AUTH_TYPE: 'Basic' }), asWebUser],
      ['formpost', postEnvironment('formpost', asWebUser), asWebUser],
    ];
    // Interleaved: the programs and the sites alternate, twice over in a different order.
    const order = [...requests.keys()].sort((a, b) => (a % 3) - (b % 3) || a - b);
    for (const index of [...order, ...order.reverse()]) {
      const [program, env, input = ''] = requests[index];
      const answer = await throughResponder(responders[program].socket, { env, input });
      const direct = await runDirectly(path.join(site.cgiBin, program), { env, cwd: site.cgiBin, input });
      assert.equal(answer.toString('latin1'), direct.output.toString('latin1'), `request ${index} (${program})`);
      // The traced site's block shows the request's own environment.
      if (index === 3) assert.match(answer.toString('latin1'), /HTTP_X_MARK=fourth/);
    }
    for (const { child } of Object.values(responders)) assert.ok(!child.exited, 'the responder keeps serving');
  });
});
