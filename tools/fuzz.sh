#!/usr/bin/env bash
# Fuzzes for longer than ./test does: tools/fuzz.sh [SECONDS [FUZZER...]]
# Default: 600 s for each of scene_check_fuzz, settings_fuzz, pref_store_fuzz, input_script_fuzz,
# json_doc_fuzz, nav_cache_fuzz, sound_file_fuzz.
# Corpora grow in build/fuzz/corpus/NAME across runs; a crash is saved as crash-* in build/fuzz,
# and `build/fuzz/fuzz/NAME crash-...` replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
seconds=${1:-600}
[ $# -gt 0 ] && shift
fuzzers=("$@")
[ ${#fuzzers[@]} -eq 0 ] && fuzzers=(scene_check_fuzz settings_fuzz pref_store_fuzz input_script_fuzz json_doc_fuzz
                                 nav_cache_fuzz sound_file_fuzz)
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGAME_FUZZ=ON \
  > /dev/null
cmake --build build/fuzz --target fuzzers
cd build/fuzz
for name in "${fuzzers[@]}"; do
  echo "== $name for $seconds s"
  FUZZ_CORPUS="$PWD/corpus/$name" ../../fuzz/run_fuzzer.sh "fuzz/$name" \
    -max_total_time="$seconds" -print_final_stats=1
done
