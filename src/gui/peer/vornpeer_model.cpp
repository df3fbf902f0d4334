/*
 * Checks block headers, HTP rounds and transaction replies given as JSON, and reduces them to
 * values that can be compared. parseHeader() builds a Head whose padded difficulty lets outranks()
 * compare plain text, and readRound() measures a round against such a Head as its target. The
 * functions keep no state and report failure by returning false. validHex() and fingerprint() also
 * serve the pool exchange and the server, which use the fingerprint to recognise a transaction
 * whatever the case of its hex.
 */
#include "gui/peer/vornpeer_model.h"

#include <QJsonArray>
#include <QJsonObject>

#include "gui/common/vorn_endpoints.h"
#include "gui/common/vorn_hex.h"
#include "gui/common/vorn_mainnet.h"
#include "gui/common/vorn_sha256.h"
#include "gui/peer/vornpeer_impl.h"

namespace vorn_peer
{
namespace
{
bool lowerHexDigit(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }
}  // namespace

// Both numbers are non-negative, so envelope() sends them and envelopeMatches() insists on them.
Network Network::mainnet()
{
  Network network;
  network.name = QStringLiteral("vorn-htp-mainnet");
  network.genesis = QString::fromLatin1(vorn_mainnet::genesis);
  network.nettype = QStringLiteral("mainnet");
  network.publicUrl = QString::fromLatin1(vorn_mainnet::gateway());
  network.stakingActivationHeight = 10000;
  network.rulesVersion = 1;
  return network;
}

bool Head::operator==(const Head &other) const
{
  return height == other.height && hash == other.hash && wideCumulativeDifficulty == other.wideCumulativeDifficulty;
}

bool Head::outranks(const Head &other) const
{
  // Text comparison is valid only because parseHeader() pads to a fixed width; unpadded, "9" would
  // beat "10".
  if (wideCumulativeDifficulty != other.wideCumulativeDifficulty)
    return wideCumulativeDifficulty > other.wideCumulativeDifficulty;
  return hash < other.hash;
}

bool parseHeader(const QJsonObject &header, Head &head)
{
  const QString hash = header.value(QLatin1String("hash")).toString();
  const QString difficulty = header.value(QLatin1String("wide_cumulative_difficulty")).toString();
  qint64 height = 0;
  // head is written only after the last check, so a refused header leaves the caller's value
  // untouched.
  if (!wholeNumber(header.value(QLatin1String("height")), 0, maxHeight, height) || !vorn_hex::lowerHex64(hash))
    return false;
  // At most 34 characters: the prefix and 32 digits, which is the padded width.
  if (!difficulty.startsWith(QLatin1String("0x")) || difficulty.size() < 3 || difficulty.size() > 34)
    return false;
  const QString digits = difficulty.mid(2).toLower();
  for (QChar c : digits)
    if (!lowerHexDigit(c))
      return false;
  // For example "0x1F" becomes thirty zeros followed by "1f". Zero difficulty is refused.
  const QString padded = digits.rightJustified(32, u'0');
  if (padded == QString(32, u'0'))
    return false;
  head.height = height + 1;
  head.hash = hash;
  head.wideCumulativeDifficulty = padded;
  return true;
}

bool readRound(const QJsonObject &round, qint64 start, const Head &target, QJsonObject &normalized,
               qint64 &nextHeight, QString &lastBlock, qint64 &characters)
{
  const QJsonValue blocksValue = round.value(QLatin1String("blocks"));
  if (!blocksValue.isArray())
    return false;
  const QJsonValue transactionsValue = round.value(QLatin1String("transactions"));
  if (round.contains(QLatin1String("transactions")) && !transactionsValue.isArray())
    return false;
  const QJsonArray blocks = blocksValue.toArray();
  const QJsonArray transactions = transactionsValue.toArray();
  if (blocks.size() < 2 || blocks.size() > 3)
    return false;
  // The limit is written as a subtraction so that a huge start cannot overflow in the sum below.
  if (transactions.size() > 32768 || start > maxHeight - 2)
    return false;
  if (!wholeNumber(round.value(QLatin1String("next_height")), 0, maxHeight, nextHeight))
    return false;
  // Three blocks from start 100 must give next_height 103, and a round may not run past the
  // target.
  if (nextHeight != start + blocks.size() || nextHeight > target.height)
    return false;
  lastBlock = round.value(QLatin1String("last_block")).toString();
  if (!vorn_hex::lowerHex64(lastBlock))
    return false;
  // A round that reaches the target height must end in the target block itself.
  if (nextHeight == target.height && lastBlock != target.hash)
    return false;
  characters = 0;
  for (const QJsonArray *list : {&blocks, &transactions})
    for (const QJsonValue &blob : *list)
    {
      if (!blob.isString())
        return false;
      const QString text = blob.toString();
      // Each blob gets only what is left of the budget shared by blocks and transactions.
      if (!validHex(text, roundCharacters - characters))
        return false;
      characters += text.size();
    }
  // Only these two lists survive; absent transactions become an empty list.
  normalized = QJsonObject{{QStringLiteral("blocks"), blocks}, {QStringLiteral("transactions"), transactions}};
  return true;
}

bool validHex(const QString &text, qint64 maximum)
{
  if (text.isEmpty() || text.size() > maximum || text.size() % 2 != 0)
    return false;
  for (QChar c : text)
    if (!lowerHexDigit(c) && !(c >= u'A' && c <= u'F'))
      return false;
  return true;
}

QString fingerprint(const QString &hex)
{
  return vorn_hash::sha256Hex(QByteArray::fromHex(hex.toLatin1()));
}

bool accepted(const QJsonObject &reply)
{
  const QJsonValue status = reply.value(QLatin1String("status"));
  if (!status.isString() || status.toString() != QLatin1String("OK"))
    return false;
  // Only a literal true counts against the reply; an absent flag does not.
  for (const char *flag : {"low_mixin", "double_spend", "invalid_input", "invalid_output", "too_big", "overspend",
                           "fee_too_low", "too_few_outputs", "sanity_check_failed", "tx_extra_too_big",
                           "nonzero_unlock_time"})
    if (reply.value(QLatin1String(flag)) == QJsonValue(true))
      return false;
  return true;
}
}  // namespace vorn_peer
