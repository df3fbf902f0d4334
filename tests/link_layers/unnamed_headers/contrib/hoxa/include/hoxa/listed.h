/*
 * Gives sum.cpp a zero to add, leaving its total unchanged.
 */
#pragma once
inline int listed() { return 0; }
