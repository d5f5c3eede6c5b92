#!/usr/bin/env bash
# Runs one fuzzer from its seeds in a throw-away corpus folder, so the seeds stay as committed.
# usage: run_fuzzer.sh FUZZER [LIBFUZZER OPTIONS...] -- SEED_FILE_OR_FOLDER...
set -euo pipefail
fuzzer=$1
shift
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
[ $# -gt 0 ] && shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for seed in "$@"; do
  if [ -d "$seed" ]; then cp "$seed"/* "$work"/; else cp "$seed" "$work"/; fi
done
dict="$(dirname "$0")/json.dict"
# A fixed seed makes a short run the same run every time; crashes land in the build folder.
# Entropic scheduling costs more than a run of these harnesses, with their large coverage.
"$fuzzer" -seed=1 -entropic=0 -max_len=65536 -timeout=20 -dict="$dict" -artifact_prefix="$PWD/" \
  "${options[@]}" "$work"
