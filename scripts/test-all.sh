#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test layer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
jobs="$(nproc)"

scripts/install-deps.sh

echo "== page: lint and format check"
(cd web && npm run --silent lint && npm run --silent format:check)

echo "== page: type check and build"
(cd web && npm run --silent build)

echo "== native: build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMAR_SANITIZE=ON >/dev/null
cmake --build build/test -j "$jobs"

echo "== native: unit tests"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== page: core tests"
(cd web && npx vitest run)

echo "== page: in a real browser (Chromium)"
(cd web && npm run --silent test:browser)

echo "== desktop program: release build"
# With the test variants of the program that the update's checks install.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_TESTS=OFF -DQUILLMAR_BENCHMARKS=OFF \
  -DQUILLMAR_TEST_PROGRAMS=ON >/dev/null
cmake --build build/release -j "$jobs"

echo "== desktop program: end to end under Xvfb (WebKitWebDriver)"
scripts/e2e-shell.sh build/release/src/quillmar

echo "== packages: Debian package and signed portable release (throwaway key)"
scripts/check-package.sh
