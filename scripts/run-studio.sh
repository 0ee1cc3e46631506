#!/usr/bin/env bash
# Installs what is missing, builds the page and the native program, and starts the studio.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

scripts/install-deps.sh
(cd web && npm run --silent build)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_TESTS=OFF -DQUILLMAR_BENCHMARKS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
exec build/release/src/quillmar "$@"
