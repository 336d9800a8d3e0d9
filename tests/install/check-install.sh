#!/usr/bin/env bash
# make install's tree, under a temporary DESTDIR: every file in its place, the desktop entry and
# the metainfo validated (pedantically, without a single note), the version the same everywhere,
# the icons at their sizes, the man page clean, and the installed binary playing from its
# per-user folder.
#   bash tests/install/check-install.sh <build folder> <source folder>
# Needs desktop-file-utils, appstream and groff-base (scripts/install-deps.sh --test).
set -uo pipefail

build=$(realpath "${1:?usage: check-install.sh <build folder> <source folder>}")
source=$(realpath "${2:?usage: check-install.sh <build folder> <source folder>}")
work=$(mktemp -d /tmp/kavoryn-install-XXXXXX)
# cmake --install rewrites the build's install_manifest.txt, which make uninstall reads: keep the
# one a real make install left.
manifest=$build/install_manifest.txt
[[ -f "$manifest" ]] && cp "$manifest" "$work/manifest"
restore() {
    if [[ -f "$work/manifest" ]]; then cp "$work/manifest" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$work"
}
trap restore EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
for tool in desktop-file-validate appstreamcli groff; do
    command -v "$tool" >/dev/null || { echo "check-install: $tool is missing (scripts/install-deps.sh --test)"; exit 1; }
done

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "FAILED: cmake --install"; exit 1; }
usr=$root/usr
app=org.kavoryn.kavoryn
version=$(head -n 1 "$source/VERSION")

# --- every file in its place ---
check "the binary" test -x "$usr/bin/kavoryn"
for folder in images sounds; do
    expected=$(cd "$source/data/$folder" && find . -type f | sort)
    installed=$(cd "$usr/share/kavoryn/$folder" 2>/dev/null && find . -type f | sort)
    check "share/kavoryn/$folder holds exactly data/$folder" test -n "$expected" -a "$expected" = "$installed"
done
check "no score file is installed" test -z "$(find "$root" -name '*Score.txt*')"
check "the desktop entry" test -f "$usr/share/applications/$app.desktop"
check "the metainfo" test -f "$usr/share/metainfo/$app.metainfo.xml"
check "the man page, compressed" test -f "$usr/share/man/man6/kavoryn.6.gz"
check "the license" cmp -s "$usr/share/doc/kavoryn/LICENSE" "$source/LICENSE"
check "the changelog" cmp -s "$usr/share/doc/kavoryn/CHANGELOG.md" "$source/CHANGELOG.md"
check "the license is MIT" grep -qx "MIT License" "$source/LICENSE"
check "nothing outside /usr" test "$(ls -A "$root")" = usr

# --- validated ---
check "desktop-file-validate" desktop-file-validate "$usr/share/applications/$app.desktop"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$app.metainfo.xml" >"$work/appstream.log" 2>&1
check "appstreamcli validate --no-net --pedantic: no notes ($(cat "$work/appstream.log"))" \
    test "$(grep -cv '^$\|Validation was successful\.$' "$work/appstream.log")" -eq 0
metainfo=$usr/share/metainfo/$app.metainfo.xml
check "the metainfo names the project license MIT" \
    grep -q "<project_license>MIT</project_license>" "$metainfo"
check "the metainfo's own license is CC0-1.0" grep -q "<metadata_license>CC0-1.0</metadata_license>" "$metainfo"
# Every dated release in the changelog, newest first, with its date; this version among them.
releases=$(sed -n 's/^## \[\([0-9.]*\)\] - \([0-9-]*\)$/<release version="\1" date="\2"\/>/p' "$source/CHANGELOG.md")
check "the metainfo lists the changelog's releases ($releases)" \
    test "$(grep -o '<release [^>]*>' "$metainfo")" = "$releases" -a -n "$releases"
check "the metainfo has a release for version $version" grep -q "<release version=\"$version\"" "$metainfo"
check "the metainfo: a content rating" grep -q '<content_rating type="oars-1.1">' "$metainfo"
# The game sends scores to a board the player names: the rating says so.
check "the metainfo: sharing with a board rated (social-info)" grep -q '<content_attribute id="social-info">mild<' "$metainfo"
for control in keyboard pointing gamepad; do
    check "the metainfo: supports $control" grep -q "<control>$control</control>" "$metainfo"
done
check "the metainfo names the desktop entry" grep -q "<launchable type=\"desktop-id\">$app.desktop<" \
    "$usr/share/metainfo/$app.metainfo.xml"
