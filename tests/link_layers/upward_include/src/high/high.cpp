/*
 * Adds 1 to low_value, whose declaration must come through high/high.h.
 */
#include "high/high.h"

int high_value() { return low_value() + 1; }
