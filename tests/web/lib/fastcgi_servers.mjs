// The three web servers started with their FastCGI configurations of docs/config: lighttpd and
// Apache (mod_fcgid) start the responders themselves, nginx passes to responders started
// beforehand with spawn-fcgi, in the programs' folder, as nginx-fastcgi.conf says.
import fs from 'node:fs';
import path from 'node:path';
import { prepareRunDir, serverEnv, startApache, startGroup, startLighttpd, startNginx, waitForFiles } from './servers.mjs';
import { findTool, isRoot, programs, runIds } from './site.mjs';

export const fastcgiServers = [
  {
    name: 'lighttpd',
    tools: ['lighttpd'],
    packages: 'lighttpd',
    // lighttpd hands the responders only the variables its configuration names.
    start: (site, runDir) => startLighttpd(site, runDir, 'lighttpd-fastcgi.conf', serverEnv),
  },
  {
    name: 'nginx',
    tools: ['nginx', 'spawn-fcgi'],
    packages: 'nginx-light spawn-fcgi',
    async start(site, runDir) {
      return startNginx(site, runDir, ['nginx-fastcgi.conf', 'fastcgi-responder.conf'], async () => {
        // As root the responders run as the servers' user, and the socket is theirs too.
        const ids = [String(runIds.uid), String(runIds.gid)];
        const ownership = isRoot ? ['-u', ids[0], '-g', ids[1], '-U', ids[0], '-G', ids[1]] : [];
        const responders = programs.map((program) => startGroup('env',
          ['-i', `SITEFIND_SETTINGS=${site.cgiBin}/sitefind.ini`, `FORMPOST_SETTINGS=${site.cgiBin}/formpost.ini`,
            findTool('spawn-fcgi'), '-n', '-s', path.join(runDir, `${program}.sock`), '-M', '0660', ...ownership,
            '-d', site.cgiBin, '--', path.join(site.cgiBin, program)],
          { log: path.join(runDir, `${program}-out.log`) }));
        await waitForFiles(programs.map((program) => path.join(runDir, `${program}.sock`)));
        return responders;
      });
    },
  },
  {
    name: 'apache',
    tools: ['apache2'],
    packages: 'apache2 libapache2-mod-fcgid',
    modules: ['mod_fcgid.so'],
    async start(site, runDir) {
      prepareRunDir(runDir);
      fs.mkdirSync(path.join(runDir, 'fcgid'), { recursive: true });
      if (isRoot) fs.chownSync(path.join(runDir, 'fcgid'), runIds.uid, runIds.gid);
      return startApache(site, runDir, 'apache2-fastcgi.conf');
    },
  },
];
