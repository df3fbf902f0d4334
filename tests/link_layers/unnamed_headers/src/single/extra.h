/*
 * Returns the 1 that single() hands back unchanged.
 */
#pragma once
inline int extra() { return 1; }
