#!/usr/bin/env bash
# make dist: the source tarball of the committed tree, kavoryn-<VERSION>.tar.gz, the same bytes
# every time from the same commit: git archive writes the files in the tree's order, every one
# with the commit's time and owner 0 (root), and gzip -n leaves out the name and time it would
# otherwise record.
#   bash scripts/make-dist.sh <output folder>
# Prints the tarball's path. Needs git: the tarball is what HEAD holds, so changes not committed
# are not in it (it says so).
set -euo pipefail

source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
output=${1:?usage: make-dist.sh <output folder>}
command -v git >/dev/null || { echo "make-dist: git is missing" >&2; exit 1; }
git -C "$source" rev-parse --verify -q HEAD >/dev/null || { echo "make-dist: $source is not a git checkout" >&2; exit 1; }

version=$(git -C "$source" show HEAD:VERSION | head -n 1)
name=kavoryn-$version
mkdir -p "$output"
tarball=$(cd "$output" && pwd)/$name.tar.gz
[[ -z "$(git -C "$source" status --porcelain --untracked-files=no)" ]] ||
    echo "make-dist: changes not committed are left out; the tarball holds $(git -C "$source" rev-parse --short HEAD)" >&2
git -C "$source" archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$tarball.tmp"
mv "$tarball.tmp" "$tarball"
echo "$tarball"
