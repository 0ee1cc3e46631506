#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test layer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
jobs="$(nproc)"

# Each layer's heading, and the time the one before it took.
layer_name="" layer_start=$SECONDS
layer() {
  [ -z "$layer_name" ] || echo "== $layer_name: $((SECONDS - layer_start)) s"
  layer_name="$1" layer_start=$SECONDS
  [ -z "$1" ] || echo "== $1"
}

layer "install what is missing"
scripts/install-deps.sh

layer "page: lint and format check"
(cd web && npm run --silent lint && npm run --silent format:check)

layer "page: type check and build"
(cd web && npm run --silent build)

layer "native: build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMAR_SANITIZE=ON >/dev/null
cmake --build build/test -j "$jobs"

layer "native: unit tests"
ctest --test-dir build/test --output-on-failure -j "$jobs"

layer "page: core tests"
(cd web && npx vitest run)

layer "page: in a real browser (Chromium)"
(cd web && npm run --silent test:browser)

layer "desktop program: release build"
# With the test variants of the program that the update's checks install.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_TESTS=OFF -DQUILLMAR_BENCHMARKS=OFF \
  -DQUILLMAR_TEST_PROGRAMS=ON >/dev/null
cmake --build build/release -j "$jobs"

layer "desktop program: end to end under Xvfb (WebKitWebDriver)"
scripts/e2e-shell.sh build/release/src/quillmar

layer "packages: Debian package and signed portable release (throwaway key)"
scripts/check-package.sh
layer ""
