/*
 * Declares high_value and passes low_value's declaration on to its includers.
 */
#pragma once
#include <low/low.h>
int high_value();
