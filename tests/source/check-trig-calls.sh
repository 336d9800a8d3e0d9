#!/usr/bin/env bash
# Fails, naming the file and line, when game code outside src/numeric calls the C library's
# trigonometry (std::sin, sinf, ::atan2, ...): C libraries round some results differently, and
# a replay must compute the same game everywhere. The game calls trig::sin and the rest instead.
# Comments are skipped; usage: check-trig-calls.sh SOURCE_DIR
set -euo pipefail
root=${1:-.}
names='a?sin|a?cos|a?tan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|sincos'
# std::sin( ::sin( or a bare sin( / sinf( / sinl( that is not a member (x.sin, p->sin) or trig::sin.
pattern="((?<![\\w.>])(std)?::|(?<![\\w.:>]))(${names})[fl]?\\s*\\("
found=0
while IFS= read -r -d '' file; do
    # Strip // comments (and the text of string literals, which may quote a formula) before matching.
    if hits=$(sed -e 's://.*$::' -e 's/"[^"]*"/""/g' "$file" | grep -nP "$pattern"); then
        while IFS= read -r hit; do
            echo "${file#"$root"/}:${hit%%:*}: calls the C library's trigonometry: ${hit#*:}"
        done <<<"$hits"
        found=1
    fi
done < <(find "$root/src" -path "$root/src/numeric" -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [[ $found -ne 0 ]]; then
    echo "Use trig::sin, trig::cos and trig::atan2 (numeric/Trig.h): the same bits on every machine." >&2
    exit 1
fi
echo "no call of the C library's trigonometry in $root/src outside src/numeric"
