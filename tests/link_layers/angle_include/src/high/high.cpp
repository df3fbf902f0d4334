/*
 * Adds low_value and top_value, giving 2; low.h arrives through high.h.
 */
#include <high/high.h>
#include <hoxa/top.h>

int high_value() { return low_value() + top_value(); }
