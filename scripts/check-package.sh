#!/usr/bin/env bash
# Makes a release with a signing key made for this run only, then checks it:
# the Debian package's files in a throwaway root, its desktop entry and
# AppStream metadata, lintian's errors, and the portable archive's signature
# and update answer. Prints the sizes of the package and the archive.
#
#   scripts/check-package.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dist="$work/dist"

minisign -G -W -p "$work/test.pub" -s "$work/test.key" >/dev/null
QUILLMAR_SIGNING_KEY="$(cat "$work/test.key")" \
  QUILLMAR_RELEASE_BASE_URL="https://updates.example/releases" \
  QUILLMAR_DIST_DIR="$dist" scripts/release.sh >/dev/null

deb="$(ls "$dist"/*.deb)"
archive="$(ls "$dist"/*.tar.gz)"
answer="$(ls "$dist"/*.json)"

echo "== package contents"
dpkg-deb --contents "$deb" | awk '{print $6}'
dpkg-deb --field "$deb" Package Version Architecture Depends
root="$work/root"
dpkg-deb --extract "$deb" "$root"
for file in usr/bin/quillmar \
  usr/share/applications/app.quillmar.desktop.desktop \
  usr/share/metainfo/app.quillmar.desktop.metainfo.xml \
  usr/share/icons/hicolor/32x32/apps/app.quillmar.desktop.png \
  usr/share/icons/hicolor/128x128/apps/app.quillmar.desktop.png \
  usr/share/icons/hicolor/256x256/apps/app.quillmar.desktop.png \
  usr/share/doc/quillmar/copyright \
  usr/share/doc/quillmar/changelog.gz; do
  [ -e "$root/$file" ] || { echo "check-package: $file is missing" >&2; exit 1; }
done
[ -x "$root/usr/bin/quillmar" ] || { echo "check-package: the program is not executable" >&2; exit 1; }
dpkg-deb --field "$deb" Depends | grep -q glib-networking

echo "== desktop entry and AppStream metadata"
desktop-file-validate "$root/usr/share/applications/app.quillmar.desktop.desktop"
appstreamcli validate --no-net --pedantic \
  "$root/usr/share/metainfo/app.quillmar.desktop.metainfo.xml"

echo "== lintian (errors fail the check)"
lintian --fail-on error --tag-display-limit 0 "$deb" || {
  echo "check-package: lintian found errors" >&2
  exit 1
}

echo "== portable release"
minisign -V -p "$work/test.pub" -m "$archive" -x "$archive.minisig"
# The updater takes an archive only when this signed comment names the
# offered version, its system and its architecture.
comment="quillmar $(node -p 'require("./web/package.json").version') linux $(uname -m)"
sed -n 3p "$archive.minisig" | grep -qxF "trusted comment: $comment" || {
  echo "check-package: the signature's trusted comment is not \"$comment\"" >&2
  exit 1
}
tar -tzf "$archive" | grep -qx quillmar
node -e '
  const a = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const sig = Buffer.from(a.signature, "base64").toString("utf8");
  const sigFile = require("fs").readFileSync(process.argv[2], "utf8");
  if (sig !== sigFile) throw new Error("the answer carries another signature");
  if (!/^https:\/\//.test(a.url) || !a.url.endsWith(require("path").basename(process.argv[3])))
    throw new Error("the answer names another archive: " + a.url);
  if (!/^\d+\.\d+\.\d+$/.test(a.version)) throw new Error("not a version: " + a.version);
' "$answer" "$archive.minisig" "$archive"

echo "== sizes"
printf '%-40s %10s bytes\n' "$(basename "$deb")" "$(stat -c %s "$deb")"
printf '%-40s %10s bytes\n' "$(basename "$archive")" "$(stat -c %s "$archive")"
