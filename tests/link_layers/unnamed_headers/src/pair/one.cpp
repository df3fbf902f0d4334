/*
 * Implements one by forwarding to the inline loose, giving 1.
 */
#include "pair/one.h"
#include "pair/loose.h"

int one() { return loose(); }
