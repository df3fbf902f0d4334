/*
 * Computes 2 by adding 1 to the result of named.
 */
#include "pair/named.h"

int two() { return named() + 1; }
