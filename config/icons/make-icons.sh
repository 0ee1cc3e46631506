#!/usr/bin/env bash
# Draws the application icon (a storyboard page with a quill across it) and
# writes every size the window and the installers use. Needs ImageMagick.
# The outputs are committed; run again only when the artwork changes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

convert -size 1024x1024 xc:none \
  -fill '#2b2d6e' -draw 'roundrectangle 64,64 960,960 180,180' \
  -fill '#f6f1e7' -draw 'roundrectangle 196,164 828,860 36,36' \
  -fill none -stroke '#2b2d6e' -strokewidth 22 \
  -draw 'rectangle 252,220 772,470' \
  -draw 'rectangle 252,506 494,804' \
  -draw 'rectangle 530,506 772,804' \
  -stroke none -fill '#e0533d' \
  -draw 'polygon 880,120 930,170 560,640 470,700 510,590' \
  -fill '#f6f1e7' -draw 'polygon 860,170 880,190 560,600 540,580' \
  "$work/master.png"

for size in 16 32 48 128 256; do
  convert "$work/master.png" -filter Lanczos -resize "${size}x${size}" \
    -depth 8 -strip -define png:exclude-chunks=date,time "PNG32:$work/$size.png"
done
cp "$work/32.png" 32x32.png
cp "$work/128.png" 128x128.png
cp "$work/256.png" 128x128@2x.png
convert "$work/16.png" "$work/32.png" "$work/48.png" "$work/256.png" icon.ico

# An icns file is a header ("icns", total length) followed by typed PNG
# entries: ic07 is 128 px, ic08 256 px.
be32() { printf "\\x$(printf %02x $(($1 >> 24 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 & 255)))"; }
entry() { printf '%s' "$1"; be32 $(($(stat -c %s "$2") + 8)); cat "$2"; }
{ entry ic07 "$work/128.png"; entry ic08 "$work/256.png"; } > "$work/entries"
{ printf icns; be32 $(($(stat -c %s "$work/entries") + 8)); cat "$work/entries"; } > icon.icns
