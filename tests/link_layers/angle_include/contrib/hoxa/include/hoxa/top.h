/*
 * Supplies the 1 that high_value adds; inline lets several sources include it.
 */
#pragma once
inline int top_value() { return 1; }
