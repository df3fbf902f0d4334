// Stand-ins: the members below are filled by the later controller work
// (payments, relay and recovery, staking, history, words and invoices, mana,
// altar, genesis migration and proof, contacts, voice attachments, parish).
// Until then each does nothing and reports no success.
#include "gui/nativewallet.h"

int NativeWallet::altarPrice(const QString &) const { return 0; }
void NativeWallet::prepareAltar(const QString &) {}
void NativeWallet::repairHistory() {}
void NativeWallet::recoverGenesisMigration() {}
void NativeWallet::loadStakes() {}
void NativeWallet::prepareStake(const QString &, int) {}
void NativeWallet::prepareWithdrawal(const QString &, int) {}
void NativeWallet::importParish(const QUrl &) {}
void NativeWallet::signGenesisAddress(const QString &) {}
bool NativeWallet::copyGenesisProof() { return false; }
bool NativeWallet::saveGenesisProof(const QUrl &) const { return false; }
void NativeWallet::signManaLogin(const QString &) {}
void NativeWallet::prepare(const QString &, const QString &, const QString &, const QString &) {}
void NativeWallet::prepareWithVoice(const QString &, const QString &, const QString &, const QByteArray &,
                                    const QString &, const QString &)
{
}
void NativeWallet::loadContacts() {}
void NativeWallet::saveContact(const QString &, const QString &, int) {}
void NativeWallet::deleteContact(int, const QString &) {}
void NativeWallet::retryContactsStore() {}
void NativeWallet::checkPendingPayment() {}
void NativeWallet::copyTransactionId(const QString &) {}
void NativeWallet::copyHistoryAddress(const QString &) {}
void NativeWallet::checkRecipient(const QString &) {}
void NativeWallet::registerVoice() {}
void NativeWallet::receiveVoice(const QString &) {}
void NativeWallet::retryVoice() {}
void NativeWallet::prepareBatch(const QString &) {}
void NativeWallet::prepareGenesisMigration() {}
void NativeWallet::makeInvoice(const QString &) {}
void NativeWallet::clearInvoice() {}
void NativeWallet::copyInvoice() {}
void NativeWallet::send() {}
void NativeWallet::cancelReview() {}
void NativeWallet::reveal(const QString &) {}
void NativeWallet::revealPersonal(const QString &) {}
void NativeWallet::copyAddress() {}
void NativeWallet::maybeRecoverPayment() {}
void NativeWallet::refreshVoiceIndex() {}
