#!/usr/bin/env bash
# kavoryn-board's .deb, built beside the game's by packaging/build-deb.sh: its files (binary,
# unit, settings, manual page, the board's page, the browser build with its links into the game's
# package), its dependencies and maintainer scripts, lintian's verdict (no error or warning,
# also with --pedantic), Debian's hardening in its binary, the packaged unit through
# check-board-unit.sh, the manual page against --help, and the packaged board serving the
# packaged pages and verifying a golden replay with the game package's data.
#   bash tests/install/check-board-package.sh <package build folder> <source folder>
# Needs dpkg-dev, lintian, groff-base and curl (scripts/install-deps.sh --test). The build folder
# is check-package.sh's: after its run only the packages are made again.
set -uo pipefail

build=${1:?usage: check-board-package.sh <package build folder> <source folder>}
source=$(realpath "${2:?usage: check-board-package.sh <package build folder> <source folder>}")
here=$(dirname "${BASH_SOURCE[0]}")
work=$(mktemp -d /tmp/kavoryn-board-package-XXXXXX)
pid=
cleanup() {
    [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
source "$here/checks.sh"
source "$here/manual-options.sh"
for tool in dpkg-buildflags lintian readelf groff curl; do
    command -v "$tool" >/dev/null || { echo "check-board-package: $tool is missing (scripts/install-deps.sh --test)"; exit 1; }
done

bash "$source/packaging/build-deb.sh" "$build" >"$work/debs" 2>"$work/build.log"
game_deb=$(grep '/kavoryn_[^/]*\.deb$' "$work/debs")
deb=$(grep '/kavoryn-board_[^/]*\.deb$' "$work/debs")
[[ -f "$deb" && -f "$game_deb" ]] || { cat "$work/build.log"; echo "FAILED: the two .debs were not written"; exit 1; }
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
version=$(head -n 1 "$source/VERSION")

# --- what it holds ---
files=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
web=/usr/share/kavoryn-board/web
for path in /usr/bin/kavoryn-board /usr/lib/systemd/system/kavoryn-board.service /etc/default/kavoryn-board \
    /usr/share/man/man1/kavoryn-board.1.gz /usr/share/kavoryn-board/page/index.html /usr/share/kavoryn-board/page/board.js \
    $web/play.html $web/watch.html $web/kavoryn.js $web/kavoryn.wasm $web/kavoryn-page.js $web/data/manifest.json \
    $web/kavoryn-mt.js $web/kavoryn-mt.wasm $web/kavoryn-mt.worker.js \
    $web/data/images $web/data/sounds $web/fonts/game.ttf $web/fonts/LICENCE \
    /usr/share/doc/kavoryn-board/copyright /usr/share/doc/kavoryn-board/changelog.gz \
    /usr/share/doc/kavoryn-board/changelog.Debian.gz /usr/share/lintian/overrides/kavoryn-board; do
    check "the package holds $path" grep -qx "$path" <<<"$files"
done
for path in $web/bench.html $web/kavoryn-bench.js $web/kavoryn-bench-mt.js $web/verify.mjs $web/replays; do
    check "the package leaves out $path (tests and benchmark only)" test -z "$(grep -x "$path" <<<"$files")"
done
check "every file under /usr, but the settings in /etc/default" \
    test -z "$(grep -v '^/usr\(/\|$\)\|^/etc/default/kavoryn-board$\|^/etc/$\|^/etc/default/$\|^/$' <<<"$files")"
check "none of the game's files: they are the kavoryn package's" test -z "$(grep -E '^/usr/games/|^/usr/share/games/' <<<"$files")"
check "the package is called kavoryn-board" test "$(dpkg-deb -f "$deb" Package)" = kavoryn-board
check "its version is VERSION's, revision 1" test "$(dpkg-deb -f "$deb" Version)" = "$version-1"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
check "Depends names the game of exactly this version" grep -q "kavoryn (= $version-1)" <<<"$depends"
for library in libsqlite3-0 libargon2-1 libpq5 libicu72 libstdc++6 libc6; do
    check "Depends names $library" grep -q "\b$library\b" <<<"$depends"
done

# --- Debian's control files ---
dpkg-deb -e "$deb" "$work/control"
check "the settings file is a conffile" test "$(cat "$work/control/conffiles" 2>/dev/null)" = /etc/default/kavoryn-board
for script in postinst prerm postrm; do
    check "$script: a shell script dash reads" sh -n "$work/control/$script"
    check "$script: executable" test -x "$work/control/$script"
done
check "postinst enables and starts through deb-systemd-helper and deb-systemd-invoke" \
    grep -q 'deb-systemd-helper enable kavoryn-board.service' "$work/control/postinst"
check "postinst starts only where systemd runs" grep -q 'deb-systemd-invoke "$action" kavoryn-board.service' "$work/control/postinst"
check "prerm stops it on removal" grep -q 'deb-systemd-invoke stop kavoryn-board.service' "$work/control/prerm"
check "postrm forgets it on purge" grep -q 'deb-systemd-helper purge kavoryn-board.service' "$work/control/postrm"

# --- lintian: errors and warnings fail; the informational tags left are printed ---
check_lintian "$deb" "$work"

# --- the binary: hardened, stripped, its build ID kept ---
root=$work/root
dpkg-deb -x "$game_deb" "$root"
dpkg-deb -x "$deb" "$root"
board=$root/usr/bin/kavoryn-board
check_hardened "$board" '__[a-z]*_chk' "$source"
# Its built-in data folder is the one the game's package fills.
check "the board's default game data is the game package's /usr/share/games/kavoryn" \
    grep -qx /usr/share/games/kavoryn <(strings -a "$board")
check "the game's package fills /usr/share/games/kavoryn/images" test -f "$root/usr/share/games/kavoryn/images/Vyx.png"

# --- the web build's links land on the game's data and the font's package ---
for link in data/images data/sounds fonts/game.ttf fonts/LICENCE; do
    target=$(readlink "$root$web/$link")
    check "$link: a relative link ($target)" test -n "$target" -a "${target#/}" = "$target"
done
check "data/images leads to the game package's pictures" test -f "$root$web/data/images/Vyx.png"
check "data/sounds leads to the game package's sounds" test -f "$root$web/data/sounds/fire_normal.wav"
check "every file the page's manifest names is there" \
    test -z "$(tr -d '[]"' <"$root$web/data/manifest.json" | tr ',' '\n' | while read -r f; do [[ -f "$root$web/data/$f" ]] || echo "$f"; done)"
font_target=$(realpath -m "/usr/share/kavoryn-board/web/fonts/$(readlink "$root$web/fonts/game.ttf")")
font_package=$(dpkg -S "$font_target" 2>/dev/null | cut -d: -f1)
check "fonts/game.ttf leads to $font_target, of package '$font_package'" test -n "$font_package"
check "Depends names the font's package $font_package" grep -q "\b$font_package\b" <<<"$depends"

# --- the unit and the settings as packaged, with the packaged binary ---
bash "$here/check-board-unit.sh" "$root/usr/lib/systemd/system/kavoryn-board.service" "$root/etc/default/kavoryn-board" \
    "$board" >"$work/unit.log" 2>&1
status=$?
sed 's/^/unit: /' "$work/unit.log"
check "check-board-unit.sh on the packaged unit" test "$status" -eq 0 -o "$status" -eq 77
check "the unit starts the packaged binary's path" grep -q '^ExecStart=/usr/bin/kavoryn-board ' "$root/usr/lib/systemd/system/kavoryn-board.service"
check "the unit reads the packaged settings file" grep -qx 'EnvironmentFile=-/etc/default/kavoryn-board' "$root/usr/lib/systemd/system/kavoryn-board.service"

# --- the manual page ---
zcat "$root/usr/share/man/man1/kavoryn-board.1.gz" >"$work/kavoryn-board.1"
groff -man -ww -z -Tutf8 "$work/kavoryn-board.1" 2>"$work/groff.log"
check "the man page formats without warnings ($(cat "$work/groff.log"))" test ! -s "$work/groff.log"
check "the man page is of version $version" grep -q "^\.TH KAVORYN-BOARD 1 [0-9-]* \"Kavoryn $version\"" "$work/kavoryn-board.1"
check "the man page has no placeholder left" test -z "$(grep '@[A-Z_]*@' "$work/kavoryn-board.1")"
text=$(manual_text "$work/kavoryn-board.1")
check_manual_options "$board" "$text"
check "the man page names the default game data" grep -q "/usr/share/games/kavoryn" <<<"$text"

# --- the packaged board serves the packaged pages and verifies with the game package's data ---
# (The font's link leads out of this unpacked tree, to the font's package: checked above.)
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$board" --listen 127.0.0.1:0 --db "$work/board.sqlite" \
    --game-data "$root/usr/share/games/kavoryn" --page-dir "$root/usr/share/kavoryn-board/page" \
    --web-root "$root$web" >"$work/board.log" 2>&1 &
pid=$!
port=
for _ in $(seq 100); do
    port=$(sed -n 's|^kavoryn-board: serving http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$work/board.log")
    [[ -n "$port" ]] && break
    sleep 0.1
done
check "the packaged board serves on loopback ($(head -c 300 "$work/board.log"))" test -n "$port"
if [[ -n "$port" ]]; then
    url=http://127.0.0.1:$port
    for path in / /play /watch/1 /web/kavoryn.wasm /web/kavoryn-mt.worker.js /web/data/manifest.json \
        /web/data/images/Vyx.png /web/data/sounds/fire_normal.wav; do
        check "GET $path: 200" test "$(curl -s -o /dev/null -w '%{http_code}' "$url$path")" = 200
    done
    check "/play is served cross-origin isolated, for the threaded module" \
        grep -qi '^cross-origin-embedder-policy: require-corp' <(curl -s -D - -o /dev/null "$url/play")
    check "the wasm served is the packaged one" cmp -s <(curl -s "$url/web/kavoryn.wasm") "$root$web/kavoryn.wasm"
    key=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
    answer=$(curl -s -w ' %{http_code}' -X POST --data-binary "@$source/tests/replays/evolved.kvr" \
        -H "Kavoryn-Name: Ann" -H "Kavoryn-Key: $key" "$url/api/v1/replays")
    check "a golden replay verifies on the packaged board ($answer)" grep -q '"score":4550.* 201$' <<<"$answer"
fi
kill -TERM "$pid" 2>/dev/null
status=0
wait "$pid" || status=$?
pid=
check "the packaged board ends with 0 on SIGTERM, as systemd stops it (got $status)" test "$status" -eq 0

finish_checks
