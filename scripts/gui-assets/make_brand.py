#!/usr/bin/python3
"""Makes vorn-coin-logo.png beside this script: the window icon, a gold coin
with the letter V, 256x256. Needs ImageMagick's convert.  Usage: make_brand.py [folder]"""
import os
import subprocess
import sys


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    subprocess.run(["convert", "-size", "256x256", "xc:none", "-fill", "#b8862b", "-draw", "circle 128,128 128,6",
                    "-fill", "#e2b85a", "-draw", "circle 128,128 128,24",
                    "-font", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "-pointsize", "150",
                    "-fill", "#5b3a12", "-gravity", "center", "-annotate", "0", "V", "-strip",
                    os.path.join(out, "vorn-coin-logo.png")], check=True)


if __name__ == "__main__":
    main()
