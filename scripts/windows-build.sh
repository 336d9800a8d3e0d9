#!/usr/bin/env bash
# Builds the Windows game and its frame tracer into a build folder (build-windows by default):
#   scripts/windows-build.sh [folder]
# The libraries come from scripts/windows-deps.sh (built once per version); JOBS sets both builds'
# parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-windows}
jobs=${JOBS:-4}
deps=$(JOBS=$jobs bash scripts/windows-deps.sh)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/MinGW64Toolchain.cmake" -DKAVORYN_WINDOWS_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$out" -j "$jobs"
