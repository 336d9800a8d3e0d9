#!/usr/bin/env bash
# Installs, through apt-get, only the Debian packages that are missing.
#   scripts/install-deps.sh            what building and running the game needs
#   scripts/install-deps.sh --test     also what building and running the tests needs
#   scripts/install-deps.sh --assets   also what the asset generator needs
#   scripts/install-deps.sh --ci       also what .ci/run's sanitizer and fuzzing stages need
#   scripts/install-deps.sh --board    also what the leaderboard server (kavoryn-board) needs
#   scripts/install-deps.sh --package  also what make package needs: dpkg-dev, and the board's
#                                      libraries and em++ for kavoryn-board's package
#   scripts/install-deps.sh --web      also what the browser build and its page tests need
#   scripts/install-deps.sh --windows  also what the Windows build (MinGW-w64, Debian's sources of
#                                      SDL2), its packages (NSIS, zip) and its checks under Wine need
#                                      (--test includes it, so make test builds and checks it)
# Options combine: scripts/install-deps.sh --test --assets
set -euo pipefail

game=(build-essential cmake pkg-config
      libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev zlib1g-dev
      fonts-wine fonts-dejavu-core
      libcurl4-openssl-dev nlohmann-json3-dev) # submitting games to a board (--submit, submit_bests)
test=(libgtest-dev libgmock-dev libmpfr-dev xvfb xauth x11-xkb-utils xkb-data xdotool imagemagick x11-utils
      desktop-file-utils appstream groff-base dpkg-dev lintian git
      openbox # a window manager: under Xvfb fullscreen only resizes the window with one
      libgl1-mesa-dri libegl-mesa0 # OpenGL without a GPU: the glow's GPU path is tested on it
      libx11-dev libxtst-dev) # bench/latency.sh's probe: keys sent through XTest, the window's pixels read
# kavoryn-board: HTTP, JSON, SQLite, PostgreSQL's client, Argon2 for the players' keys, ICU
# for their names (NFC and lookalikes), Brotli for the browser build's files. cpp-httplib is the
# tests' client.
board=(libboost-dev libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libargon2-dev libicu-dev libbrotli-dev)
# Its tests and benchmark: a PostgreSQL server for a throw-away cluster, a real browser for the
# page, curl and wrk.
board_test=(postgresql chromium chromium-driver python3-selenium curl wrk)
assets=(libcairo2-dev libvorbis-dev libmp3lame-dev libpng-dev)
# The sanitizer and fuzzing stages of .ci/run: clang, its sanitizer and libFuzzer runtimes, and
# llvm-symbolizer for readable reports, and clang-format for the formatting check. Building,
# running or testing the game never needs them.
ci=(clang libclang-rt-dev llvm clang-format)
package=(dpkg-dev)
# The browser build: Debian's emscripten (no downloads on first use), stb_image for decoding PNG in
# the module, and headless Chromium driven through Selenium for the page tests. libstb-dev is also
# what the native test compares SDL_image's decoding against.
web_build=(emscripten libstb-dev nodejs)
web=("${web_build[@]}" chromium chromium-driver python3-selenium)

# The Windows game: MinGW-w64's posix-thread compilers, zlib built for it, dpkg-dev for
# apt-get source; NSIS and zip for its packages; Wine, Xvfb and xdotool for its checks.
windows=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev nlohmann-json3-dev cmake
         nsis zip wine64 xvfb xauth xdotool imagemagick x11-utils)

packages=("${game[@]}")
for option in "$@"; do
    case "$option" in
        --test) packages+=("${test[@]}" "${board[@]}" "${board_test[@]}" "${web[@]}") ;;
        --board) packages+=("${board[@]}") ;;
        --web) packages+=("${web[@]}") ;;
        --assets) packages+=("${assets[@]}") ;;
        --ci) packages+=("${ci[@]}") ;;
        --windows) packages+=("${windows[@]}") ;;
        --package) packages+=("${package[@]}" "${board[@]}" "${web_build[@]}") ;;
        *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
    esac
done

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
