// The mining pool's login challenge, signed with the wallet's spend key.

#include "gui/wallet/nativewallet.h"
#include "gui/common/vorn_hex.h"
#include "gui/common/vorn_mainnet.h"

void NativeWallet::signManaLogin(const QString &challenge)
{
  if (operationBusy || !open())
    return;
  // Empty fields count: a trailing "|" makes a fifth field.
  const QStringList fields = challenge.split(QLatin1Char('|'), Qt::KeepEmptyParts);
  // The count is tested first, so the at() calls stay in range for any input. A challenge for
  // another genesis or another address is refused before anything is signed.
  const bool accepted = fields.size() == 4 && fields.at(0) == QLatin1String("VORN-MANA-POOL-LOGIN/1") &&
                        fields.at(1).size() == 64 && fields.at(1) == QLatin1String(vorn_mainnet::genesis) &&
                        fields.at(2) == address && vorn_hex::lowerHex64(fields.at(3));
  if (!accepted)
  {
    fail(QT_TR_NOOP("Výzva neodpovídá této adrese a síti VORN."));
    return;
  }
  operationBusy = true;
  // The old signature goes before the call starts, so it can't be taken for the answer to this
  // challenge.
  manaSignature.clear();
  emit changed();
  // The whole challenge is signed as it came, not rebuilt from the fields checked above.
  call(QStringLiteral("sign"),
       QJsonObject{{QStringLiteral("data"), challenge}, {QStringLiteral("signature_type"), QStringLiteral("spend")}},
       [this](const QJsonObject &result) {
         manaSignature = result.value(QLatin1String("signature")).toString();
         finish(QT_TR_NOOP("Podpis je připraven pro přihlášení těžaře."));
       });
}
