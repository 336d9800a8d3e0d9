#!/usr/bin/env bash
# Builds the .deb as a distribution would: its own build tree with Debian's layout (/usr/games)
# and Debian's hardening flags from dpkg-buildflags (fortified functions, strong stack protector,
# full RELRO with immediate binding), only the game built, then CPack.
#   bash packaging/build-deb.sh <build folder>     (make package: build/deb)
# Prints the path of the .deb it wrote, last. The flags add checks around calls and memory; none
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
    "${launcher[@]}" >"$build/configure.log"
cmake --build "$build" -j "${JOBS:-2}" --target kavoryn kavoryn_docs >"$build/build.log"
rm -f "$build"/kavoryn_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log")
ls "$build"/kavoryn_*.deb
