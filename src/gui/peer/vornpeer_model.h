// What community peers compare: the network's identity, chain heads and
// HTP rounds. Pure functions, no input or output.
#pragma once

#include <QString>

class QJsonObject;

namespace vorn_peer
{
struct Network
{
  QString name;
  QString genesis;
  QString nettype;
  QString publicUrl;
  // Negative: not checked, and left out of the envelope.
  qint64 stakingActivationHeight = -1;
  qint64 rulesVersion = -1;

  static Network mainnet();
};

struct Head
{
  // Block index + 1: the "next_height" after a round ending with this block.
  qint64 height = 0;
  QString hash;
  // 32 lower-case hexadecimal digits, so text order is number order.
  QString wideCumulativeDifficulty;

  bool operator==(const Head &other) const;
  bool operator!=(const Head &other) const { return !(*this == other); }
  // More work wins; of equal work the smaller tip hash. Height plays no part.
  bool outranks(const Head &other) const;
};

// Blob characters one round (and one adopted branch) may carry.
constexpr qint64 roundCharacters = 67108864;

bool parseHeader(const QJsonObject &header, Head &head);
bool readRound(const QJsonObject &round, qint64 start, const Head &target, QJsonObject &normalized,
               qint64 &nextHeight, QString &lastBlock, qint64 &characters);
bool validHex(const QString &text, qint64 maximum);
}  // namespace vorn_peer