check "the desktop entry starts the installed binary" grep -qx "Exec=kavoryn" "$usr/share/applications/$app.desktop"
zcat "$usr/share/man/man6/kavoryn.6.gz" >"$work/kavoryn.6"
groff -man -ww -z -Tutf8 "$work/kavoryn.6" 2>"$work/groff.log"
check "the man page formats without warnings ($(cat "$work/groff.log"))" test ! -s "$work/groff.log"

# --- icons: the entry's Icon name, in several hicolor sizes, each PNG as large as its folder says ---
icon=$(sed -n 's/^Icon=//p' "$usr/share/applications/$app.desktop")
sizes=0
for png in "$usr"/share/icons/hicolor/*/apps/"$icon".png; do
    [[ -f "$png" ]] || continue
    folder=$(basename "$(dirname "$(dirname "$png")")")
    # The PNG header: the signature, then IHDR's width and height as 32-bit big-endian numbers.
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    check "icon $folder is ${w}x${h}" test "${w}x${h}" = "$folder"
    sizes=$((sizes + 1))
done
check "icons in several sizes (found $sizes)" test "$sizes" -ge 4
check "a 48x48 icon, the size menus look for" test -f "$usr/share/icons/hicolor/48x48/apps/$icon.png"

# --- the installed binary, moved under DESTDIR, still finds its data and plays from the per-user folder ---
check "installed --version says $version" test "$("$usr/bin/kavoryn" --version)" = "kavoryn $version"
check "the man page is of version $version" grep -q "^\.TH KAVORYN 6 [0-9-]* \"Kavoryn $version\"" "$work/kavoryn.6"
check "the man page has no placeholder left" test -z "$(grep '@[A-Z_]*@' "$work/kavoryn.6")"
mkdir -p "$work/start"
(cd "$work/start" && exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/xdg" \
    "$usr/bin/kavoryn" >"$work/game.log" 2>&1 </dev/null) &
pid=$!
for _ in $(seq 1 300); do
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    [[ -n "$mask" ]] && (((0x$mask >> 14) & 1)) && break # SIGTERM caught: SDL is up
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -TERM "$pid" 2>/dev/null
wait "$pid"
status=$?
check "the installed game ends with 0 on SIGTERM (got $status: $(cat "$work/game.log"))" test "$status" -eq 0
check "its per-user folder links the installed images" \
    test "$(readlink "$work/xdg/kavoryn/images")" = "$usr/share/kavoryn/images"
check "the start folder stays empty" test -z "$(ls -A "$work/start")"

# --- the board's component (not in make install): its files, and the browser build's links
# landing on the game's installed data in the same tree ---
if [[ -x "$build/kavoryn-board" ]]; then
    board_root=$work/board-root
    DESTDIR=$board_root cmake --install "$build" --prefix /usr >>"$work/install.log" 2>&1
    DESTDIR=$board_root cmake --install "$build" --prefix /usr --component board >"$work/board-install.log" 2>&1
    check "cmake --install --component board ($(tail -n 3 "$work/board-install.log"))" test $? -eq 0
    busr=$board_root/usr
    check "the board's binary" test -x "$busr/bin/kavoryn-board"
    check "the board's unit" test -f "$busr/lib/systemd/system/kavoryn-board.service"
    check "the board's manual page" test -f "$busr/share/man/man1/kavoryn-board.1.gz"
    check "the board's page" test -f "$busr/share/kavoryn/board/index.html"
    if [[ -d "$build/web" ]]; then
        check "the browser build" test -f "$busr/share/kavoryn/web/kavoryn.wasm" -a -f "$busr/share/kavoryn/web/play.html"
        check "its pictures are the installed game's" \
            test "$(realpath "$busr/share/kavoryn/web/data/images")" = "$(realpath "$busr/share/kavoryn/images")"
        check "its sounds are the installed game's" \
            test "$(realpath "$busr/share/kavoryn/web/data/sounds")" = "$(realpath "$busr/share/kavoryn/sounds")"
        # The font is the system's (its package is a dependency), so in this tree the link leads
        # out of it: it must land on the system's font once the tree's root is taken off.
        font=$(readlink -m "$busr/share/kavoryn/web/fonts/game.ttf")
        check "its font links to the system's ($font)" test -L "$busr/share/kavoryn/web/fonts/game.ttf" -a -f "${font#"$board_root"}"
    fi
fi

finish_checks
