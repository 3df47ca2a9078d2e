#!/usr/bin/env bash
# Runs one web test file with node's test runner: run_node_test.sh <test file>.
# Exits 77 (ctest's "skipped") when node is not installed, or when every test of the file skipped
# itself (a server or the browser is not installed), and the caller is not root; root is
# expected to have installed them (scripts/test does).
set -uo pipefail
if ! command -v node >/dev/null; then
  echo "node is not installed (Debian: apt-get install nodejs npm)"
  [ "$(id -u)" -eq 0 ] && exit 1
  exit 77
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
node --test --test-reporter=tap "$1" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && grep -q '^# pass 0$' "$log" && ! grep -q '^# skipped 0$' "$log"; then
  exit 77
fi
exit "$status"
