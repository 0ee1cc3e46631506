#!/usr/bin/env bash
# Installs what is missing, builds the page and the program where their sources
# changed, and starts the studio.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

scripts/install-deps.sh
(cd web && node tools/pageBuild.mjs --if-changed)
# Configured when the folder lacks these settings; after that the build itself
# runs CMake again whenever a CMake file changes.
build=build/release
settings=(-DCMAKE_BUILD_TYPE=Release -DQUILLMAR_TESTS=OFF -DQUILLMAR_BENCHMARKS=OFF)
cached="$(grep -sxE 'CMAKE_BUILD_TYPE:STRING=Release|QUILLMAR_(TESTS|BENCHMARKS):BOOL=OFF' "$build/CMakeCache.txt" || true)"
if [ ! -f "$build/build.ninja" ] || [ "$(wc -l <<<"$cached")" -ne 3 ]; then
  cmake -S . -B "$build" -G Ninja "${settings[@]}" >/dev/null
fi
# The program alone: the test run builds its test variants in this folder too.
cmake --build "$build" -j "$(nproc)" --target quillmar
exec "$build/src/quillmar" "$@"
