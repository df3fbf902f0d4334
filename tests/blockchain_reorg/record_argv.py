#!/usr/bin/env python3
# The reorganisation command of the tests: writes the words it was started
# with (after the output path) to that path, whole or not at all.
import os
import sys

out = sys.argv[1]
with open(out + ".part", "w") as f:
    f.write(" ".join(sys.argv[2:]))
os.rename(out + ".part", out)
