// A "get_transfers" reply for the wallet benchmarks: half received, half sent
// with one recipient, between two fixed addresses.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace vorn_bench
{
inline QString transferId(int i) { return QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0')); }

// fill(i, transfer) adds what a benchmark varies: the time and a note or a payment id.
template <typename Fill> QJsonObject transfersReply(int count, Fill fill)
{
  const QString own = QStringLiteral("C") + QString(94, QLatin1Char('1'));
  const QString peer = QStringLiteral("C") + QString(94, QLatin1Char('p'));
  QJsonArray in, out;
  for (int i = 0; i < count; ++i)
  {
    QJsonObject e{{QStringLiteral("txid"), transferId(i)},
                  {QStringLiteral("address"), own},
                  {QStringLiteral("amount"), 100000000LL + i},
                  {QStringLiteral("height"), 1000 + i},
                  {QStringLiteral("fee"), 12345},
                  {QStringLiteral("type"), i % 2 ? QStringLiteral("out") : QStringLiteral("in")}};
    fill(i, e);
    if (i % 2)
    {
      e.insert(QStringLiteral("destinations"),
               QJsonArray{QJsonObject{{QStringLiteral("address"), peer}, {QStringLiteral("amount"), 100000000LL + i}}});
      out.append(e);
    }
    else
      in.append(e);
  }
  return QJsonObject{{QStringLiteral("in"), in}, {QStringLiteral("out"), out}};
}
}  // namespace vorn_bench
