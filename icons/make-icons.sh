#!/usr/bin/env bash
# Draws the application icon and writes every icon file from it. Run once after changing the
# drawing; the files it writes are committed. Needs ImageMagick and icnsutils.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The drawing, on a 1024-pixel canvas: two overlapping speech bubbles (several accounts in one
# place) on a rounded dark-green tile, the page's own background colour.
convert -size 1024x1024 xc:none \
  -fill '#111714' -draw 'roundrectangle 48,48 976,976 216,216' \
  -fill '#166534' -draw 'roundrectangle 150,190 690,610 150,150' \
  -draw 'polygon 230,560 190,730 380,600' \
  -fill '#22c55e' -draw 'roundrectangle 330,400 874,824 150,150' \
  -draw 'polygon 790,770 840,920 660,810' \
  -fill '#f0fdf4' -draw 'circle 480,612 480,660' -draw 'circle 602,612 602,660' \
  -draw 'circle 724,612 724,660' \
  "$work/master.png"

render() { # size output
  convert "$work/master.png" -filter Lanczos -resize "$1x$1" -depth 8 -strip "PNG32:$2"
}

render 32 "$here/32x32.png"
render 128 "$here/128x128.png"
render 256 "$here/128x128@2x.png"

# icon.ico: six images, each a 32-bit PNG, assembled by hand since ImageMagick stores the small
# ones as bitmaps.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
sizes=(16 24 32 48 64 256)
for s in "${sizes[@]}"; do render "$s" "$work/ico-$s.png"; done
{
  le16 0; le16 1; le16 ${#sizes[@]}
  offset=$((6 + 16 * ${#sizes[@]}))
  for s in "${sizes[@]}"; do
    length=$(stat -c %s "$work/ico-$s.png")
    side=$((s == 256 ? 0 : s))
    printf "\\x$(printf %02x $side)\\x$(printf %02x $side)\\x00\\x00"
    le16 1; le16 32; le32 "$length"; le32 "$offset"
    offset=$((offset + length))
  done
  for s in "${sizes[@]}"; do cat "$work/ico-$s.png"; done
} >"$here/icon.ico"

for s in 16 32 48 128 256 512; do render "$s" "$work/icns-$s.png"; done
png2icns "$here/icon.icns" "$work"/icns-{16,32,48,128,256,512}.png >/dev/null
