/*
 * Exits with 0 when high_value is exactly one above low_value.
 */
#include "high/high.h"
#include "low/low.h"

int main() { return high_value() - low_value() - 1; }
