/*
 * Returns 1, the base that high_value adds 1 to.
 */
#include "low/low.h"

#include "high/high.h"

int low_value() { return 1; }
