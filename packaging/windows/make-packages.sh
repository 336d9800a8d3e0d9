#!/usr/bin/env bash
# The Windows game's two packages, from a built build-windows/ (make windows-package):
#   kavoryn-<version>-windows-x64.zip        portable: kavoryn.exe, data/, the licences; unpack, run
#   kavoryn-<version>-windows-x64-setup.exe  NSIS installer: Program Files, a Start-menu entry with
#                                            the game's icon, an uninstaller
#   bash packaging/windows/make-packages.sh [build-windows]
# The same bytes from the same build: file times are the last commit's, entries sorted.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(realpath "${1:-build-windows}")
version=$(head -n 1 "$source_dir/VERSION")
deps=$(bash "$source_dir/scripts/windows-deps.sh")
stage="$build/package/Kavoryn"
zip_name="kavoryn-$version-windows-x64.zip"
setup_name="kavoryn-$version-windows-x64-setup.exe"

[[ -f "$build/kavoryn.exe" ]] || { echo "make-packages.sh: no $build/kavoryn.exe (make windows)" >&2; exit 1; }
rm -rf "$build/package"
mkdir -p "$stage/data"
cp "$build/kavoryn.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage/kavoryn.exe"
cp -r "$source_dir/data/images" "$source_dir/data/sounds" "$stage/data/"
# Windows' Notepad reads either line end; the licences keep their own bytes.
cp "$source_dir/LICENSE" "$stage/LICENSE.txt"
{
    echo "Kavoryn for Windows links these libraries statically; their licences follow."
    echo "SDL2, SDL2_image, SDL2_ttf, SDL2_mixer, FreeType and HarfBuzz are built from Debian's source packages:"
    sed 's/^/  /' "$deps/versions.txt" | tr ';' '\n'
    for notice in "$deps"/notices/*.copyright /usr/share/doc/libz-mingw-w64/copyright \
        /usr/share/doc/gcc-mingw-w64-base/copyright /usr/share/doc/mingw-w64-common/copyright; do
        printf '\n==== %s ====\n\n' "$(basename "$(dirname "$notice")")/$(basename "$notice")"
        cat "$notice"
    done
} >"$stage/THIRD-PARTY-NOTICES.txt"
# The installer's and the Start-menu entry's icon, from the game's own sizes.
convert "$source_dir"/data/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/kavoryn.png \
    "$build/package/kavoryn.ico"
cp "$build/package/kavoryn.ico" "$stage/"

stamp=$(git -C "$source_dir" log -1 --format=%cd --date=format:%Y%m%d%H%M.%S 2>/dev/null || date +%Y%m%d%H%M.%S)
find "$stage" -exec touch -h -t "$stamp" {} +
rm -f "$build/$zip_name"
(cd "$build/package" && find Kavoryn | LC_ALL=C sort | zip -q -X -D "$build/$zip_name" -@)

makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$build/package/kavoryn.ico" \
    -DOUTFILE="$build/$setup_name" "$here/kavoryn.nsi"
ls -l "$build/$zip_name" "$build/$setup_name" | awk '{ print "make-packages.sh: " $9 " " $5 " bytes" }'
