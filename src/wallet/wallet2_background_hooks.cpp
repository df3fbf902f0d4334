// Stand-in until background sync lands: with background sync off, the only
// mode so far, a store and an open have nothing background to do. The
// background-sync issue replaces this file with the real writers and replay.
#include "wallet/wallet2.h"

namespace tools
{
bool wallet2::store_background_cache_instead() { return false; }

void wallet2::update_background_cache_after_store() {}

void wallet2::process_background_cache_on_open() {}
} // namespace tools
