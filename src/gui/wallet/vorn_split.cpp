/*
 * Turns the parallel lists of a split transfer result into a journal of parts and checks that
 * journal whenever it is used again. decode builds the parts and passes them through validParts,
 * the same test validJournal applies to a stored journal, so both accept the same shape.
 * selectPart copies the current part's id and metadata to the top level, and validJournal requires
 * those copies to agree with the part at partIndex.
 */
#include "gui/wallet/vorn_split.h"

#include <limits>

#include <QRegularExpression>
#include <QSet>

#include "gui/common/payment_json.h"
#include "gui/common/vorn_hex.h"

namespace vorn_split
{
namespace
{
constexpr int maxParts = 128;
// Counted in hex characters over all parts together, so it allows 16 MiB of decoded data.
constexpr qint64 metadataLimit = 33554432;

// Compares before adding, because signed overflow is undefined. With sum 5 below the maximum, a
// value of 6 is refused and sum stays unchanged. Callers rule out negative values first.
bool addWithin(qint64 &sum, qint64 value)
{
  if (value > std::numeric_limits<qint64>::max() - sum)
    return false;
  sum += value;
  return true;
}
}  // namespace

QJsonArray decode(const QJsonObject &reply, qint64 totalAtoms, qint64 &feeAtoms)
{
  const QJsonArray hashes = reply.value(QLatin1String("tx_hash_list")).toArray();
  const QJsonArray metadata = reply.value(QLatin1String("tx_metadata_list")).toArray();
  const QJsonArray amounts = reply.value(QLatin1String("amount_list")).toArray();
  const QJsonArray fees = reply.value(QLatin1String("fee_list")).toArray();
  const QJsonArray byDest = reply.value(QLatin1String("amounts_by_dest_list")).toArray();
  const qsizetype n = hashes.size();
  // Entry i of each list describes the same transaction, so the lengths must be equal.
  if (n < 1 || n > maxParts || metadata.size() != n || amounts.size() != n || fees.size() != n || byDest.size() != n)
    return {};
  QJsonArray parts;
  qint64 feeSum = 0;
  for (qsizetype i = 0; i < n; ++i)
  {
    const qint64 amount = vorn_payment::integer(amounts.at(i), -1);
    const QJsonArray own = byDest.at(i).toObject().value(QLatin1String("amounts")).toArray();
    // Each transaction must pay a single destination, and exactly its listed amount. The fallbacks
    // differ, -1 and -2, so two unreadable numbers do not pass as equal.
    if (own.size() != 1 || vorn_payment::integer(own.at(0), -2) != amount)
      return {};
    const qint64 fee = vorn_payment::integer(fees.at(i), -1);
    if (fee <= 0 || !addWithin(feeSum, fee))
      return {};
    parts.append(QJsonObject{{QStringLiteral("id"), hashes.at(i)},
                             {QStringLiteral("metadata"), metadata.at(i)},
                             {QStringLiteral("atoms"), amount},
                             {QStringLiteral("fee"), fee}});
  }
  // The fee total is compared with itself here; what this adds is the amount total, the ids and
  // the metadata. feeAtoms is set only after it passes.
  if (!validParts(parts, totalAtoms, feeSum))
    return {};
  feeAtoms = feeSum;
  return parts;
}

bool validParts(const QJsonArray &parts, qint64 totalAtoms, qint64 feeAtoms)
{
  // \z matches only at the very end, while $ would also accept a trailing newline.
  static const QRegularExpression hexPattern(QStringLiteral("\\A[0-9a-fA-F]+\\z"));
  if (parts.isEmpty() || parts.size() > maxParts)
    return false;
  QSet<QString> seen;
  qint64 atomsSum = 0;
  qint64 feeSum = 0;
  qint64 metadataSum = 0;
  for (const QJsonValue &value : parts)
  {
    const QJsonObject part = value.toObject();
    const QString id = part.value(QLatin1String("id")).toString();
    const QString metadata = part.value(QLatin1String("metadata")).toString();
    if (metadata.isEmpty() || metadata.size() % 2 != 0)
      return false;
    // Added up before the pattern runs, so oversized metadata is refused without being scanned.
    metadataSum += metadata.size();
    if (metadataSum > metadataLimit)
      return false;
    if (!vorn_hex::lowerHex64(id) || !hexPattern.match(metadata).hasMatch() || seen.contains(id))
      return false;
    seen.insert(id);
    const qint64 atoms = vorn_payment::integer(part.value(QLatin1String("atoms")), -1);
    const qint64 fee = vorn_payment::integer(part.value(QLatin1String("fee")), -1);
    if (atoms <= 0 || !addWithin(atomsSum, atoms) || fee <= 0 || !addWithin(feeSum, fee))
      return false;
  }
  return atomsSum == totalAtoms && feeSum == feeAtoms;
}

bool validJournal(const QJsonObject &journal)
{
  const QJsonArray parts = journal.value(QLatin1String("parts")).toArray();
  const qint64 index = vorn_payment::integer(journal.value(QLatin1String("partIndex")), -1);
  if (index < 0 || index >= parts.size())
    return false;
  // A missing total falls back to -1, which no sum of positive parts can equal.
  if (!validParts(parts, vorn_payment::integer(journal.value(QLatin1String("totalAtoms")), -1),
                  vorn_payment::integer(journal.value(QLatin1String("feeAtoms")), -1)))
    return false;
  const QJsonObject part = parts.at(index).toObject();
  return journal.value(QLatin1String("id")) == part.value(QLatin1String("id")) &&
         journal.value(QLatin1String("metadata")) == part.value(QLatin1String("metadata"));
}

void selectPart(QJsonObject &journal, int index)
{
  const QJsonObject part = journal.value(QLatin1String("parts")).toArray().at(index).toObject();
  journal.insert(QStringLiteral("partIndex"), index);
  journal.insert(QStringLiteral("id"), part.value(QLatin1String("id")));
  journal.insert(QStringLiteral("metadata"), part.value(QLatin1String("metadata")));
}
}  // namespace vorn_split
