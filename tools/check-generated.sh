#!/usr/bin/env bash
# Fails when generated/printable_table.hpp differs from what the generator
# writes now. Needs `npm ci --prefix tools` to have run.
set -euo pipefail
cd "$(dirname "$0")/.."

fresh=$(mktemp)
trap 'rm -f "$fresh"' EXIT

node tools/generate-printable.mjs >"$fresh"
if ! diff -u generated/printable_table.hpp "$fresh"; then
  echo "generated/printable_table.hpp is stale or edited by hand; rebuild it from the repo root:" >&2
  echo "  node tools/generate-printable.mjs > generated/printable_table.hpp" >&2
  exit 1
fi
echo "generated/printable_table.hpp is up to date"
