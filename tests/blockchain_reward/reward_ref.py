#!/usr/bin/env python3
"""Outside reference for the block reward: one answer line per command line.

  native MINED             base reward at version 17 from the policy counters
  legacy GENERATED         base reward from the already generated coins
  subsidy HEIGHT           the height form of the mined schedule
  through HEIGHT           "MINED TAIL" paid by heights 1 to HEIGHT, or
                           "refused" when the tail passes 64 bits
"""
import sys

GENESIS = 15_000_000_000_000_000
MINED_CAP = 85_000_000_000_000_000
FIRST = 20_000_000_000
ERA_BLOCKS = 2_125_000
ERAS = 35
TAIL = 750_000_000


def era_reward(mined):
    left = mined
    for era in range(ERAS):
        per_block = FIRST >> era
        if left < ERA_BLOCKS * per_block:
            return min(per_block, MINED_CAP - mined)
        left -= ERA_BLOCKS * per_block
    return MINED_CAP - mined


def native(mined):
    if mined > MINED_CAP:
        return "refused"
    return TAIL if mined == MINED_CAP else era_reward(mined)


def legacy(generated):
    if generated == 0:
        return GENESIS
    mined = generated - GENESIS
    if mined < 0 or mined > MINED_CAP:
        return "refused"
    return 0 if mined == MINED_CAP else era_reward(mined)


def subsidy(height):
    if height == 0:
        return 0
    if height <= ERA_BLOCKS * ERAS:
        return FIRST >> ((height - 1) // ERA_BLOCKS)
    if height == ERA_BLOCKS * ERAS + 1:
        return MINED_CAP - sum(ERA_BLOCKS * (FIRST >> e) for e in range(ERAS))
    return TAIL


def through(height):
    # Whole eras and the part of the current one counted by height, not by
    # summing block after block.
    mined = 0
    for era in range(ERAS):
        first, last = era * ERA_BLOCKS + 1, (era + 1) * ERA_BLOCKS
        if height >= first:
            mined += (min(height, last) - first + 1) * (FIRST >> era)
    if height > ERA_BLOCKS * ERAS:
        mined = MINED_CAP
    tail = max(0, height - ERA_BLOCKS * ERAS - 1) * TAIL
    if tail >= 1 << 64:
        return "refused"
    return "%d %d" % (mined, tail)


COMMANDS = {"native": native, "legacy": legacy, "subsidy": subsidy, "through": through}

for line in sys.stdin:
    words = line.split()
    if words:
        print(COMMANDS[words[0]](int(words[1])))
