#!/usr/bin/env bash
# Builds the .debs as a distribution would: its own build tree with Debian's layout (/usr/games)
# and Debian's hardening flags from dpkg-buildflags (fortified functions, strong stack protector,
# full RELRO with immediate binding), only the game, the board and the browser build the board
# serves (em++: scripts/install-deps.sh --package installs it), then CPack: kavoryn and
# kavoryn-board.
#   bash packaging/build-deb.sh <build folder>     (make package: build/deb)
# Prints the paths of the .debs it wrote, the game's then the board's, last. The flags add checks around calls and memory; none
# touches floating point: -O2 and -ffp-contract=off stay, and the package's tests replay the
# golden games with the packaged binary to show it computes what every other build computes.
set -euo pipefail

source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:?usage: build-deb.sh <build folder>}
mkdir -p "$build"
build=$(cd "$build" && pwd)

# From the source folder, so dpkg-buildflags's -ffile-prefix-map names it and the binary keeps no
# path of this machine.
cd "$source"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DKAVORYN_DEBIAN_LAYOUT=ON -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DKAVORYN_WEB_JOBS="${JOBS:-2}" \
    "${launcher[@]}" >"$build/configure.log"
# Both packages or none: a missing library or em++ stops here, not in a package without its files.
if grep -E 'kavoryn-board skipped|Browser build skipped' "$build/configure.log" >&2; then
    echo "build-deb.sh: scripts/install-deps.sh --package installs what is missing" >&2
    exit 1
fi
targets=(kavoryn kavoryn_docs kavoryn-board kavoryn_board_docs kavoryn_web)
# The browser build's own output goes to its log: a failure there names the step.
cmake --build "$build" -j "${JOBS:-2}" --target "${targets[@]}" >"$build/build.log" 2>&1 ||
    { tail -n 40 "$build/build.log" >&2; exit 1; }
rm -f "$build"/kavoryn_*.deb "$build"/kavoryn-board_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log")
ls "$build"/kavoryn_*.deb
ls "$build"/kavoryn-board_*.deb
