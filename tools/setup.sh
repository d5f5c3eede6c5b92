#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any are missing.
# Sourced by ./run and ./test.
set -euo pipefail
# GAME_PACKAGES_FILE names another list (tools/web_packages.txt for the web build).
packages_file="${GAME_PACKAGES_FILE:-$(dirname "${BASH_SOURCE[0]}")/packages.txt}"
missing=()
while read -r package; do
  [ -z "$package" ] && continue
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done < "$packages_file"
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi
