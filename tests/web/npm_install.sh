#!/usr/bin/env bash
# Installs the browser driver from the lockfile into a folder of the build:
# npm_install.sh <source folder with package.json> <destination>.
# Exits 77 (skipped) when npm is not installed and the caller is not root.
set -euo pipefail
source=$1
destination=$2
if ! command -v npm >/dev/null; then
  echo "npm is not installed (Debian: apt-get install npm)"
  [ "$(id -u)" -eq 0 ] && exit 1
  exit 77
fi
mkdir -p "$destination"
cp "$source/package.json" "$source/package-lock.json" "$destination/"
cd "$destination"
# Already installed from this very lockfile: nothing to do.
if [ -f node_modules/.package-lock.json ] && cmp -s package-lock.json .installed-lock.json; then
  exit 0
fi
npm ci --no-audit --no-fund
cp package-lock.json .installed-lock.json
