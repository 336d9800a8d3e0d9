#!/usr/bin/env bash
# Cross-builds the Windows game's libraries (SDL2, SDL2_image, SDL2_ttf with FreeType and HarfBuzz,
# SDL2_mixer) statically from Debian's own source packages, into a cache folder outside the tree:
#   scripts/windows-deps.sh            prints the folder (builds it first when missing)
# The folder is named for the packages' versions, the cross compiler's and this script's: it is
# built again only when one of them changes. JOBS (4) sets the build's parallelism.
#
# The sources come through apt-get with a private configuration (its own sources list, package
# lists and cache in a scratch folder): the machine's sources are never edited, so nothing is
# left behind by an interrupted run and nobody else's apt-get sees the extra line meanwhile. The
# source packages are checked as apt always checks them: the Sources index is signed by the
# archive's key, each .dsc, tarball and patch is checked against the hashes listed there.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-4}
host=x86_64-w64-mingw32
toolchain="$here/cmake/MinGW64Toolchain.cmake"

# The binary packages whose sources we take: the source version follows the installed or
# candidate binary, so the Windows game links what the Linux game links.
binaries=(libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfreetype-dev libharfbuzz-dev)

version_of() { apt-cache policy "$1" | awk '/Candidate:/ { print $2 }'; }

stamp=""
for b in "${binaries[@]}"; do stamp+="$b=$(version_of "$b");"; done
stamp+="gcc=$(${host}-g++-posix -dumpfullversion);"
stamp+="script=$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)"
hash=$(printf '%s' "$stamp" | sha256sum | cut -c1-16)
cache=${KAVORYN_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/kavoryn-windows-deps}
prefix="$cache/$hash"

if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

log() { echo "windows-deps: $*" >&2; }
log "building into $prefix"
work=$(mktemp -d "${TMPDIR:-/tmp}/kavoryn-windows-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
# One version at a time: the older builds go (they are only ever rebuilt, never reused).
find "$cache" -mindepth 1 -maxdepth 1 -type d ! -name "$hash" -exec rm -rf {} + 2>/dev/null || true
rm -rf "$prefix"
mkdir -p "$prefix"

# ---- the sources, through a private apt configuration ----
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
# Every enabled Debian archive stanza of the machine's own sources, as deb-src (deb822 files).
for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /URIs:[^\n]*debian\.org/ && /Types:[^\n]*deb([ \n]|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
        "$f" >>"$apt_dir/sources.list.d/debian-src.sources"
done
# ... and the one-line ones.
: >"$apt_dir/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$f" ]] || continue
    sed -n -E 's/^deb (\[[^]]*\] )?(\S*debian\.org\S*)(.*)$/deb-src \1\2\3/p' "$f" >>"$apt_dir/sources.list"
done
if [[ ! -s "$apt_dir/sources.list" && ! -s "$apt_dir/sources.list.d/debian-src.sources" ]]; then
    log "no Debian archive found in /etc/apt's sources"
    exit 1
fi
apt_opts=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
          -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
          -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
apt-get "${apt_opts[@]}" -q update >&2

src="$work/src"
mkdir -p "$src"
for b in "${binaries[@]}"; do
    (cd "$src" && apt-get "${apt_opts[@]}" -q source "$b=$(version_of "$b")" >&2)
done
find_src() { find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

# ---- the builds ----
cmake_build() {
    local name=$1 dir=$2
    shift 2
    log "building $name"
    cmake -S "$dir" -B "$work/build-$name" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DKAVORYN_WINDOWS_DEPS="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_SHARED_LIBS=OFF -DZLIB_LIBRARY=/usr/$host/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$host/include "$@" >"$work/$name.log" 2>&1 || { cat "$work/$name.log" >&2; exit 1; }
    cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 || { tail -50 "$work/$name.log" >&2; exit 1; }
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || { tail -50 "$work/$name.log" >&2; exit 1; }
}

start=$SECONDS
# The font stack first: FreeType without HarfBuzz, HarfBuzz on it (as Debian layers them).
cmake_build freetype "$(find_src freetype)" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON
cmake_build harfbuzz "$(find_src harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GOBJECT=OFF
cmake_build sdl2 "$(find_src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_build sdl2-image "$(find_src libsdl2-image)" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JXL=OFF
cmake_build sdl2-ttf "$(find_src libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON
# The built-in Ogg Vorbis and MP3 decoders (stb_vorbis, dr_mp3): no further libraries.
cmake_build sdl2-mixer "$(find_src libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON
log "built in $((SECONDS - start)) s with -j $jobs"

# The licences of what the game links, for the package's third-party notices.
mkdir -p "$prefix/notices"
for b in libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype harfbuzz; do
    d=$(find_src "$b")
    cp "$d/debian/copyright" "$prefix/notices/$b.copyright"
done
printf '%s\n' "$stamp" >"$prefix/versions.txt"
touch "$prefix/.complete"
echo "$prefix"
