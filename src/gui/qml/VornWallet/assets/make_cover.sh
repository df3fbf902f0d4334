#!/bin/sh
# Remakes bible-cover.jpg, the cover of the closed book: dark leather with a
# gilt frame and a cross above the title's place.
set -e
cd "$(dirname "$0")"
convert -size 840x1050 gradient:"#5a261c"-"#32130d" -seed 7 -attenuate 0.25 +noise Gaussian -blur 0x1.5 \
  -fill none -stroke "#c9a25e" -strokewidth 6 -draw "roundrectangle 34,34 805,1015 18,18" \
  -stroke "#8d6a35" -strokewidth 2 -draw "roundrectangle 54,54 785,995 12,12" \
  -fill "#c9a25e" -stroke none -draw "rectangle 410,170 430,430" -draw "rectangle 340,240 500,260" \
  -quality 85 -strip bible-cover.jpg
