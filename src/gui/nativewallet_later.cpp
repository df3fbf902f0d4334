// Stand-ins: the members below are filled by the later controller work
// (payments, relay and recovery, staking, history, words and invoices, mana,
// altar, genesis migration and proof, contacts, voice attachments, parish).
// Until then each does nothing and reports no success.
#include "gui/nativewallet.h"

int NativeWallet::altarPrice(const QString &) const { return 0; }
void NativeWallet::prepareAltar(const QString &) {}
void NativeWallet::repairHistory() {}
void NativeWallet::recoverGenesisMigration() {}
void NativeWallet::importParish(const QUrl &) {}
void NativeWallet::signGenesisAddress(const QString &) {}
bool NativeWallet::copyGenesisProof() { return false; }
bool NativeWallet::saveGenesisProof(const QUrl &) const { return false; }
void NativeWallet::signManaLogin(const QString &) {}
void NativeWallet::loadContacts() {}
void NativeWallet::saveContact(const QString &, const QString &, int) {}
void NativeWallet::deleteContact(int, const QString &) {}
void NativeWallet::retryContactsStore() {}
void NativeWallet::copyTransactionId(const QString &) {}
void NativeWallet::copyHistoryAddress(const QString &) {}
void NativeWallet::registerVoice() {}
void NativeWallet::receiveVoice(const QString &) {}
void NativeWallet::retryVoice() {}
void NativeWallet::prepareGenesisMigration() {}
void NativeWallet::makeInvoice(const QString &) {}
void NativeWallet::clearInvoice() {}
void NativeWallet::copyInvoice() {}
void NativeWallet::reveal(const QString &) {}
void NativeWallet::revealPersonal(const QString &) {}
void NativeWallet::copyAddress() {}
void NativeWallet::refreshVoiceIndex() {}

// Attachments: until they land, no recipient is ready for one, an accepted
// payment without "voice" has nothing to file, and nothing is uploaded.
void NativeWallet::attachVoice(const QString &, const QString &, const QString &, qint64, const QString &,
                               const QJsonObject &)
{
  fail(tr("Příjemce zatím nemá ověřený příjem příloh nebo služba neodpovídá. Otevření nové peněženky příjem zapne "
          "automaticky. Platbu lze připravit znovu po obnovení služby nebo bez přílohy."));
}
bool NativeWallet::saveAcceptedVoice() { return !pendingPayment.value(QLatin1String("voice")).isObject(); }
void NativeWallet::uploadAcceptedVoice(const QJsonObject &) {}
