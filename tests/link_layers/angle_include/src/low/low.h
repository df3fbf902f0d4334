/*
 * Declares low_value, which high.cpp sees by way of high.h.
 */
#pragma once
int low_value();
