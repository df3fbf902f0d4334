/*
 * Returns the 1 that two() in two.cpp raises to 2.
 */
#pragma once
inline int named() { return 1; }
