/*
 * Declares one, whose definition in one.cpp forwards to loose.
 */
#pragma once
int one();
