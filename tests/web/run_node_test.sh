#!/usr/bin/env bash
# Runs one web test file with node's test runner: run_node_test.sh <test file>.
# Exits 77 (ctest's "skipped") when node is not installed and the caller is not root; root is
# expected to have installed it (scripts/test does).
set -euo pipefail
if ! command -v node >/dev/null; then
  echo "node is not installed (Debian: apt-get install nodejs npm)"
  [ "$(id -u)" -eq 0 ] && exit 1
  exit 77
fi
exec node --test --test-reporter=spec "$1"
