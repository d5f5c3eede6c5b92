#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, Bullet, Recast/Detour, Dear
# ImGui) with Emscripten from Debian's source packages, into a cache folder
# keyed by each package's version and this script, so a later build reuses
# them. Prints nothing on a cache hit. Usage: tools/web_deps.sh PREFIX_DIR
set -euo pipefail
prefix="$(realpath -m "$1")"
declare -A version=([libsdl2]=2.26.5+dfsg-1 [bullet]=3.24+dfsg-2 [imgui]=1.86+ds-1
  [recastnavigation]=1.6.0+dfsg-3)
# The versions are in this script, so its hash and the compiler's version key the cache.
recipe="$( (cat "${BASH_SOURCE[0]}"; emcc --version | head -1) | sha256sum | cut -c1-12)"
stamp="$prefix/.built-$recipe"
[ -f "$stamp" ] && exit 0

jobs="${GAME_WEB_JOBS:-$(nproc)}"
work="$(dirname "$prefix")/src"
mkdir -p "$work"
log="$work/build.log"
: > "$log"
trap 'echo "Building the web libraries failed; the end of $log:"; tail -40 "$log"' ERR
# Emscripten's JavaScript passes need acorn, which Debian keeps in its own module folder.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# apt's own state for the source lists, so the system's sources stay as they are.
# Recast/Detour comes from unstable's source: bookworm's (and testing's) original
# tarball is not on the archive any more.
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
cat > "$apt_dir/sources.list" <<SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian sid main
SOURCES
apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=-"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")

echo "Building the web libraries into $prefix"
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"
apt-get "${apt_opts[@]}" update -qq
# The orig and debian tarballs named by the signed source index, their hashes
# checked, unpacked and patched as dpkg-source would (the archive no longer
# serves every .dsc). package -> unpacked source folder
fetch() {
  local package="$1" dir="$work/$1-${version[$1]}"
  if [ ! -d "$dir" ]; then
    local hashes
    hashes="$(apt-cache "${apt_opts[@]}" showsrc "$package" | awk -v want="${version[$package]}" '
      /^Version:/ { current = $2 } /^Checksums-Sha256:/ { take = (current == want); next }
      /^[^ ]/ { take = 0 } take && $3 !~ /\.dsc$/ { print $1, $3 }')"
    [ -n "$hashes" ] || { echo "No source of $package ${version[$package]} in the index" >&2; return 1; }
    local pool
    pool="$(apt-cache "${apt_opts[@]}" showsrc "$package" | awk '/^Directory:/ { print $2; exit }')"
    rm -rf "$dir.tmp" && mkdir -p "$dir.tmp"
    while read -r sum file; do
      [ -f "$work/$file" ] || curl -fsS -o "$work/$file" "http://deb.debian.org/debian/$pool/$file"
      echo "$sum  $work/$file" | sha256sum -c --quiet
      case "$file" in
        *.orig.tar.*) tar -xf "$work/$file" -C "$dir.tmp" --strip-components=1 ;;
        *.debian.tar.*) tar -xf "$work/$file" -C "$dir.tmp" ;;
      esac
    done <<< "$hashes"
    if [ -f "$dir.tmp/debian/patches/series" ]; then
      grep -v '^#' "$dir.tmp/debian/patches/series" | while read -r patch_file _; do
        [ -n "$patch_file" ] && patch -s -d "$dir.tmp" -p1 < "$dir.tmp/debian/patches/$patch_file"
      done
    fi
    mv "$dir.tmp" "$dir"
  fi
  echo "$dir"
}
release=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-O2 -DCMAKE_CXX_FLAGS=-O2
  -DCMAKE_INSTALL_PREFIX="$prefix" -G Ninja)

# SDL2: only what a browser page uses (video, events, audio, timers); the
# game's sticks are on the screen.
sdl="$(fetch libsdl2)"
emcmake cmake -S "$sdl" -B "$work/build-sdl2" "${release[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
  -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF \
  -DSDL_HIDAPI=OFF -DSDL_POWER=OFF >> "$log" 2>&1
cmake --build "$work/build-sdl2" -j "$jobs" >> "$log" 2>&1
cmake --install "$work/build-sdl2" >> "$log" 2>&1

# Bullet: the three libraries the game links, no demos, extras or tests.
bullet="$(fetch bullet)"
emcmake cmake -S "$bullet" -B "$work/build-bullet" "${release[@]}" -DBUILD_SHARED_LIBS=OFF \
  -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
  -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON >> "$log" 2>&1
cmake --build "$work/build-bullet" -j "$jobs" --target LinearMath BulletCollision BulletDynamics \
  >> "$log" 2>&1
mkdir -p "$prefix/include/bullet"
(cd "$bullet/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
find "$work/build-bullet" -name 'lib*.a' \( -name 'libLinearMath.a' -o -name 'libBulletCollision.a' \
  -o -name 'libBulletDynamics.a' \) -exec cp {} "$prefix/lib/" \;

# Recast, Detour and DetourCrowd.
recast="$(fetch recastnavigation)"
emcmake cmake -S "$recast" -B "$work/build-recast" "${release[@]}" -DRECASTNAVIGATION_DEMO=OFF \
  -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF -DBUILD_SHARED_LIBS=OFF >> "$log" 2>&1
cmake --build "$work/build-recast" -j "$jobs" --target Recast Detour DetourCrowd >> "$log" 2>&1
mkdir -p "$prefix/include/recastnavigation"
for part in Recast Detour DetourCrowd; do
  cp "$recast/$part/Include/"*.h "$prefix/include/recastnavigation/"
done
find "$work/build-recast" -name '*.a' \( -name 'libRecast*.a' -o -name 'libDetour*.a' \) \
  -exec cp {} "$prefix/lib/" \;

# Dear ImGui with its SDL2 and OpenGL ES 3 backends, as Debian's libimgui.a holds them.
imgui="$(fetch imgui)"
mkdir -p "$work/build-imgui" "$prefix/include/imgui/backends"
objects=()
for file in imgui imgui_draw imgui_tables imgui_widgets backends/imgui_impl_sdl \
  backends/imgui_impl_opengl3; do
  object="$work/build-imgui/$(basename "$file").o"
  em++ -O2 -std=c++17 -DIMGUI_IMPL_OPENGL_ES3 -I"$imgui" -I"$prefix/include/SDL2" \
    -c "$imgui/$file.cpp" -o "$object" &
  objects+=("$object")
done
wait
emar rcs "$prefix/lib/libimgui.a" "${objects[@]}"
cp "$imgui"/*.h "$prefix/include/imgui/"
cp "$imgui"/backends/imgui_impl_sdl.h "$imgui"/backends/imgui_impl_opengl3*.h \
  "$prefix/include/imgui/backends/"

touch "$stamp"
