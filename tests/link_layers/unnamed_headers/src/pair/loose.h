/*
 * Returns the 1 that one() in one.cpp passes on.
 */
#pragma once
inline int loose() { return 1; }
