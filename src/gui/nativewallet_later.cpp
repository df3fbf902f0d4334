// Stand-ins: the members below are filled by the later controller work
// (history address copying and voice attachments). Until then each does
// nothing and reports no success.
#include "gui/nativewallet.h"

void NativeWallet::copyHistoryAddress(const QString &) {}
void NativeWallet::registerVoice() {}
void NativeWallet::receiveVoice(const QString &) {}
void NativeWallet::retryVoice() {}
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
