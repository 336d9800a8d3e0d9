#!/usr/bin/env bash
# make package's game .deb, built as packaging/build-deb.sh builds it: its file list and dependencies,
# lintian's verdict (no error or warning, also with --pedantic), Debian's hardening in its
# binary, the binary stripped with its build ID kept, and the packaged binary replaying the
# golden games to the results every other build gets.
#   bash tests/install/check-package.sh <package build folder> <source folder>
# Needs dpkg-dev and lintian (scripts/install-deps.sh --test). The build folder is kept between
# runs, so only the first one compiles the whole game.
set -uo pipefail

build=${1:?usage: check-package.sh <package build folder> <source folder>}
source=$(realpath "${2:?usage: check-package.sh <package build folder> <source folder>}")
work=$(mktemp -d /tmp/kavoryn-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
for tool in dpkg-buildflags lintian readelf; do
    command -v "$tool" >/dev/null || { echo "check-package: $tool is missing (scripts/install-deps.sh --test)"; exit 1; }
done

# The game's .deb; check-board-package.sh checks the board's, written beside it.
deb=$(bash "$source/packaging/build-deb.sh" "$build" 2>"$work/build.log" | grep '/kavoryn_[^/]*\.deb$')
[[ -f "$deb" ]] || { cat "$work/build.log"; echo "FAILED: no .deb written"; exit 1; }
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
version=$(head -n 1 "$source/VERSION")

# --- what it holds ---
files=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
app=org.kavoryn.kavoryn
for path in /usr/games/kavoryn /usr/share/applications/$app.desktop /usr/share/metainfo/$app.metainfo.xml \
    /usr/share/man/man6/kavoryn.6.gz /usr/share/icons/hicolor/48x48/apps/kavoryn.png \
    /usr/share/games/kavoryn/images/Vyx.png /usr/share/games/kavoryn/sounds/fire_normal.wav \
    /usr/share/doc/kavoryn/copyright /usr/share/doc/kavoryn/changelog.gz /usr/share/doc/kavoryn/changelog.Debian.gz \
    /usr/share/lintian/overrides/kavoryn; do
    check "the package holds $path" grep -qx "$path" <<<"$files"
done
check "every file under /usr" test -z "$(grep -v '^/usr\(/\|$\)' <<<"$files" | grep -v '^/$')"
check "nothing in /usr/bin: a game goes to /usr/games" test -z "$(grep '^/usr/bin/.' <<<"$files")"
check "no score files" test -z "$(grep 'Score\.txt' <<<"$files")"
check "no test or benchmark binaries" test -z "$(grep -E 'kavoryn_(tests|bench|assetgen)' <<<"$files")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libfontconfig1 libstdc++6 libc6; do
    check "Depends names $library" grep -q "\b$library\b" <<<"$depends"
done
check "Depends names a font for the texts" grep -q "fonts-wine" <<<"$depends"
check "Depends leaves ICU out: only the board compares names" test -z "$(grep -o 'libicu[0-9]*' <<<"$depends")"
check "the package is called kavoryn" test "$(dpkg-deb -f "$deb" Package)" = kavoryn
check "its version is VERSION's, revision 1 ($(dpkg-deb -f "$deb" Version))" test "$(dpkg-deb -f "$deb" Version)" = "$version-1"
check "in the games section" test "$(dpkg-deb -f "$deb" Section)" = games

# --- lintian: errors and warnings fail; the informational tags left are printed ---
check_lintian "$deb" "$work"

# --- the binary: hardened, stripped, its build ID kept ---
dpkg-deb -x "$deb" "$work/root"
game=$work/root/usr/games/kavoryn
check_hardened "$game" '__[a-z]*printf_chk' "$source"

# --- the Debian files ---
zcat "$work/root/usr/share/doc/kavoryn/changelog.Debian.gz" >"$work/changelog.Debian"
check "changelog.Debian parses, for this version" \
    test "$(dpkg-parsechangelog -l "$work/changelog.Debian" -S Version)" = "$version-1"
check "changelog.gz is the players' changelog, with this version" \
    grep -q "^## \[$version\] - " <(zcat "$work/root/usr/share/doc/kavoryn/changelog.gz")
copyright=$work/root/usr/share/doc/kavoryn/copyright
check "copyright: machine-readable format" grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$copyright"
check "copyright: everything MIT" grep -qx "License: MIT" "$copyright"
check "copyright: the license's text" grep -q "Permission is hereby granted, free of charge" "$copyright"

# --- the packaged binary computes what every build computes: the golden replays verify ---
mkdir -p "$work/start"
for replay in "$source"/tests/replays/*.kvr; do
    (cd "$work/start" && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/xdg" \
        "$game" --verify "$replay" >"$work/verify" 2>&1)
    check "the packaged binary verifies $(basename "$replay") ($(cat "$work/verify"))" test $? -eq 0
done
check "the packaged binary played from the installed data" \
    test "$(readlink "$work/xdg/kavoryn/images")" = "$work/root/usr/share/games/kavoryn/images"

finish_checks
