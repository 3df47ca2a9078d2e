// Two servers on one site folder: formpost runs from two working directories whose site folders
// are bind mounts of the same folder, as two web servers share a site folder on a network file
// system. Two groups of concurrent posts must each leave their own complete posted-form file.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  binDir, cgiBody, findTool, isRoot, layOutSite, makeRunFolder, postedEntries, postedFiles, removeFolder,
  runDirectly,
} from './lib/site.mjs';

const postsPerServer = 60;
const inFlightPerServer = 12;
const skip = (!isRoot && 'bind mounts need root') || (!findTool('mount') && 'mount not installed');

let folder;
let site;
const mounted = [];

before(() => {
  if (skip) return;
  folder = makeRunFolder('scaling');
  site = layOutSite(folder);
  for (const server of ['server-a', 'server-b']) {
    const siteFolder = path.join(folder, server, 'demo');
    fs.mkdirSync(siteFolder, { recursive: true });
    const result = spawnSync('mount', ['--bind', site.siteFolder, siteFolder], { encoding: 'utf8' });
    if (result.status !== 0) throw new Error(`mount --bind failed: ${result.stderr}`);
    mounted.push(siteFolder);
  }
});

after(() => {
  for (const siteFolder of mounted) spawnSync('umount', [siteFolder]);
  if (folder && mounted.every((siteFolder) => !fs.existsSync(path.join(siteFolder, 'Passwrd')))) {
    removeFolder(folder);
  }
});

function post(server, number) {
  const body = `base=demo&BNUSERID=ALICE&BNPASSWORD=wonderland&post=${server}-${number}`;
  return runDirectly(path.join(binDir, 'formpost'), {
    cwd: path.join(folder, server),
    input: body,
    env: {
      REQUEST_METHOD: 'POST', CONTENT_LENGTH: String(Buffer.byteLength(body)),
      CONTENT_TYPE: 'application/x-www-form-urlencoded', SERVER_NAME: 'localhost', REMOTE_HOST: server,
    },
  });
}

// Runs the server's posts, `inFlightPerServer` at a time.
async function postAll(server) {
  const bodies = [];
  let next = 0;
  const worker = async () => {
    while (next < postsPerServer) bodies.push((await post(server, next++)).output);
  };
  await Promise.all(Array.from({ length: inFlightPerServer }, worker));
  return bodies;
}

test('concurrent posts through two mounts of one site folder each leave their own file', { skip }, async () => {
  const answers = (await Promise.all([postAll('server-a'), postAll('server-b')])).flat();
  for (const answer of answers) assert.match(cgiBody(answer).toString(), /Form posted !/);

  const names = postedFiles(site);
  assert.equal(names.length, 2 * postsPerServer, `left in the update folder: ${names.join(' ')}`);
  const seen = new Set();
  for (const name of names) {
    assert.match(name, /^BNC[0-9A-F]+\.tmp$/, 'no partial file stays behind');
    const entries = postedEntries(path.join(site.updateFolder, name));
    const marker = entries.find((entry) => entry.startsWith('post='));
    assert.ok(marker, `${name}: ${entries.join(' ')}`);
    const server = marker.match(/^post="(server-[ab])-\d+"$/)[1];
    assert.equal(entries.at(-1), `REMOTE_HOST=${server}`, `${name} is complete`);
    seen.add(marker);
  }
  assert.equal(seen.size, 2 * postsPerServer, 'every post is in a file of its own');
});
