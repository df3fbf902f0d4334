// Process-wide debugging settings.
#pragma once

namespace hoxa::debug
{
// Milliseconds an operation that takes two locks sleeps between them, so that
// tests widen the window in which a wrong lock order would deadlock. 0 unless
// an option sets it.
unsigned g_test_dbg_lock_sleep();
void set_test_dbg_lock_sleep(unsigned milliseconds);
} // namespace hoxa::debug
