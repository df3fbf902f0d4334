/*
 * Gives sum.cpp a zero to subtract, leaving its total unchanged.
 */
#pragma once
inline int stray() { return 0; }
