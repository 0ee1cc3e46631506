#!/usr/bin/env bash
# Installs everything quillmar needs on a Debian machine. Safe to run again:
# it only calls apt-get when a package is missing, and npm ci only when the
# lockfile changed since the last install.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

debian_packages=(
  build-essential cmake ninja-build pkg-config clang-format
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3 nlohmann-json3-dev libsimdjson-dev
  libglib2.0-dev libsodium-dev libbrotli-dev
  libgtk-4-dev libwebkitgtk-6.0-dev webkit2gtk-driver
  libsoup-3.0-dev glib-networking ca-certificates minisign curl
  dpkg-dev fakeroot lintian desktop-file-utils appstream
  xvfb xauth x11-utils libxtst6 imagemagick fonts-noto-cjk fonts-noto-color-emoji poppler-utils
  dbus-daemon python3-gi
  chromium
)
# Node.js may come from elsewhere with its own npm; take Debian's only when absent.
command -v node >/dev/null || debian_packages+=(nodejs)
command -v npm >/dev/null || debian_packages+=(npm)

# One query for all of them: the run command passes through here on every start.
declare -A installed=()
while IFS= read -r p; do
  installed["$p"]=1
done < <(dpkg-query -W -f='${Status}\t${Package}\n' "${debian_packages[@]}" 2>/dev/null |
  sed -n 's/^install ok installed\t//p')
missing=()
for p in "${debian_packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cd "$here/web"
stamp="node_modules/.quillmar-lock"
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  # The page's build tools need npm 11; some machines start with an older one.
  if [ "$(npm --version | cut -d. -f1)" -lt 11 ]; then
    npm install -g --no-audit --no-fund npm@11
  fi
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
