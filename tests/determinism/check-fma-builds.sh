#!/usr/bin/env bash
# The same game with and without fused multiply-add: builds the game twice, once allowed to use
# FMA instructions (-mfma) and once not (-mno-fma, run with the C library told the processor has
# neither FMA nor AVX2, as on an older desktop), then
#   1. both verify every golden replay to the same line, the recorded one;
#   2. both print the same screen and object hashes on every frame of a long game.
# Usage: check-fma-builds.sh [BUILD_ROOT]   (two build folders under BUILD_ROOT, default build-fma)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
# Absolute: the checks below run from data/.
root=$(realpath -m "${1:-$source_dir/build-fma}")
long_game=$source_dir/tests/determinism/long-game.kvr

if ! grep -qw fma /proc/cpuinfo; then
    echo "check-fma-builds: this processor has no FMA; only the -mno-fma half could run, skipped"
    exit 0
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
for variant in fma no-fma; do
    dir=$root/$variant
    cmake -S "$source_dir" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="-m$variant" \
          "${launcher[@]}" >/dev/null
    cmake --build "$dir" -j "$(nproc)" --target kavoryn kavoryn_frame_trace >"$dir/build.log" 2>&1 ||
        { cat "$dir/build.log"; exit 1; }
done

# The C library's own choice of code follows the processor, not our flags: hide FMA from it too.
run() {
    local variant=$1
    shift
    if [[ $variant == no-fma ]]; then
        GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-AVX512F "$@"
    else
        "$@"
    fi
}

cd "$source_dir/data" # the game's data, as a player runs --verify
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
failed=0
for replay in "$source_dir"/tests/replays/*.kvr; do
    with=$(run fma "$root/fma/kavoryn" --verify "$replay" 2>&1) || failed=1
    without=$(run no-fma "$root/no-fma/kavoryn" --verify "$replay" 2>&1) || failed=1
    echo "$(basename "$replay"): with FMA: $with"
    echo "$(basename "$replay"): without:  $without"
    [[ "$with" == "$without" ]] || { echo "the two builds disagree on $(basename "$replay")"; failed=1; }
done

run fma "$root/fma/kavoryn_frame_trace" "$long_game" >"$root/fma/long-game.trace"
run no-fma "$root/no-fma/kavoryn_frame_trace" "$long_game" >"$root/no-fma/long-game.trace"
frames=$(grep -c '^frame ' "$root/fma/long-game.trace")
differing=$(diff "$root/fma/long-game.trace" "$root/no-fma/long-game.trace" | grep -c '^<' || true)
echo "long game: $frames frames, $differing with a different screen or object hash; $(tail -n 1 "$root/fma/long-game.trace")"
[[ $frames -gt 10000 ]] || { echo "the long game ran only $frames frames"; failed=1; }
[[ $differing -eq 0 ]] || failed=1
exit $failed
