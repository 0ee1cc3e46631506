#!/usr/bin/env bash
# Makes a release of quillmar for this machine's system and architecture:
#   - the Debian package (CPack),
#   - the portable release: the executable in a .tar.gz archive, its minisign
#     signature, and the update server's JSON answer for it.
#
#   QUILLMAR_SIGNING_KEY=... QUILLMAR_RELEASE_BASE_URL=https://... scripts/release.sh
#
# Environment:
#   QUILLMAR_SIGNING_KEY       the text of the minisign secret key file (made with
#                              `minisign -G -W`); it never touches the repository
#   QUILLMAR_RELEASE_BASE_URL  the HTTPS folder the archive will be served from
#   QUILLMAR_RELEASE_NOTES     optional release notes for the update banner
#   QUILLMAR_BUILD_DIR         the release build folder (default build/release)
#   QUILLMAR_DIST_DIR          where the outputs go (default build/dist)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

: "${QUILLMAR_SIGNING_KEY:?set QUILLMAR_SIGNING_KEY to the text of the minisign secret key file}"
: "${QUILLMAR_RELEASE_BASE_URL:?set QUILLMAR_RELEASE_BASE_URL to the https folder of the release}"
case "$QUILLMAR_RELEASE_BASE_URL" in
  https://*) ;;
  *) echo "release: QUILLMAR_RELEASE_BASE_URL must be an https address" >&2; exit 2 ;;
esac
build="${QUILLMAR_BUILD_DIR:-build/release}"
dist="${QUILLMAR_DIST_DIR:-build/dist}"
jobs="$(nproc)"

# The one place the version is written; the build reads it from there too.
version="$(node -p 'require("./web/package.json").version')"
if ! head -n1 packaging/linux/changelog | grep -q "^quillmar ($version)"; then
  echo "release: packaging/linux/changelog has no entry for $version at its top" >&2
  exit 2
fi
if ! grep -q "<release version=\"$version\"" packaging/linux/app.quillmar.desktop.metainfo.xml; then
  echo "release: the AppStream metadata names no release $version" >&2
  exit 2
fi

echo "== release $version: page and program"
(cd web && npm run --silent build)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_TESTS=OFF \
  -DQUILLMAR_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target quillmar

arch="$(uname -m)"
rm -rf "$dist"
mkdir -p "$dist"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "== Debian package"
(cd "$build" && cpack -G DEB -B "$work/cpack" >/dev/null)
cp "$work"/cpack/*.deb "$dist/"

echo "== portable archive, signature and update answer"
archive="quillmar-$version-linux-$arch.tar.gz"
mkdir "$work/stage"
install -m 0755 "$build/src/quillmar" "$work/stage/quillmar"
strip --strip-unneeded "$work/stage/quillmar"
tar --owner=0 --group=0 --numeric-owner -C "$work/stage" -czf "$dist/$archive" quillmar

# The secret key lives only in a private temporary file for the signing.
(umask 077 && printf '%s\n' "$QUILLMAR_SIGNING_KEY" >"$work/signing.key")
minisign -S -s "$work/signing.key" -t "quillmar $version linux $arch" \
  -m "$dist/$archive" -x "$dist/$archive.minisig" </dev/null >/dev/null
rm -f "$work/signing.key"

VERSION="$version" NOTES="${QUILLMAR_RELEASE_NOTES:-}" \
  URL="${QUILLMAR_RELEASE_BASE_URL%/}/$archive" SIGNATURE="$(base64 -w0 "$dist/$archive.minisig")" \
  node -e '
    const e = process.env;
    const answer = {
      version: e.VERSION,
      notes: e.NOTES || null,
      pub_date: new Date().toISOString().replace(/\.\d+Z$/, "Z"),
      url: e.URL,
      signature: e.SIGNATURE,
    };
    process.stdout.write(JSON.stringify(answer, null, 2) + "\n");
  ' >"$dist/quillmar-$version-linux-$arch.json"

ls -l "$dist"
