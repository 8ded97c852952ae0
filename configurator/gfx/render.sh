#!/usr/bin/env bash
# Renders the pictures that the program carries as resources from their SVG
# sources beside this script:
#   base_shield.svg      -> base_shield.png       1038 x 792, RGBA
#   zintoprog-about.svg  -> zintoprog-about.png    596 x 417
# Needs rsvg-convert (Debian package librsvg2-bin) and the DejaVu fonts
# (fonts-dejavu-core). Run it from anywhere after editing an SVG:
#   configurator/gfx/render.sh
# and commit the PNGs with their sources; the build does not render them.
set -euo pipefail
cd "$(dirname "$0")"

render() {  # source.svg target.png width height [colour type]
  rsvg-convert --format=png --width="$3" --height="$4" --output="$2" "$1"
  local info
  info=$(file "$2")
  case "$info" in
    *"PNG image data, $3 x $4, 8-bit/color ${5:-}"*) echo "$info" ;;
    *) echo "render.sh: $2 is not $3 x $4 ${5:-}: $info" >&2; exit 1 ;;
  esac
}

[ -n "$(fc-list 'DejaVu Sans')" ] || { echo "render.sh: DejaVu fonts missing (fonts-dejavu-core)" >&2; exit 1; }
render base_shield.svg base_shield.png 1038 792 RGBA
render zintoprog-about.svg zintoprog-about.png 596 417
