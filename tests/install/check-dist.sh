#!/usr/bin/env bash
# make dist's tarball: the same bytes twice from the same commit, exactly the committed files
# under kavoryn-<VERSION>/, every entry owned by 0:0 with the commit's time, and no name or time
# in the gzip header.
#   bash tests/install/check-dist.sh <source folder>
# Skipped (77) outside a git checkout, where there is no commit to pack.
set -uo pipefail

source=$(realpath "${1:?usage: check-dist.sh <source folder>}")
git -C "$source" rev-parse --verify -q HEAD >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }
work=$(mktemp -d /tmp/kavoryn-dist-XXXXXX)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

first=$(bash "$source/scripts/make-dist.sh" "$work/one" 2>/dev/null)
# A second run a second later, from another folder: neither the clock nor the place may show.
sleep 1
second=$(cd /tmp && bash "$source/scripts/make-dist.sh" "$work/two" 2>/dev/null)
check "two runs wrote tarballs" test -f "$first" -a -f "$second"
[[ -f "$first" && -f "$second" ]] || { finish_checks; exit 1; }
check "the same bytes twice ($(sha256sum "$first" | cut -c1-16), $(sha256sum "$second" | cut -c1-16))" cmp -s "$first" "$second"
version=$(git -C "$source" show HEAD:VERSION | head -n 1)
check "named kavoryn-$version.tar.gz" test "$(basename "$first")" = "kavoryn-$version.tar.gz"

# gzip's header: bytes 4-7 are its time stamp, byte 3 its flags (8: a file name follows).
read -r flags t0 t1 t2 t3 < <(od -An -tu1 -j3 -N5 "$first")
check "gzip header: no file name" test $((flags & 8)) -eq 0
check "gzip header: no time stamp" test "$t0$t1$t2$t3" = 0000

committed=$(git -C "$source" ls-tree -r --name-only HEAD | sed "s|^|kavoryn-$version/|" | sort)
packed=$(tar -tzf "$first" | grep -v '/$' | sort)
check "exactly the committed files ($(wc -l <<<"$committed") of them)" test "$committed" = "$packed"
for file in VERSION LICENSE CHANGELOG.md CMakeLists.txt Makefile packaging/debian/copyright.in; do
    check "it holds $file" grep -qx "kavoryn-$version/$file" <<<"$packed"
done
when=$(git -C "$source" log -1 --format=%ct HEAD)
check "every entry owned by 0:0" test -z "$(tar --numeric-owner -tvzf "$first" | awk '$2 != "0/0"')"
check "every entry has the commit's time" \
    test -z "$(tar --full-time -tvzf "$first" | awk '{ print $4 " " $5 }' | sort -u | grep -vx "$(date -u -d "@$when" '+%Y-%m-%d %H:%M:%S')")"

finish_checks
