// Stand-in: copying a history entry's address is filled by the later
// controller work. Until then it does nothing.
#include "gui/nativewallet.h"

void NativeWallet::copyHistoryAddress(const QString &) {}
