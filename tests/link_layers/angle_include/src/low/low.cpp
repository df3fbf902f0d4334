/*
 * Defines low_value as 1, while including high.h, which includes low.h again.
 */
#include <low/low.h>

#include <vector>
#include <outside/thing.h>
#include <high/high.h>
#  include <hoxa/top.h>

int low_value() { return 1; }
