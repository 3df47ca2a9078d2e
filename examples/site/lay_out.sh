#!/usr/bin/env bash
# Lays out a runnable copy of the example site, as it is deployed behind a web server:
#
#   lay_out.sh <folder of the built programs> <destination> [<user the server runs as>]
#
#   <destination>/htdocs/            the published pages (the web server's document root)
#   <destination>/cgi-bin/           formpost, pageserve, sitefind; the programs start here;
#                                    sitefind.ini lets the search form choose ../htdocs/demo
#   <destination>/cgi-bin/demo/      the site folder named by "base=demo": allow-list, valid-users
#                                    list, password file, htmlpath, update folder BN_HTML_UPDATE
#   <destination>/htpasswd           web logins for the Basic-auth area
#
# Run by root with a user, the site folder is handed to that user, so that the programs, run by
# the web server as that user, can write posted forms into the update folder.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: lay_out.sh <folder of the built programs> <destination> [<user>]" >&2
  exit 2
fi
bin=$1
dest=$2
user=${3:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

for program in formpost pageserve sitefind; do
  [ -x "$bin/$program" ] || { echo "lay_out.sh: $bin/$program is missing; build it first" >&2; exit 1; }
done

mkdir -p "$dest/cgi-bin"
chmod 0755 "$dest"
cp -R "$here/htdocs" "$dest/"
cp -R "$here/cgi-bin/demo" "$here/cgi-bin/sitefind.ini" "$dest/cgi-bin/"
cp "$here/htpasswd" "$dest/htpasswd"
for program in formpost pageserve sitefind; do
  install -m 0755 "$bin/$program" "$dest/cgi-bin/$program"
done
mkdir -p "$dest/cgi-bin/demo/BN_HTML_UPDATE"
if [ -n "$user" ] && [ "$(id -u)" -eq 0 ]; then
  chown -R "$user:" "$dest/cgi-bin/demo"
fi
