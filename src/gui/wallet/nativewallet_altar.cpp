// The altar: five fixed offerings, each an ordinary prepared payment to the
// one altar address with the offering's own variable symbol; none in a build
// that names no altar address.
#include <array>

#include "gui/wallet/nativewallet.h"
#include "gui/common/vorn_mainnet.h"

namespace vorn_altar
{
struct Offering
{
  const char *id;
  int price;
  const char *symbol;
};

constexpr std::array<Offering, 5> offerings{{{"blessing", 2, "11001"},
                                             {"sermon", 3, "11002"},
                                             {"cleansing", 5, "11003"},
                                             {"redemption", 10, "11004"},
                                             {"candle", 1, "11005"}}};

const Offering *find(const QString &id)
{
  for (const Offering &offering : offerings)
    if (id == QLatin1String(offering.id))
      return &offering;
  return nullptr;
}
}  // namespace vorn_altar

bool NativeWallet::altarAvailable() const { return vorn_altar::recipient[0] != '\0'; }

int NativeWallet::altarPrice(const QString &offering) const
{
  const vorn_altar::Offering *found = vorn_altar::find(offering);
  return found ? found->price : 0;
}

void NativeWallet::prepareAltar(const QString &offering)
{
  // Without a recipient of the deployment's own, coins would go to nobody.
  if (!altarAvailable() || !open() || operationBusy || genesisSigning || !pendingPayment.isEmpty())
    return;
  const vorn_altar::Offering *found = vorn_altar::find(offering);
  if (!found)
    return;
  altarReceipt.clear();
  preparePayment(QLatin1String(vorn_altar::recipient), qint64(found->price) * 100000000,
                 QLatin1String(found->symbol), offering, QJsonObject());
}
