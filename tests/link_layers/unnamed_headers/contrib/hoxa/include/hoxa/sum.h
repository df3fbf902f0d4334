/*
 * Declares sum, whose definition in sum.cpp comes to a + b.
 */
#pragma once
int sum(int a, int b);
