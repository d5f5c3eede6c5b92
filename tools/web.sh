#!/usr/bin/env bash
# The web build: installs what it needs, builds the libraries once (cached in
# build/web-deps, keyed by their versions), then the game with Emscripten into
# build/web/site, and prints the download's size. With --serve [PORT] it then
# serves that folder on 127.0.0.1 (default port 8080) for a local browser;
# with --test it runs the phone test in headless Chromium (ctest).
set -euo pipefail
cd "$(dirname "$0")/.."
GAME_PACKAGES_FILE=tools/web_packages.txt source tools/setup.sh
# Emscripten's JavaScript passes need acorn, which Debian keeps in its own module folder.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

deps="${GAME_WEB_DEPS_DIR:-build/web-deps}"
tools/web_deps.sh "$deps/prefix"
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DGAME_WEB_DEPS="$(realpath "$deps/prefix")" > /dev/null
cmake --build build/web

# The phone test's DevTools driver (ctest --test-dir build/web runs it). Debian's
# nodejs comes without npm; another Node.js may bring its own.
if ! command -v npm > /dev/null; then
  echo "Installing: npm"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm
fi
if [ ! web/test/node_modules/.package-lock.json -nt web/test/package-lock.json ]; then
  npm ci --prefix web/test --no-audit --no-fund --loglevel=error
fi

site=build/web/site
size() { gzip -9 -c "$1" | wc -c; }
wasm=$(size "$site/index.wasm")
data=$(size "$site/index.data")
script=$(size "$site/index.js")
echo "download, gzip -9: wasm $((wasm / 1024)) KiB, data $((data / 1024)) KiB, js $((script / 1024)) KiB," \
  "total $(((wasm + data + script) / 1024)) KiB"

if [ "${1:-}" = "--test" ]; then
  exec ctest --test-dir build/web --output-on-failure
fi
if [ "${1:-}" = "--serve" ]; then
  port="${2:-8080}"
  echo "Serving $site on http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
fi
