#!/usr/bin/env bash
# Renders docs/tunnel_drawing.png, the README's picture of one section of the
# demo tunnel: vialtrak draws every section of tests/data/demo/tunnel.tsv,
# LibreOffice Draw renders the drawing, ImageMagick cuts out the first frame.
# Usage: docs/render_tunnel_drawing.sh [BUILD_DIR]   (after a build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
vialtrak="${1:-$root/build}/cli/vialtrak"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$vialtrak" new "$work/tunnel.xlsx" > /dev/null
"$vialtrak" fill "$work/tunnel.xlsx" "$root/tests/data/demo/road.tsv" > /dev/null
"$vialtrak" fill "$work/tunnel.xlsx" "$root/tests/data/demo/tunnel.tsv" > /dev/null
"$vialtrak" run "$work/tunnel.xlsx" TunnelArch TunnelDrawing --file "$work/sections.dxf" > /dev/null
soffice --headless "-env:UserInstallation=file://$work/profile" \
  --convert-to 'png:draw_png_Export:{"PixelWidth":{"type":"long","value":"9000"},"PixelHeight":{"type":"long","value":"12728"}}' \
  --outdir "$work" "$work/sections.dxf" > /dev/null 2>&1
# Four frames a row, three rows for the demo's ten sections: the first frame
# is the top left quarter of the width and third of the height.
convert "$work/sections.png" -trim +repage -crop 25%x33.4%+0+0 +repage -resize 1000x \
  "$root/docs/tunnel_drawing.png"
