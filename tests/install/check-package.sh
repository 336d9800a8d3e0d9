#!/usr/bin/env bash
# make package's .deb, built by CPack into a temporary folder: its file list and its dependencies.
#   bash tests/install/check-package.sh <build folder>
set -uo pipefail

build=$(realpath "${1:?usage: check-package.sh <build folder>}")
work=$(mktemp -d /tmp/kavoryn-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; echo "FAILED: cpack"; exit 1; }
deb=$(ls "$work"/*.deb 2>/dev/null | head -1)
[[ -n "$deb" ]] || { cat "$work/cpack.log"; echo "FAILED: no .deb written"; exit 1; }
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

files=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
for path in /usr/bin/kavoryn /usr/share/applications/org.kavoryn.Kavoryn.desktop \
    /usr/share/metainfo/org.kavoryn.Kavoryn.metainfo.xml /usr/share/man/man6/kavoryn.6 \
    /usr/share/icons/hicolor/48x48/apps/kavoryn.png /usr/share/kavoryn/images/Vyx.png \
    /usr/share/kavoryn/sounds/fire_normal.wav; do
    check "the package holds $path" grep -qx "$path" <<<"$files"
done
check "every file under /usr" test -z "$(grep -v '^/usr\(/\|$\)' <<<"$files" | grep -v '^/$')"
check "no score files" test -z "$(grep 'Score\.txt' <<<"$files")"
check "no test or benchmark binaries" test -z "$(grep -E 'kavoryn_(tests|bench|assetgen)' <<<"$files")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libfontconfig1 libstdc++6 libc6; do
    check "Depends names $library" grep -q "\b$library\b" <<<"$depends"
done
check "Depends names a font for the texts" grep -q "fonts-wine" <<<"$depends"
check "the package is called kavoryn" test "$(dpkg-deb -f "$deb" Package)" = kavoryn

finish_checks
