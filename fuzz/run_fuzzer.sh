#!/usr/bin/env bash
# Runs one fuzzer from its seed corpus.
# usage: run_fuzzer.sh FUZZER_BINARY [LIBFUZZER OPTIONS...]
# The corpus folder is thrown away afterwards unless FUZZ_CORPUS names one to keep and grow.
set -euo pipefail
fuzzer=$1
shift
here="$(cd "$(dirname "$0")" && pwd)"
content="$here/../content"
dict="$here/json.dict"
bounds=()
# Seeds: the real content where there is some, hand-made files beside the harnesses otherwise.
case "$(basename "$fuzzer")" in
  scene_check_fuzz) seeds=("$content/scenes/opening.json" "$content/scenes/loading.json"
                           "$content/templates"/*.json) ;;
  settings_fuzz) seeds=("$content/settings.json") ;;
  json_doc_fuzz) seeds=("$content/scenes/opening.json" "$content/settings.json"
                        "$content/materials.json" "$here/seeds/json"/*) ;;
  pref_store_fuzz) seeds=("$here/seeds/pref_store"/*) ;;
  input_script_fuzz) seeds=("$here/seeds/input_script"/*) ;;
  nav_cache_fuzz) seeds=("$here/seeds/nav_cache"/*) ;;
  # A decoded sound is bounded well below this; a larger allocation is a fault.
  sound_file_fuzz) seeds=("$here/seeds/sound_file"/*); dict="$here/wav.dict"
                   bounds=(-malloc_limit_mb=512) ;;
  *) echo "run_fuzzer.sh: no seeds for $fuzzer" >&2; exit 2 ;;
esac
if [ -n "${FUZZ_CORPUS:-}" ]; then
  corpus=$FUZZ_CORPUS
  mkdir -p "$corpus"
else
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
fi
cp "${seeds[@]}" "$corpus"/
# A fixed seed makes a short run the same run every time; crashes land in the current folder.
# Entropic scheduling costs more than a run of these harnesses, with their large coverage.
"$fuzzer" -seed=1 -entropic=0 -max_len=65536 -timeout=20 -dict="$dict" \
  "${bounds[@]}" -artifact_prefix="$PWD/" "$@" "$corpus"
