#!/usr/bin/env python3
"""An independent model of the mined schedule: for heights around every era
edge, prints the height, the coins mined before it when every earlier block
paid its full subsidy, and the subsidy that block mints."""

CAP = 85_000_000_000_000_000
FIRST = 20_000_000_000
ERA = 2_125_000
ERAS = 35
TAIL = 750_000_000


def mint(mined):
    if mined == CAP:
        return TAIL
    rest, amount = mined, FIRST
    for _ in range(ERAS):
        if rest < amount * ERA:
            return min(amount, CAP - mined)
        rest -= amount * ERA
        amount //= 2
    return CAP - mined


def mined_before(height):
    total = 0
    for era in range(ERAS):
        first, last = era * ERA + 1, (era + 1) * ERA
        if height <= first:
            return total
        total += (min(height - 1, last) - first + 1) * (FIRST >> era)
    if height > ERAS * ERA + 1:
        total = CAP
    return total


heights = {1, 2}
for era in range(1, ERAS + 1):
    heights.update({era * ERA - 1, era * ERA, era * ERA + 1, era * ERA + 2})
heights.update({ERAS * ERA + 3, ERAS * ERA + 1000})
for h in sorted(heights):
    m = mined_before(h)
    print(h, m, mint(m))
