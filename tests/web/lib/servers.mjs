// The three web servers, each started on a loopback port with the configuration of docs/config
// for a laid-out site, and stopped with every process it started.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { waitUntilServing } from './http.mjs';
import { fillConfig, findTool, freePort, isRoot, runGroup, runIds, runUser, sleep } from './site.mjs';

// Starts a process in its own process group, output into a log file.
export function startGroup(command, args, { log, ...options }) {
  const out = fs.openSync(log, 'a');
  const child = spawn(command, args, { detached: true, stdio: ['ignore', out, out], ...options });
  fs.closeSync(out);
  child.exited = false;
  child.on('exit', () => { child.exited = true; });
  return child;
}

// Ends the process group: TERM, then KILL after 5 s.
export async function stopGroup(child) {
  if (!child || child.exited) return;
  try { process.kill(-child.pid, 'SIGTERM'); } catch {}
  for (let i = 0; i < 50 && !child.exited; i++) await sleep(100);
  if (!child.exited) {
    try { process.kill(-child.pid, 'SIGKILL'); } catch {}
    for (let i = 0; i < 20 && !child.exited; i++) await sleep(100);
  }
}

export function placeholders(site, runDir, port) {
  return { SITE_ROOT: site.root, PORT: port, RUN_DIR: runDir, RUN_USER: runUser, RUN_GROUP: runGroup, MODULES: '/usr/lib/apache2/modules' };
}

// The run folder: logs, pid files, sockets; the servers' user writes there.
export function prepareRunDir(runDir) {
  fs.mkdirSync(runDir, { recursive: true, mode: 0o755 });
  if (isRoot) fs.chownSync(runDir, runIds.uid, runIds.gid);
}

export async function started(name, children, port, runDir) {
  try {
    await waitUntilServing(port, () => children.every((c) => !c.exited));
  } catch (error) {
    for (const child of children) await stopGroup(child);
    const logs = fs.readdirSync(runDir).filter((f) => f.endsWith('.log'))
      .map((f) => `${f}:\n${fs.readFileSync(path.join(runDir, f), 'utf8')}`).join('\n');
    throw new Error(`${name} did not start: ${error.message}\n${logs}`);
  }
  return { name, port, stop: async () => { for (const child of children) await stopGroup(child); } };
}

// Waits (at most 5 s) until every file is there.
export async function waitForFiles(files) {
  for (let i = 0; i < 50 && !files.every((file) => fs.existsSync(file)); i++) await sleep(100);
}

// nginx with the configurations of docs/config named in `configs` (the first is nginx's own),
// after `startBackends()` has started what it passes requests to (resolves to those processes).
export async function startNginx(site, runDir, configs, startBackends) {
  prepareRunDir(runDir);
  const port = await freePort();
  const values = placeholders(site, runDir, port);
  for (const name of configs) fs.writeFileSync(path.join(runDir, name), fillConfig(name, values));
  const backends = await startBackends();
  const server = startGroup(findTool('nginx'), ['-e', 'stderr', '-g', 'daemon off;', '-p', runDir, '-c', path.join(runDir, configs[0])],
    { log: path.join(runDir, 'nginx-out.log') });
  return started('nginx', [server, ...backends], port, runDir);
}

// A minimal environment for a server that hands its own on to the programs it starts.
export const serverEnv = { PATH: '/usr/sbin:/usr/bin:/sbin:/bin', LANG: 'C' };

// lighttpd with the configuration `config` of docs/config, in `env` (the tests' own by default).
export async function startLighttpd(site, runDir, config, env = undefined) {
  return startWithConfig('lighttpd', site, runDir, config, (file) => ['-D', '-f', file], { env });
}

// Apache httpd with the configuration `config` of docs/config and `extraConfig` after it.
export async function startApache(site, runDir, config, extraConfig = '') {
  return startWithConfig('apache', site, runDir, config, (file) => ['-f', file, '-DFOREGROUND'],
    { env: serverEnv, extraConfig });
}

async function startWithConfig(name, site, runDir, config, argsFor, { env, extraConfig = '' }) {
  prepareRunDir(runDir);
  const port = await freePort();
  const file = path.join(runDir, config);
  fs.writeFileSync(file, fillConfig(config, placeholders(site, runDir, port)) + extraConfig);
  const tool = name === 'apache' ? 'apache2' : name;
  const server = startGroup(findTool(tool), argsFor(file), { log: path.join(runDir, `${tool}-out.log`), env });
  return started(name, [server], port, runDir);
}

export const servers = [
  {
    name: 'lighttpd',
    tools: ['lighttpd'],
    packages: 'lighttpd',
    start: (site, runDir) => startLighttpd(site, runDir, 'lighttpd.conf'),
  },
  {
    name: 'nginx',
    tools: ['nginx', 'fcgiwrap'],
    packages: 'nginx-light fcgiwrap',
    async start(site, runDir) {
      return startNginx(site, runDir, ['nginx.conf', 'fastcgi-cgi.conf'], async () => {
        // fcgiwrap hands its own environment to every program: it starts with an empty one.
        const wrapper = startGroup('env', ['-i', findTool('fcgiwrap'), '-s', `unix:${runDir}/fcgiwrap.sock`],
          { log: path.join(runDir, 'fcgiwrap-out.log'), uid: runIds.uid, gid: runIds.gid });
        await waitForFiles([path.join(runDir, 'fcgiwrap.sock')]);
        return [wrapper];
      });
    },
  },
  {
    name: 'apache',
    tools: ['apache2'],
    packages: 'apache2',
    // `extraConfig`: lines appended to the shipped configuration, as an administrator adds them.
    start: (site, runDir, { extraConfig = '' } = {}) => startApache(site, runDir, 'apache2.conf', extraConfig),
  },
];
