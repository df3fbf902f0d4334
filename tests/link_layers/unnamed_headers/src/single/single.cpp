/*
 * Returns 1 by forwarding to the inline extra.
 */
#include "single/extra.h"

int single() { return extra(); }
