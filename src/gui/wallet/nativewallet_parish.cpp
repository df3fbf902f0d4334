// The parish record: a small signed-off file describing the wallet's standing
// in its parish, checked against this wallet and network and shown as is.
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>

#include "gui/wallet/nativewallet.h"
#include "gui/common/payment_json.h"
#include "gui/common/picked_file.h"
#include "gui/common/vorn_mainnet.h"

using vorn_payment::integer;
using vorn_payment::text;

namespace
{
// In bytes: a file of 16384 still passes, one of 16385 is refused.
constexpr qint64 recordLimit = 16384;
constexpr qint64 roomLimit = 100000000000000LL;
constexpr qint64 futureSlack = 120;
}  // namespace

void NativeWallet::importParish(const QUrl &source)
{
  if (!open() || busy())
    return;
  QString path = vorn_picked_file::path(source);
  // Android hands over a picked document as a content URL, which has no local path; QFile takes
  // the whole URL text instead.
  if (path.isEmpty() && source.scheme() == QLatin1String("content"))
    path = source.toString();
  if (path.isEmpty())
    return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
  {
    fail(QT_TR_NOOP("Záznam farnosti se nepodařilo otevřít."));
    return;
  }
  // One byte more than the limit is enough to tell an oversized file from one that just fits,
  // without reading the rest.
  const QByteArray bytes = file.read(recordLimit + 1);
  // Broken JSON gives an empty object here, so it fails the checks below just as a record with
  // missing fields does.
  const QJsonObject record = QJsonDocument::fromJson(bytes).object();
  // The fallback -1 lies outside each range accepted below, so a number that ends up as -1 gets
  // the record refused.
  const qint64 aura = integer(record, "aura", -1);
  const qint64 guardians = integer(record, "guardians", -1);
  const qint64 waiting = integer(record, "pending_count", -1);
  const qint64 observed = integer(record, "observed", -1);
  const qint64 room = integer(record.value(QLatin1String("budget")).toObject(), "available_atoms", -1);
  const QString karma = text(record, "karma");
  // The Czech source: the page translates it, so it follows a switch of language.
  QString karmaText;
  if (karma == QLatin1String("normal"))
    karmaText = QStringLiteral(QT_TR_NOOP("normální"));
  else if (karma == QLatin1String("warning"))
    karmaText = QStringLiteral(QT_TR_NOOP("varování"));
  else if (karma == QLatin1String("purgatory"))
    karmaText = QStringLiteral(QT_TR_NOOP("pozastavená"));
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // An unknown karma word has left karmaText empty and fails here too. The slack is in seconds: a
  // record observed at now + 120 passes, one at now + 121 does not.
  const bool valid = bytes.size() <= recordLimit && text(record, "format") == QLatin1String("VORN-PARISH-1") &&
                     text(record, "address") == address &&
                     text(record, "genesis") == QLatin1String(vorn_mainnet::genesis) && aura >= 0 && aura <= 7 &&
                     guardians >= 0 && waiting >= 0 && observed >= 1 && observed <= now + futureSlack &&
                     room >= 0 && room <= roomLimit && !karmaText.isEmpty();
  if (!valid)
  {
    fail(QT_TR_NOOP("Záznam farnosti neodpovídá této peněžence nebo neobsahuje platný stav."));
    return;
  }
  // Assigned only after the checks have passed, and in one piece, so the page never gets a mix of
  // two records.
  parishStatus = QVariantMap{
      {QStringLiteral("observed"),
       QDateTime::fromSecsSinceEpoch(observed).toLocalTime().toString(QStringLiteral("d. M. yyyy hh:mm:ss"))},
      {QStringLiteral("waiting"), waiting},
      {QStringLiteral("karma"), karmaText},
      {QStringLiteral("aura"), aura},
      {QStringLiteral("guardians"), guardians},
      {QStringLiteral("room"), amountText(room)}};
  finish(QT_TR_NOOP("Záznam farnosti načten."));
}
