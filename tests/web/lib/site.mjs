// The example site laid out for a web server, the programs run directly, and the tools the web
// tests need. Paths come from the environment that ctest gives the tests.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

export const sourceDir = process.env.SITE_SOURCE_DIR;
export const binDir = process.env.SITE_CGI_BIN_DIR;
export const artifactDir = process.env.WEB_ARTIFACT_DIR ?? os.tmpdir();
export const isRoot = process.getuid() === 0;
export const programs = ['formpost', 'pageserve', 'sitefind'];

// The user the servers run as: www-data when the tests run as root, else the caller.
export const runUser = isRoot ? 'www-data' : os.userInfo().username;
export const runIds = isRoot ? userIds('www-data') : { uid: process.getuid(), gid: process.getgid() };
export const runGroup = groupName(runIds.gid);

function groupName(gid) {
  const line = fs.readFileSync('/etc/group', 'utf8').split('\n').find((l) => l.split(':')[2] === String(gid));
  return line ? line.split(':')[0] : String(gid);
}

function userIds(name) {
  const line = fs.readFileSync('/etc/passwd', 'utf8').split('\n').find((l) => l.startsWith(`${name}:`));
  if (!line) throw new Error(`no user ${name}`);
  const [, , uid, gid] = line.split(':');
  return { uid: Number(uid), gid: Number(gid) };
}

// The full path of a tool, looked up on PATH and in the system folders.
export function findTool(name) {
  const folders = [...(process.env.PATH ?? '').split(':'), '/usr/sbin', '/sbin', '/usr/bin'];
  for (const folder of folders) {
    const candidate = path.join(folder, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {}
  }
  return null;
}

// The tools' paths, or null after marking the test skipped. A missing tool fails the test when
// it runs as root: root is expected to have installed the packages (scripts/test does).
export function requireTools(t, tools, packages) {
  const found = tools.map(findTool);
  if (found.every(Boolean)) return found;
  const message = `${tools.filter((_, i) => !found[i]).join(', ')} missing; install with: ` +
    `apt-get install -y --no-install-recommends ${packages}`;
  if (isRoot) throw new Error(message);
  t.skip(message);
  return null;
}

// A new folder that the servers' user can read; removed by the returned function.
export function makeRunFolder(prefix) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), `site-web-${prefix}-`));
  fs.chmodSync(folder, 0o755);
  return folder;
}

export function removeFolder(folder) {
  fs.rmSync(folder, { recursive: true, force: true });
}

// Lays out the example site in `folder`/site with the examples' own script. With `recording`,
// each program in cgi-bin/ is a small shell script that notes the environment and working
// directory the server started it with, then runs the real program (`<name>.real`) in its
// place, so a test can run the same program directly with exactly that environment.
export function layOutSite(folder, { recording = false } = {}) {
  const site = path.join(folder, 'site');
  const result = spawnSync('bash', [path.join(sourceDir, 'examples/site/lay_out.sh'), binDir, site, runUser],
    { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`lay_out.sh failed: ${result.stderr}`);
  const cgiBin = path.join(site, 'cgi-bin');
  const records = path.join(folder, 'records');
  if (recording) {
    fs.mkdirSync(records, { mode: 0o777 });
    fs.chmodSync(records, 0o777);
    for (const name of programs) {
      fs.renameSync(path.join(cgiBin, name), path.join(cgiBin, `${name}.real`));
      fs.writeFileSync(path.join(cgiBin, name),
        '#!/bin/sh\n' +
        `env -0 > '${records}/${name}.env'\n` +
        `pwd > '${records}/${name}.cwd'\n` +
        `exec '${cgiBin}/${name}.real' "$@"\n`, { mode: 0o755 });
    }
  }
  return {
    root: site,
    cgiBin,
    htdocs: path.join(site, 'htdocs'),
    siteFolder: path.join(cgiBin, 'demo'),
    updateFolder: path.join(cgiBin, 'demo', 'BN_HTML_UPDATE'),
    records,
  };
}

// What the recording script noted for the program's last start: its environment and folder.
export function lastStart(site, name) {
  const env = {};
  for (const entry of fs.readFileSync(path.join(site.records, `${name}.env`), 'latin1').split('\0')) {
    if (!entry) continue;
    const at = entry.indexOf('=');
    const key = entry.slice(0, at);
    // The recording shell passes one value on; a second entry would make the direct run differ.
    if (key in env) throw new Error(`the server set ${key} twice`);
    env[key] = entry.slice(at + 1);
  }
  const cwd = fs.readFileSync(path.join(site.records, `${name}.cwd`), 'utf8').trim();
  delete env.PWD;  // set by the recording shell, not by the server
  return { env, cwd };
}

// Runs the real program as a web server runs it; resolves to its output bytes.
export function runDirectly(program, { env, cwd, input = '' }) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, [], { env, cwd, stdio: ['pipe', 'pipe', 'inherit'] });
    const chunks = [];
    child.stdout.on('data', (chunk) => chunks.push(chunk));
    child.on('error', reject);
    child.on('close', (status) => resolve({ status, output: Buffer.concat(chunks) }));
    // A program that reads no body may end before it is written.
    child.stdin.on('error', () => {});
    child.stdin.end(input);
  });
}

// The body of a CGI program's output: what follows the header's empty line.
export function cgiBody(output) {
  const at = output.indexOf('\r\n\r\n');
  if (at < 0) throw new Error(`no CGI header in ${JSON.stringify(output.toString('latin1').slice(0, 80))}`);
  return output.subarray(at + 4);
}

// The files of the update folder.
export function postedFiles(site) {
  return fs.existsSync(site.updateFolder) ? fs.readdirSync(site.updateFolder).sort() : [];
}

// A posted-form file's entries (the texts between <HTML_INPUT> and </HTML_INPUT>).
export function postedEntries(file) {
  const bytes = fs.readFileSync(file);
  if (bytes[0] !== 0xff || bytes[1] !== 0xfe) throw new Error(`${file} has no byte-order mark`);
  const text = bytes.subarray(2).toString('utf16le');
  return [...text.matchAll(/<HTML_INPUT>([\s\S]*?)<\/HTML_INPUT>\n\r/g)].map((m) => m[1]);
}

// The stored text of a user in the site's password file.
export function storedPassword(site, userId) {
  const text = fs.readFileSync(path.join(site.siteFolder, 'Passwrd')).subarray(2).toString('utf16le');
  const line = text.split('\r\n').find((l) => l.startsWith(`${userId}\t`));
  return line.slice(userId.length + 1);
}

// A port on 127.0.0.1 that nothing listens on right now.
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A configuration of docs/config with its placeholders filled in.
export function fillConfig(name, values) {
  let text = fs.readFileSync(path.join(sourceDir, 'docs/config', name), 'utf8');
  for (const [key, value] of Object.entries(values)) text = text.replaceAll(`@${key}@`, String(value));
  return text;
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
