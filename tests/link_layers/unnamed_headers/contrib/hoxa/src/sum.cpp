/*
 * Adds two ints; listed and stray contribute 0, so sum(2, 3) is 5.
 */
#include "hoxa/sum.h"
#include "hoxa/listed.h"
#include "hoxa/stray.h"

int sum(int a, int b) { return a + b + listed() - stray(); }
