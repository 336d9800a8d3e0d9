#!/usr/bin/env bash
# Installs, through apt-get, only the Debian packages that are missing.
#   scripts/install-deps.sh            what building, running and testing the game needs
#   scripts/install-deps.sh --assets   also what the asset generator needs
set -euo pipefail

packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev
          libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev
          fonts-wine fonts-dejavu-core xvfb xauth x11-xkb-utils xkb-data xdotool imagemagick x11-utils)
packages+=(openbox) # a window manager: fullscreen under Xvfb only resizes the window with one
if [[ "${1:-}" == "--assets" ]]; then
    packages+=(libcairo2-dev libvorbis-dev libmp3lame-dev libpng-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "Not root and no sudo: install ${missing[*]} by hand." >&2; exit 1; }
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# A fresh machine has no package lists; an old list may name versions that are gone.
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
